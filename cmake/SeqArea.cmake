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

# seq_test_compile_options(<target>): test code builds at -O0 -g. A test file compiles about
# three times faster than at -O2, and what the tests test is the product libraries' code,
# which keeps the build type's optimisation. Target options follow the build type's flags on
# the command line, so these win. (Inline code from product headers is compiled into the
# tests at -O0 too; the linker may keep either copy, and both behave the same.)
function(seq_test_compile_options target)
  target_compile_options(${target} PRIVATE -O0 -g)
endfunction()

# seq_add_test_area(<name> DIR <dir> AREAS <area>... [LABELS <label>...])
# One GoogleTest executable per area; every case is registered with CTest. Helpers shared by
# all suites come from tests/support (seq_test_support), included as "tests/support/<name>.h".
function(seq_add_test_area name)
  cmake_parse_arguments(T "" "DIR" "AREAS;LABELS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  seq_link_whole(${name} ${T_AREAS})
  target_link_libraries(${name} PRIVATE seq_test_support GTest::gtest GTest::gtest_main GTest::gmock ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  seq_test_compile_options(${name})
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

# seq_add_resources(<target> [BITMAP|CURSOR|DATA] [<name>=]<file>... )
# Builds files into the target's read-only data with .incbin and registers them, under the
# module's __dso_handle, for MsResource to find. A keyword sets the kind of the files after it
# (DATA when none is given). A file is named by its file name, or by <name>; a name made of
# digits only is a numeric id. Relative paths start in the current source folder.
function(seq_add_resources target)
  string(MAKE_C_IDENTIFIER "${target}" prefix)
  set(kind 2)
  set(index 0)
  set(assembly "")
  set(declarations "")
  set(rows "")
  set(globals "")
  set(inputs "")
  foreach(arg IN LISTS ARGN)
    if(arg STREQUAL "BITMAP")
      set(kind 0)
      continue()
    elseif(arg STREQUAL "CURSOR")
      set(kind 1)
      continue()
    elseif(arg STREQUAL "DATA")
      set(kind 2)
      continue()
    endif()
    if(arg MATCHES "^([^=]+)=(.+)$")
      set(name "${CMAKE_MATCH_1}")
      set(file "${CMAKE_MATCH_2}")
    else()
      set(file "${arg}")
      get_filename_component(name "${file}" NAME)
    endif()
    get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "seq_add_resources: ${path} does not exist")
    endif()
    if(path MATCHES "[\"\\\\\n]" OR name MATCHES "[\"\\\\\n]")
      message(FATAL_ERROR "seq_add_resources: quotes and backslashes are not allowed in ${arg}")
    endif()
    set(symbol "seqres_${prefix}_${index}")
    string(APPEND assembly
      "    \".balign 16\\n\"\n"
      "    \"${symbol}:\\n\"\n"
      "    \".incbin \\\"${path}\\\"\\n\"\n"
      "    \"${symbol}_end:\\n\"\n"
      "    \".byte 0\\n\"\n")
    string(APPEND declarations "extern \"C\" const uint8 ${symbol}[] __attribute__((visibility(\"hidden\")));\n"
                               "extern \"C\" const uint8 ${symbol}_end[] __attribute__((visibility(\"hidden\")));\n")
    if(name MATCHES "^[0-9]+$")
      string(APPEND rows "    {${kind}, ${name}, nullptr, ${symbol}, ${symbol}_end},\n")
    else()
      string(APPEND rows "    {${kind}, -1, \"${name}\", ${symbol}, ${symbol}_end},\n")
    endif()
    string(APPEND globals "    \".globl ${symbol}\\n.hidden ${symbol}\\n.globl ${symbol}_end\\n.hidden ${symbol}_end\\n\"\n")
    list(APPEND inputs "${path}")
    math(EXPR index "${index} + 1")
  endforeach()
  if(index EQUAL 0)
    message(FATAL_ERROR "seq_add_resources: no files for ${target}")
  endif()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${prefix}_resources.cpp")
  file(CONFIGURE OUTPUT "${source}" @ONLY CONTENT
"// Generated by seq_add_resources: the resources of ${target}.
#include \"sequencer/win/moduleresources.h\"

asm(\".pushsection .rodata.seqres,\\\"a\\\",@progbits\\n\"
${globals}${assembly}    \".popsection\\n\");

${declarations}
extern \"C\" void* __dso_handle __attribute__((visibility(\"hidden\")));

namespace {
const ModuleResourceEntry kEntries[] = {
${rows}};
const ModuleResources registration(&__dso_handle, kEntries, int32(sizeof(kEntries) / sizeof(kEntries[0])));
} // namespace
")
  set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${inputs}" GENERATED TRUE)
  target_sources(${target} PRIVATE "${source}")
endfunction()
