# kelvora.exe's resources: menu, icon and manifest from kelvora.rc. The icon file is drawn at build
# time by IconMaker, a small program of ours that runs on the build machine.
set(KELVORA_ICON ${CMAKE_BINARY_DIR}/resources/kelvora.ico)
if(CMAKE_CROSSCOMPILING)
  find_program(KELVORA_HOST_CXX NAMES g++ c++ clang++ REQUIRED)
  set(KELVORA_ICON_MAKER ${CMAKE_BINARY_DIR}/resources/icon-maker)
  add_custom_command(OUTPUT ${KELVORA_ICON_MAKER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
    COMMAND ${KELVORA_HOST_CXX} -std=c++17 -O2 -Wall -Wextra -o ${KELVORA_ICON_MAKER}
            ${CMAKE_SOURCE_DIR}/resources/IconMaker.cpp
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/IconMaker.cpp
    COMMENT "Building IconMaker for the build machine")
else()
  add_executable(icon_maker ${CMAKE_SOURCE_DIR}/resources/IconMaker.cpp)
  set(KELVORA_ICON_MAKER icon_maker)
endif()
add_custom_command(OUTPUT ${KELVORA_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
  COMMAND ${KELVORA_ICON_MAKER} ${KELVORA_ICON}
  DEPENDS ${KELVORA_ICON_MAKER}
  COMMENT "Drawing kelvora.ico")

# The version for the version resource and the manifest.
string(REPLACE "." "," KELVORA_VERSION_COMMAS "${KELVORA_VERSION_QUAD}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/resources/version.h CONTENT
  "#define KELVORA_VERSION \"${PROJECT_VERSION}\"\n#define KELVORA_VERSION_NUMBERS ${KELVORA_VERSION_COMMAS}\n")
configure_file(${CMAKE_SOURCE_DIR}/resources/kelvora.manifest ${CMAKE_BINARY_DIR}/resources/kelvora.manifest @ONLY)

target_sources(kelvora PRIVATE ${CMAKE_SOURCE_DIR}/resources/kelvora.rc)
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/kelvora.rc PROPERTIES OBJECT_DEPENDS
  "${KELVORA_ICON};${CMAKE_BINARY_DIR}/resources/kelvora.manifest;${CMAKE_BINARY_DIR}/resources/version.h;${CMAKE_SOURCE_DIR}/resources/resource.h")
# windres looks for the icon, the manifest and version.h along the include path, the build tree first.
target_include_directories(kelvora PRIVATE ${CMAKE_BINARY_DIR}/resources ${CMAKE_SOURCE_DIR}/resources)
