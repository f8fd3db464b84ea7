# The release packages, made with every build of the program: kelvora-VERSION-win32.zip (portable:
# the program, FreeImage.dll, both licences and a readme, all in a folder kelvora-VERSION, so that
# unpacking it "here" in Downloads gives one folder) and kelvora-VERSION-setup.exe (NSIS).
set(KELVORA_DIST_DIR "${CMAKE_BINARY_DIR}/dist" CACHE PATH "Folder for the release packages")
if(NOT FREEIMAGE_LICENSE)
  message(STATUS "No FreeImage licence file (FREEIMAGE_ROOT): no release packages")
  return()
endif()
find_program(MAKENSIS makensis REQUIRED)

set(_zip_folder kelvora-${PROJECT_VERSION})
set(_stage ${CMAKE_BINARY_DIR}/packaging/stage/${_zip_folder})
set(_files kelvora.exe FreeImage.dll LICENSE.txt license-freeimage.txt readme.txt)
list(TRANSFORM _files PREPEND ${_zip_folder}/ OUTPUT_VARIABLE _zipped)
set(KELVORA_ZIP ${KELVORA_DIST_DIR}/kelvora-${PROJECT_VERSION}-win32.zip)
set(KELVORA_SETUP ${KELVORA_DIST_DIR}/kelvora-${PROJECT_VERSION}-setup.exe)
# Windows' own editors want CR LF; the readme carries a byte-order mark for the older ones.
include(${CMAKE_SOURCE_DIR}/packaging/Readme.cmake)
kelvora_readme(${CMAKE_SOURCE_DIR}/packaging/readme.txt ${_stage}/readme.txt ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/LICENSE.txt ${_stage}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

# The installer's licence page: our MIT licence, then FreeImage's as it came, each as written. The
# page's text box wraps every paragraph itself, so the lines within a paragraph of our licence are
# joined (a second break of its own at 80 columns would leave ragged lines); in Windows' line ends.
set(KELVORA_LICENCE_PAGE ${CMAKE_BINARY_DIR}/packaging/licence-page.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE.txt ${FREEIMAGE_LICENSE})
file(READ ${CMAKE_SOURCE_DIR}/LICENSE.txt _ours)
string(STRIP "${_ours}" _ours)
string(REPLACE "\n\n" "<paragraph>" _ours "${_ours}")
string(REPLACE "\n" " " _ours "${_ours}")
string(REPLACE "<paragraph>" "\n\n" _ours "${_ours}")
file(READ ${FREEIMAGE_LICENSE} _freeimage)
string(REPLACE "\r\n" "\n" _page "${_ours}\n\n\n${_freeimage}")
string(REPLACE "\n" "\r\n" _page "${_page}")
file(WRITE ${KELVORA_LICENCE_PAGE} "${_page}")

add_custom_command(OUTPUT ${KELVORA_ZIP}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:kelvora> ${FREEIMAGE_DLL} ${_stage}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${FREEIMAGE_LICENSE} ${_stage}/license-freeimage.txt
  # The debugging symbols stay in the build tree's copy.
  COMMAND ${CMAKE_STRIP} ${_stage}/kelvora.exe
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVORA_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${KELVORA_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${_stage}/.. ${CMAKE_COMMAND} -E tar cf ${KELVORA_ZIP} --format=zip ${_zipped}
  DEPENDS kelvora ${FREEIMAGE_DLL} ${FREEIMAGE_LICENSE} ${_stage}/readme.txt ${_stage}/LICENSE.txt
  COMMENT "Packing ${KELVORA_ZIP}")
add_custom_command(OUTPUT ${KELVORA_SETUP}
  COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DVERSION_QUAD=${KELVORA_VERSION_QUAD}
          -DSTAGE=${_stage} -DICON=${KELVORA_ICON} -DWIZARD=${KELVORA_INSTALLER_WIZARD}
          -DHEADER=${KELVORA_INSTALLER_HEADER} -DLICENCE_PAGE=${KELVORA_LICENCE_PAGE} -DOUTFILE=${KELVORA_SETUP}
          ${CMAKE_SOURCE_DIR}/packaging/kelvora.nsi
  DEPENDS ${KELVORA_ZIP} ${KELVORA_ICON} ${KELVORA_INSTALLER_WIZARD} ${KELVORA_INSTALLER_HEADER} ${KELVORA_LICENCE_PAGE}
          ${CMAKE_SOURCE_DIR}/packaging/kelvora.nsi
  COMMENT "Making ${KELVORA_SETUP}")
add_custom_target(packages ALL DEPENDS ${KELVORA_ZIP} ${KELVORA_SETUP})
