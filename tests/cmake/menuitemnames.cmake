# cmake -DSOURCE_DIR=<project> -P menuitemnames.cmake
# The identifiers of the application menus' standard items are written once, in
# sequencer/win/menuitemnames.h: the framework menu, the frame and the products' menus name them
# by its constants, so that no copy can drift from the others. Fails naming each other source
# under sequencer/ whose code (comments aside) spells one of them out.
include("${CMAKE_CURRENT_LIST_DIR}/sourcescan.cmake")
set(owner "${SOURCE_DIR}/sequencer/win/menuitemnames.h")
file(READ "${owner}" header)
string(REGEX MATCHALL "k[A-Za-z]+ = \"[^\"]+\"" definitions "${header}")
if(NOT definitions)
  message(FATAL_ERROR "no identifiers found in ${owner}")
endif()
seq_checked_sources("${owner}" sources)
set(failures "")
foreach(source IN LISTS sources)
  # Comments may name an identifier; code names the constant.
  seq_code_of("${source}" text)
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
