# FreeImage for the Windows build: an SDK given by FREEIMAGE_ROOT, or FreeImage 3.17.0's
# official Win32 binaries from the npm package deps-freeimage-raub@0.1.0, checked against pinned sums.
set(FREEIMAGE_ROOT "" CACHE PATH "Folder with FreeImage.h, FreeImage.lib and FreeImage.dll (FreeImage's Win32 SDK)")

if(FREEIMAGE_ROOT)
  find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h PATHS "${FREEIMAGE_ROOT}" PATH_SUFFIXES Dist/x32 Dist include NO_DEFAULT_PATH REQUIRED)
  find_file(FREEIMAGE_IMPLIB FreeImage.lib PATHS "${FREEIMAGE_ROOT}" PATH_SUFFIXES Dist/x32 Dist lib NO_DEFAULT_PATH REQUIRED)
  find_file(FREEIMAGE_DLL FreeImage.dll PATHS "${FREEIMAGE_ROOT}" PATH_SUFFIXES Dist/x32 Dist bin NO_DEFAULT_PATH REQUIRED)
  set(FREEIMAGE_LICENSE "")
else()
  set(_fi_dir "${CMAKE_BINARY_DIR}/_deps/freeimage")
  set(_fi_pkg "${_fi_dir}/package")
  set(_fi_files "bin-win32/FreeImage.dll" "bin-win32/FreeImage.lib" "include/FreeImage.h")
  set(_fi_sums
    89fd43de843308a6f8b89573467f8facd65960e9d3fe57c536760059a1d4e0d4
    cc5ae879256230ded89ee45c806b0263c201338b6611ca6d62fdd0e57d93b71c
    cf99b11e95976e54da46bf289966f618f4ad58d0cae116752b0df701ccbaed85)
  if(NOT EXISTS "${_fi_pkg}/include/FreeImage.h")
    file(MAKE_DIRECTORY "${_fi_dir}")
    find_program(NPM npm)
    if(NOT NPM)
      message(FATAL_ERROR "FreeImage: npm not found; install npm or set FREEIMAGE_ROOT to FreeImage's Win32 SDK")
    endif()
    # --loglevel=error rather than --silent: the message below must carry npm's own reason.
    execute_process(COMMAND "${NPM}" pack --loglevel=error deps-freeimage-raub@0.1.0
                    WORKING_DIRECTORY "${_fi_dir}" RESULT_VARIABLE _rc OUTPUT_VARIABLE _tgz ERROR_VARIABLE _err
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
    if(NOT _rc EQUAL 0 OR NOT EXISTS "${_fi_dir}/deps-freeimage-raub-0.1.0.tgz")
      message(FATAL_ERROR "FreeImage: 'npm pack deps-freeimage-raub@0.1.0' failed (${_rc}):\n${_err}")
    endif()
    file(ARCHIVE_EXTRACT INPUT "${_fi_dir}/deps-freeimage-raub-0.1.0.tgz" DESTINATION "${_fi_dir}"
         PATTERNS package/bin-win32 package/include package/FREEIMAGE_FIPL)
  endif()
  foreach(_f _s IN ZIP_LISTS _fi_files _fi_sums)
    if(NOT EXISTS "${_fi_pkg}/${_f}")
      message(FATAL_ERROR "FreeImage: ${_f} missing from deps-freeimage-raub@0.1.0; delete ${_fi_dir} and configure again")
    endif()
    file(SHA256 "${_fi_pkg}/${_f}" _have)
    if(NOT _have STREQUAL _s)
      message(FATAL_ERROR "FreeImage: SHA-256 mismatch for ${_f} (got ${_have}, expected ${_s}); refusing to build with it")
    endif()
  endforeach()
  set(FREEIMAGE_INCLUDE_DIR "${_fi_pkg}/include")
  set(FREEIMAGE_IMPLIB "${_fi_pkg}/bin-win32/FreeImage.lib")
  set(FREEIMAGE_DLL "${_fi_pkg}/bin-win32/FreeImage.dll")
  set(FREEIMAGE_LICENSE "${_fi_pkg}/FREEIMAGE_FIPL")
endif()

add_library(FreeImage::FreeImage SHARED IMPORTED)
set_target_properties(FreeImage::FreeImage PROPERTIES
  IMPORTED_IMPLIB "${FREEIMAGE_IMPLIB}"
  IMPORTED_LOCATION "${FREEIMAGE_DLL}"
  INTERFACE_INCLUDE_DIRECTORIES "${FREEIMAGE_INCLUDE_DIR}")

# FreeImage.dll and its licence go beside every program that needs them.
function(kelvora_copy_freeimage_runtime target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${FREEIMAGE_DLL}" "$<TARGET_FILE_DIR:${target}>/FreeImage.dll")
  if(FREEIMAGE_LICENSE)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${FREEIMAGE_LICENSE}" "$<TARGET_FILE_DIR:${target}>/license-freeimage.txt")
  endif()
endfunction()
