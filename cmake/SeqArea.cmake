# Helpers that keep every area's CMake file short.
#
# Each area is a static library built from every source below its folder.
# Classes register themselves through static initialisers, so areas are always
# linked whole: an object file that nothing references would otherwise be dropped
# together with its registrations.

# seq_add_area(<target> DIRS <dir>... [EXCLUDE <regex>] [DEPENDS <area>...] [LIBS <lib>...])
function(seq_add_area target)
  cmake_parse_arguments(A "" "EXCLUDE" "DIRS;DEPENDS;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS A_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(A_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  if(NOT sources)
    # An area whose first sources have not arrived yet still gives its target.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${empty} "")
    set(sources ${empty})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(dep IN LISTS A_DEPENDS)
    target_link_libraries(${target} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
  endforeach()
  if(A_LIBS)
    target_link_libraries(${target} PUBLIC ${A_LIBS})
  endif()
endfunction()

# seq_link_whole(<target> <area>...): links areas into an executable or module whole.
function(seq_link_whole target)
  foreach(dep IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
  endforeach()
endfunction()

# seq_add_test_area(<name> DIR <dir> AREAS <area>... [LABELS <label>...])
# One GoogleTest executable per area; every case is registered with CTest.
function(seq_add_test_area name)
  cmake_parse_arguments(T "" "DIR" "AREAS;LABELS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  seq_link_whole(${name} ${T_AREAS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
endfunction()

# seq_add_bench(<name> SOURCES <file>... AREAS <area>...)
function(seq_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;AREAS;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  seq_link_whole(${name} ${B_AREAS})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
