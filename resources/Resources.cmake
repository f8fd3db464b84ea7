# kelvora.exe's resources from kelvora.rc: menu, manifest, and the images that small programs of
# ours draw at build time on the build machine (not kept in the repository): the icon
# (IconMaker) and the window selector's button faces and drag cursor (SelectorArtMaker); and the
# installer's pictures (InstallerArtMaker).
set(KELVORA_ART ${CMAKE_BINARY_DIR}/resources)

# kelvora_host_tool(VARIABLE name source): a program for the build machine; VARIABLE names what runs it.
function(kelvora_host_tool variable name source)
  if(CMAKE_CROSSCOMPILING)
    find_program(KELVORA_HOST_CXX NAMES g++ c++ clang++ REQUIRED)
    set(program ${KELVORA_ART}/${name})
    file(GLOB headers ${CMAKE_SOURCE_DIR}/resources/*.h)
    add_custom_command(OUTPUT ${program}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVORA_ART}
      COMMAND ${KELVORA_HOST_CXX} -std=c++17 -O2 -Wall -Wextra -o ${program} ${source}
      DEPENDS ${source} ${headers}
      COMMENT "Building ${name} for the build machine")
  else()
    add_executable(${name} ${source})
    set(program ${name})
  endif()
  set(${variable} ${program} PARENT_SCOPE)
endfunction()

kelvora_host_tool(KELVORA_ICON_MAKER icon-maker ${CMAKE_SOURCE_DIR}/resources/IconMaker.cpp)
set(KELVORA_ICON ${KELVORA_ART}/kelvora.ico)
add_custom_command(OUTPUT ${KELVORA_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVORA_ART}
  COMMAND ${KELVORA_ICON_MAKER} ${KELVORA_ICON}
  DEPENDS ${KELVORA_ICON_MAKER}
  COMMENT "Drawing kelvora.ico")

kelvora_host_tool(KELVORA_SELECTOR_ART_MAKER selector-art-maker ${CMAKE_SOURCE_DIR}/resources/SelectorArtMaker.cpp)
set(KELVORA_SELECTOR_ART ${KELVORA_ART}/selector-idle.bmp ${KELVORA_ART}/selector-drag.bmp ${KELVORA_ART}/selector-drag.cur)
add_custom_command(OUTPUT ${KELVORA_SELECTOR_ART}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVORA_ART}
  COMMAND ${KELVORA_SELECTOR_ART_MAKER} ${KELVORA_SELECTOR_ART}
  DEPENDS ${KELVORA_SELECTOR_ART_MAKER}
  COMMENT "Drawing the window selector's images")

kelvora_host_tool(KELVORA_INSTALLER_ART_MAKER installer-art-maker ${CMAKE_SOURCE_DIR}/resources/InstallerArtMaker.cpp)
set(KELVORA_INSTALLER_WIZARD ${KELVORA_ART}/installer-wizard.bmp)
set(KELVORA_INSTALLER_HEADER ${KELVORA_ART}/installer-header.bmp)
add_custom_command(OUTPUT ${KELVORA_INSTALLER_WIZARD} ${KELVORA_INSTALLER_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVORA_ART}
  COMMAND ${KELVORA_INSTALLER_ART_MAKER} ${KELVORA_INSTALLER_WIZARD} ${KELVORA_INSTALLER_HEADER}
  DEPENDS ${KELVORA_INSTALLER_ART_MAKER}
  COMMENT "Drawing the installer's pictures")

# The version for the version resource and the manifest.
string(REPLACE "." "," KELVORA_VERSION_COMMAS "${KELVORA_VERSION_QUAD}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/resources/version.h CONTENT
  "#define KELVORA_VERSION \"${PROJECT_VERSION}\"\n#define KELVORA_VERSION_NUMBERS ${KELVORA_VERSION_COMMAS}\n")
configure_file(${CMAKE_SOURCE_DIR}/resources/kelvora.manifest ${CMAKE_BINARY_DIR}/resources/kelvora.manifest @ONLY)

target_sources(kelvora PRIVATE ${CMAKE_SOURCE_DIR}/resources/kelvora.rc)
# The files of texts that kelvora.rc includes (the English ones among them).
file(GLOB KELVORA_INCLUDED_RC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.rc)
list(REMOVE_ITEM KELVORA_INCLUDED_RC ${CMAKE_SOURCE_DIR}/resources/kelvora.rc)
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/kelvora.rc PROPERTIES OBJECT_DEPENDS
  "${KELVORA_INCLUDED_RC};${KELVORA_ICON};${KELVORA_SELECTOR_ART};${CMAKE_BINARY_DIR}/resources/kelvora.manifest;${CMAKE_BINARY_DIR}/resources/version.h;${CMAKE_SOURCE_DIR}/resources/resource.h")
# windres looks for the images, the manifest and version.h along the include path, the build tree first.
target_include_directories(kelvora PRIVATE ${CMAKE_BINARY_DIR}/resources ${CMAKE_SOURCE_DIR}/resources)
