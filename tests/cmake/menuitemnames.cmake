# cmake -DSOURCE_DIR=<project> -P menuitemnames.cmake
# The identifiers of the application menus' standard items are written once, in
# sequencer/win/menuitemnames.h: the framework menu, the frame and the products' menus name them
# by its constants, so that no copy can drift from the others. Fails naming each other source
# under sequencer/ whose code (comments aside) spells one of them out.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<project> -P menuitemnames.cmake")
endif()
set(owner "${SOURCE_DIR}/sequencer/win/menuitemnames.h")
file(READ "${owner}" header)
string(REGEX MATCHALL "k[A-Za-z]+ = \"[^\"]+\"" definitions "${header}")
if(NOT definitions)
  message(FATAL_ERROR "no identifiers found in ${owner}")
endif()
file(GLOB_RECURSE sources "${SOURCE_DIR}/sequencer/*.cpp" "${SOURCE_DIR}/sequencer/*.h")
list(REMOVE_ITEM sources "${owner}")
set(failures "")
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  # Comments may name an identifier; code names the constant.
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  foreach(definition IN LISTS definitions)
    string(REGEX REPLACE "^.* = (\"[^\"]+\")$" "\\1" literal "${definition}")
    string(FIND "${text}" "${literal}" at)
    if(NOT at EQUAL -1)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
      string(APPEND failures "\n  ${shown} writes ${literal}")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "menu item identifiers written outside their header:${failures}")
endif()
