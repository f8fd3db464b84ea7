# cmake -DSOURCE_DIR=<checkout> -DWORK=<scratch folder> -P ReadmeTitle.cmake: the packaged readme
# made for versions of several lengths; each time it starts with the byte-order mark, the title
# and a line of "=" as long as the title, in CR LF line ends.
include(${SOURCE_DIR}/packaging/Readme.cmake)
file(REMOVE_RECURSE "${WORK}")
foreach(version 1.0.0 0.9 10.20.300 2.0.0-rc.1 123456.7.8)
  set(readme "${WORK}/readme-${version}.txt")
  kelvora_readme(${SOURCE_DIR}/packaging/readme.txt ${readme} ${version})
  set(title "Kelvora ${version}")
  string(LENGTH "${title}" length)
  string(REPEAT "=" ${length} rule)
  # Compared as hex digits, byte for byte.
  file(WRITE "${WORK}/wanted" "${title}\r\n${rule}\r\n\r\n")
  file(READ "${WORK}/wanted" wanted HEX)
  file(READ "${readme}" text HEX)
  string(LENGTH "${wanted}" digits)
  string(SUBSTRING "${text}" 0 6 bom)
  string(SUBSTRING "${text}" 6 ${digits} start)
  if(NOT bom STREQUAL "efbbbf" OR NOT start STREQUAL wanted)
    file(READ "${readme}" shown LIMIT 80)
    message(FATAL_ERROR "${version}: the readme starts\n${shown}")
  endif()
  message(STATUS "${version}: \"${title}\" underlined by ${length} \"=\"")
endforeach()
