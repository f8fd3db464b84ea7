# cmake -DZIP=<archive> -DTO=<folder> -P Unpack.cmake: the archive's files in a folder of their own.
file(REMOVE_RECURSE "${TO}")
file(MAKE_DIRECTORY "${TO}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${TO}")
