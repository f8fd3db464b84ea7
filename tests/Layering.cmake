# The code folders depend one way: app/ on the others; capture/, selectors/ and settings/ on none
# of them (app/ hands capture/ its options and the region selector its magnifier choice);
# commandline/ (the arguments of a script's call, portable) on capture/'s image formats alone.
# handles/ (the owners of handles) lies below all of them and includes none; system/ (the calls
# looked up at run time, the DPI, the window classes that hand their windows' messages to objects,
# and plain geometry such as ScreenRect) lies on it and includes nothing else. Both, and
# resources/resource.h, which holds only ids, may be included anywhere.
cmake_minimum_required(VERSION 3.20)
# Run as: cmake -DSOURCE_DIR=<checkout> -P tests/Layering.cmake
set(allowed_app capture selectors settings commandline editor resources system handles)
# The editor marks up a picture before it goes out; the program opens it.
set(allowed_editor capture resources system handles)
set(allowed_capture resources system handles)
set(allowed_selectors resources system handles)
set(allowed_settings resources system handles)
set(allowed_commandline capture)
set(allowed_system handles)
set(allowed_handles "")
set(folders app capture selectors settings commandline editor system handles)
set(broken "")
foreach(folder IN LISTS folders)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" target "${line}")
      string(REGEX MATCH "^\\.\\./([a-z]+)/" hit "${target}")
      if(hit)
        set(other "${CMAKE_MATCH_1}")
        if(NOT other IN_LIST allowed_${folder})
          file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
          list(APPEND broken "${rel} includes ${target}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
# The command line's parsing is portable: both builds and the native tests share it.
file(GLOB portable_sources "${SOURCE_DIR}/commandline/*.h" "${SOURCE_DIR}/commandline/*.cpp")
foreach(source IN LISTS portable_sources)
  file(STRINGS "${source}" system_includes REGEX "^[ \t]*#[ \t]*include[ \t]*<windows.h>")
  if(system_includes)
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
    list(APPEND broken "${rel} includes <windows.h>")
  endif()
endforeach()
if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "folders depend the wrong way:\n  ${text}")
endif()
message(STATUS "the folders depend one way")
