# Helpers that keep every area's CMake file short.
#
# Each area is a static library built from every source below its folder.
# Classes register themselves through static initialisers, so areas are always
# linked whole: an object file that nothing references would otherwise be dropped
# together with its registrations.

# seq_area(<name> DIRS <folder>... TARGET <target> [USES <area>...])
# Adds an area to the list of areas (SEQ_AREAS), which the top-level CMakeLists.txt writes in
# layer order, lowest first. Folders are relative to the repository root; an entry may also
# name a single source file, which then belongs to this area (its library adds it itself). An
# area may use only areas listed before it; areas that name the same target are one group and
# must follow each other. For every area the list keeps SEQ_AREA_<name>_DIRS, _TARGET and _USES.
function(seq_area name)
  cmake_parse_arguments(A "" "TARGET" "DIRS;USES" ${ARGN})
  if(A_UNPARSED_ARGUMENTS OR NOT A_DIRS OR NOT A_TARGET)
    message(FATAL_ERROR "seq_area(${name}): give DIRS <folder>... TARGET <target> [USES <area>...]")
  endif()
  if(NOT name MATCHES "^[a-z][a-z0-9_]*$" OR name IN_LIST SEQ_AREAS)
    message(FATAL_ERROR "seq_area(${name}): an area needs a new lower-case name")
  endif()
  foreach(dir IN LISTS A_DIRS)
    if(dir MATCHES "^/|(^|/)\\.\\.?(/|$)|/$|[:,]")
      message(FATAL_ERROR "seq_area(${name}): ${dir} is not a plain folder below the repository root")
    endif()
  endforeach()
  foreach(use IN LISTS A_USES)
    if(NOT use IN_LIST SEQ_AREAS)
      message(FATAL_ERROR "seq_area(${name}): ${use} is not an area listed before ${name}")
    endif()
  endforeach()
  if(A_TARGET IN_LIST SEQ_AREA_TARGETS)
    list(GET SEQ_AREAS -1 previous)
    if(NOT SEQ_AREA_${previous}_TARGET STREQUAL A_TARGET)
      message(FATAL_ERROR "seq_area(${name}): the areas of ${A_TARGET} must follow each other")
    endif()
  endif()
  set(SEQ_AREAS ${SEQ_AREAS} ${name} PARENT_SCOPE)
  set(SEQ_AREA_TARGETS ${SEQ_AREA_TARGETS} ${A_TARGET} PARENT_SCOPE)
  set(SEQ_AREA_${name}_DIRS ${A_DIRS} PARENT_SCOPE)
  set(SEQ_AREA_${name}_TARGET ${A_TARGET} PARENT_SCOPE)
  set(SEQ_AREA_${name}_USES ${A_USES} PARENT_SCOPE)
endfunction()

# seq_platform_seam(<folder> <family>...)
# Names a folder that stands in for the platform and the families of platform headers
# (x11, cairo, pango, glx, jack, alsa, fontconfig, harfbuzz, freetype, png, jpeg, gif) its files
# may include (SEQ_PLATFORM_SEAMS).
function(seq_platform_seam folder)
  if(NOT ARGN)
    message(FATAL_ERROR "seq_platform_seam(${folder}): name the header families it may include")
  endif()
  list(JOIN ARGN "," families)
  set(SEQ_PLATFORM_SEAMS ${SEQ_PLATFORM_SEAMS} "${folder}:${families}" PARENT_SCOPE)
endfunction()

# seq_layering_arguments(<variable>): the list of areas and of platform seams as arguments
# of cmake/layering.py.
function(seq_layering_arguments out)
  set(args)
  foreach(area IN LISTS SEQ_AREAS)
    list(JOIN SEQ_AREA_${area}_DIRS "," dirs)
    list(JOIN SEQ_AREA_${area}_USES "," uses)
    list(APPEND args "--area=${area}:${SEQ_AREA_${area}_TARGET}:${dirs}:${uses}")
  endforeach()
  foreach(seam IN LISTS SEQ_PLATFORM_SEAMS)
    list(APPEND args "--seam=${seam}")
  endforeach()
  set(${out} ${args} PARENT_SCOPE)
endfunction()

# seq_add_area_folders(): adds, in layer order, every area folder that lies directly in the
# current source folder and has a CMakeLists.txt.
function(seq_add_area_folders)
  foreach(area IN LISTS SEQ_AREAS)
    foreach(dir IN LISTS SEQ_AREA_${area}_DIRS)
      get_filename_component(parent ${PROJECT_SOURCE_DIR}/${dir} DIRECTORY)
      if(parent STREQUAL CMAKE_CURRENT_SOURCE_DIR AND EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
        add_subdirectory(${PROJECT_SOURCE_DIR}/${dir})
      endif()
    endforeach()
  endforeach()
endfunction()

# seq_add_area_mirrors(): adds, in layer order, the sub-folder named after each area (tests/base,
# bench/audio, ...) where it has a CMakeLists.txt.
function(seq_add_area_mirrors)
  foreach(area IN LISTS SEQ_AREAS)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
      add_subdirectory(${area})
    endif()
  endforeach()
endfunction()

# Checks an area library against the list of areas: its folders must be folders of its own
# areas, and it may link only libraries of the areas those use.
function(_seq_check_area_library target dirs depends)
  set(own)
  set(allowed)
  set(folders)
  foreach(area IN LISTS SEQ_AREAS)
    if(SEQ_AREA_${area}_TARGET STREQUAL target)
      list(APPEND own ${area})
      list(APPEND folders ${SEQ_AREA_${area}_DIRS})
      foreach(use IN LISTS SEQ_AREA_${area}_USES)
        list(APPEND allowed ${SEQ_AREA_${use}_TARGET})
      endforeach()
    endif()
  endforeach()
  if(NOT own)
    message(FATAL_ERROR "seq_add_area(${target}): no area of the top-level list builds into ${target}")
  endif()
  foreach(dir IN LISTS dirs)
    set(inside FALSE)
    foreach(folder IN LISTS folders)
      cmake_path(IS_PREFIX folder "${dir}" NORMALIZE inside_this)
      if(inside_this)
        set(inside TRUE)
      endif()
    endforeach()
    if(NOT inside)
      message(FATAL_ERROR "seq_add_area(${target}): ${dir} is no folder of the areas ${own}")
    endif()
  endforeach()
  foreach(dep IN LISTS depends)
    if(NOT dep IN_LIST allowed)
      message(FATAL_ERROR "seq_add_area(${target}): the areas ${own} may not use ${dep}")
    endif()
  endforeach()
endfunction()

# seq_add_area(<target> [DIRS <dir>...] [EXCLUDE <regex>] [DEPENDS <area target>...] [LIBS <lib>...])
# Builds the library of the areas the top-level list builds into <target>, from the sources
# below their folders (or below DIRS, relative to the current source folder, which must lie in
# them). A source in a sub-folder that the list gives to an area of another target is left out,
# so that a group can take in a sub-folder of another area.
function(seq_add_area target)
  cmake_parse_arguments(A "" "EXCLUDE" "DIRS;DEPENDS;LIBS" ${ARGN})
  set(dirs)
  if(A_DIRS)
    foreach(dir IN LISTS A_DIRS)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
      cmake_path(NORMAL_PATH relative)
      string(REGEX REPLACE "/$" "" relative "${relative}")
      list(APPEND dirs ${relative})
    endforeach()
  else()
    foreach(area IN LISTS SEQ_AREAS)
      if(SEQ_AREA_${area}_TARGET STREQUAL target)
        list(APPEND dirs ${SEQ_AREA_${area}_DIRS})
      endif()
    endforeach()
  endif()
  _seq_check_area_library(${target} "${dirs}" "${A_DEPENDS}")
  set(sources)
  foreach(dir IN LISTS dirs)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  # A source belongs to the area with the longest folder that holds it.
  set(kept)
  foreach(source IN LISTS sources)
    set(owner "")
    set(longest 0)
    foreach(area IN LISTS SEQ_AREAS)
      foreach(dir IN LISTS SEQ_AREA_${area}_DIRS)
        string(FIND "${source}" "${PROJECT_SOURCE_DIR}/${dir}/" at)
        string(LENGTH "${dir}" length)
        if(at EQUAL 0 AND length GREATER longest)
          set(owner ${SEQ_AREA_${area}_TARGET})
          set(longest ${length})
        endif()
      endforeach()
    endforeach()
    if(owner STREQUAL target)
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(sources ${kept})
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
  seq_unity(${target} ${SEQ_PRODUCT_UNITY_BATCH})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(dep IN LISTS A_DEPENDS)
    target_link_libraries(${target} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
  endforeach()
  if(A_LIBS)
    target_link_libraries(${target} PUBLIC ${A_LIBS})
  endif()
endfunction()

# seq_unity(<target> <batch>): compiles the target's sources in batches of <batch> (a unity
# build), so that the headers a batch shares are read once; 0 compiles each source alone. Sources
# with options of their own (the DSP kernels' instruction sets) are compiled alone by CMake.
# A batch is one translation unit: file-local helpers need names of their own, and a macro a
# source defines is undefined at its end.
set(SEQ_PRODUCT_UNITY_BATCH 16 CACHE STRING "Sources per batch of the product libraries (0: no batches)")
set(SEQ_TEST_UNITY_BATCH 16 CACHE STRING "Sources per batch of the test programs (0: no batches)")
function(seq_unity target batch)
  if(batch GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

# seq_link_whole(<target> <area>...): links areas into an executable or module whole.
function(seq_link_whole target)
  foreach(dep IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
  endforeach()
endfunction()

# seq_test_compile_options(<target>): test code builds at -O0 with line tables (-g1). A test
# file compiles about three times faster than at -O2, and what the tests test is the product
# libraries' code, which keeps the build type's optimisation. Line tables are what a failure's
# backtrace needs; full debug information (SEQ_TEST_DEBUG_INFO=-g, for stepping through a test
# in a debugger) costs a quarter more compile time and doubles the objects the linker reads.
# Target options follow the build type's flags on the command line, so these win. (Inline code
# from product headers is compiled into the tests at -O0 too; the linker may keep either copy,
# and both behave the same.)
set(SEQ_TEST_DEBUG_INFO -g1 CACHE STRING "The debug information of test code: -g1 (line tables) or -g")
# Every test source is compiled with -pthread, as most already are through the libraries they use,
# so that all of them can share one set of precompiled headers (-pthread defines _REENTRANT).
# In a unity batch GCC takes each test source for an included file and warns about every case
# class (TEST_F) whose fixture lives in the source's anonymous namespace (-Wsubobject-linkage);
# each such class is still defined in one translation unit only, so that warning is off.
function(seq_test_compile_options target)
  target_compile_options(${target} PRIVATE -O0 ${SEQ_TEST_DEBUG_INFO} -pthread -Wno-subobject-linkage)
endfunction()

# seq_test_precompiled_headers(<target>): the test program compiles its sources over the
# precompiled GoogleTest, GoogleMock and standard library headers of seq_test_pch
# (tests/support), which every test program shares: a test source spends most of its time in
# those headers otherwise. The header only adds includes, so a source still includes what it uses.
function(seq_test_precompiled_headers target)
  if(TARGET seq_test_pch AND NOT target STREQUAL "seq_test_pch")
    target_precompile_headers(${target} REUSE_FROM seq_test_pch)
  endif()
endfunction()

# seq_test_environment(<out>): the test properties every test program's cases get. Under
# AddressSanitizer the leak check leaves out what the system's graphics libraries keep for good;
# under ThreadSanitizer the races reported inside the font libraries' own threads are left out.
function(seq_test_environment out)
  set(environment)
  if(SEQ_SANITIZE MATCHES "address")
    set(environment ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
  elseif(SEQ_SANITIZE MATCHES "thread")
    set(environment ENVIRONMENT "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp")
  endif()
  set(${out} ${environment} PARENT_SCOPE)
endfunction()

# seq_suite_tests(<target> PROPERTIES <name> <value>...)
# Registers the cases of a GoogleTest program with CTest a suite at a time: one entry "<Suite>.*"
# runs the suite's cases in one process (a long suite in a few entries "<Suite>.*[k/n]"), so the
# program starts once per suite instead of once per case. The cases are listed after each build (SeqSuiteTests.cmake),
# as gtest_discover_tests does; a failing case is named in its entry's output with its message,
# and a case that crashes its process is named by the test main (tests/support/testmain.cpp).
set(SEQ_SUITE_CHUNK 40 CACHE STRING "The most cases one CTest entry of a suite runs")
function(seq_suite_tests target)
  cmake_parse_arguments(S "" "" "PROPERTIES" ${ARGN})
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(config "set(EXECUTABLE [==[$<TARGET_FILE:${target}>]==])\n"
             "set(WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
             "set(CTEST_FILE [==[${base}_suites.cmake]==])\n"
             "set(PROPERTIES [==[${S_PROPERTIES}]==])\n"
             "set(CHUNK ${SEQ_SUITE_CHUNK})\n")
  string(JOIN "" config ${config})
  file(GENERATE OUTPUT ${base}_suites_config.cmake CONTENT "${config}")
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -D CONFIG=${base}_suites_config.cmake
                             -P ${PROJECT_SOURCE_DIR}/cmake/SeqSuiteTests.cmake
                     BYPRODUCTS ${base}_suites.cmake VERBATIM)
  file(WRITE ${base}_suites_include.cmake
       "if(EXISTS [==[${base}_suites.cmake]==])\n  include([==[${base}_suites.cmake]==])\n"
       "else()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_suites_include.cmake)
endfunction()

# seq_display_tests(<target> <kind> [LABELS <label>...]): the cases of <target>, registered one
# per case by gtest_discover_tests, each need an X display of <kind>: "display" (a plain one, in
# $DISPLAY) or "wmdisplay" (one with a window manager, in $SEQ_WM_DISPLAY). scripts/test starts
# several of each and hands CTest a resource file of them, so cases on different displays run side
# by side; the test main (tests/support/testmain.cpp) puts a case on the display CTest gave it and
# locks that display for the case's run. The properties are set by a file CTest reads after the
# discovered list, since list values do not survive gtest_discover_tests' properties.
function(seq_display_tests target kind)
  cmake_parse_arguments(D "" "" "LABELS" ${ARGN})
  if(kind STREQUAL "display")
    set(variable DISPLAY)
  elseif(kind STREQUAL "wmdisplay")
    set(variable SEQ_WM_DISPLAY)
  else()
    message(FATAL_ERROR "seq_display_tests(${target}): the kind is display or wmdisplay")
  endif()
  set(environment "SEQ_TEST_DISPLAY=${variable}")
  seq_test_environment(sanitizer)
  if(sanitizer)
    list(GET sanitizer 1 extra)
    string(APPEND environment ";${extra}")
  endif()
  set(labels "")
  if(D_LABELS)
    list(JOIN D_LABELS ";" joined)
    set(labels " LABELS \"${joined}\"")
  endif()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_displays.cmake)
  file(WRITE ${file}
       "if(DEFINED ${target}_TESTS)\n"
       "  set_tests_properties(\${${target}_TESTS} PROPERTIES${labels} RESOURCE_GROUPS \"${kind}:1\"\n"
       "                       ENVIRONMENT \"${environment}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# seq_add_test_area(<name> DIR <dir>... AREAS <area>... [LABELS <label>...] [EXCLUDE <folder>...]
#                   [LIBS <lib>...] [PROCESSORS <n>] [ISOLATE] [SERIAL])
# One GoogleTest executable per area, built from every source below the DIR folders (one folder,
# or several when an area's folders lie apart); every case is registered with CTest under LABELS
# (default "unit"). Helpers shared by all suites come from tests/support (seq_test_support),
# included as "tests/support/<name>.h". Sources below an EXCLUDE folder (relative to each DIR)
# are left out.
#
# The cases run a suite to a process (seq_suite_tests). A program whose cases start servers,
# children or displays, or must be isolated from each other's crashes and process state, says
# ISOLATE and gets a process per case, as do the JACK programs.
#
# Mutation tests, which run a reader over thousands of damaged fixtures, live in a "mutation"
# folder below a DIR: they are left out of <name> and built into <name>_mutation under the label
# "slow", which scripts/test and CI leave out (run them with ctest -L slow).
function(seq_add_test_area name)
  cmake_parse_arguments(T "ISOLATE;SERIAL" "PROCESSORS" "DIR;AREAS;LABELS;LIBS;EXCLUDE" ${ARGN})
  set(sources)
  set(mutation_dirs)
  foreach(dir IN LISTS T_DIR)
    set(root ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    cmake_path(NORMAL_PATH root)
    string(REGEX REPLACE "/$" "" root "${root}")
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${root}/*.cpp)
    set(excluded ${T_EXCLUDE})
    if(NOT name MATCHES "_mutation$" AND IS_DIRECTORY ${root}/mutation)
      list(APPEND excluded mutation)
      list(APPEND mutation_dirs ${dir}/mutation)
    endif()
    foreach(source IN LISTS found)
      set(keep TRUE)
      foreach(folder IN LISTS excluded)
        string(REGEX REPLACE "/$" "" folder "${folder}")
        string(FIND "${source}" "${root}/${folder}/" at)
        if(at EQUAL 0)
          set(keep FALSE)
        endif()
      endforeach()
      if(keep)
        list(APPEND sources ${source})
      endif()
    endforeach()
  endforeach()
  if(mutation_dirs)
    seq_add_test_area(${name}_mutation DIR ${mutation_dirs} AREAS ${T_AREAS} LABELS slow LIBS ${T_LIBS})
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  seq_link_whole(${name} ${T_AREAS})
  target_link_libraries(${name} PRIVATE seq_test_support seq_test_main GTest::gtest GTest::gmock ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  seq_test_compile_options(${name})
  seq_test_precompiled_headers(${name})
  seq_unity(${name} ${SEQ_TEST_UNITY_BATCH})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  # Each case runs alone, with nothing else beside it: the JACK cases start, kill and restart
  # servers of their own and wait for the client library to notice (beside a machine full of other
  # tests those notices can come late), and a SERIAL program needs the machine's processors and
  # disk in real time.
  set(serial FALSE)
  if("jack" IN_LIST T_LABELS OR T_SERIAL)
    set(serial TRUE)
    set(T_ISOLATE TRUE)
  endif()
  seq_test_environment(environment)
  # A case that runs the engine and writes many files in real time counts as several jobs, so that
  # ctest -j leaves it the processors and the disk it needs.
  set(processors 1)
  if(T_PROCESSORS)
    set(processors ${T_PROCESSORS})
  endif()
  if(T_ISOLATE)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}" RUN_SERIAL ${serial}
                         PROCESSORS ${processors} ${environment})
  else()
    seq_suite_tests(${name} PROPERTIES LABELS "${T_LABELS}" PROCESSORS ${processors} ${environment})
  endif()
endfunction()

# seq_add_bench(<name> SOURCES <file>... AREAS <area>... [LIBS <lib>...])
function(seq_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;AREAS;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  seq_link_whole(${name} ${B_AREAS})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# seq_add_bench_check(<name> [PROCESSORS <n>] ARGS <arg>...)
# Registers the CTest case "<name>.check" (label unit): the benchmark run once with ARGS, its
# smallest size, so that a benchmark whose own output check fails (exit status not 0) fails the
# tests. PROCESSORS: how many jobs of ctest -j the run counts as (its engine threads).
function(seq_add_bench_check name)
  cmake_parse_arguments(C "" "PROCESSORS" "ARGS" ${ARGN})
  set(processors 1)
  if(C_PROCESSORS)
    set(processors ${C_PROCESSORS})
  endif()
  add_test(NAME ${name}.check COMMAND ${name} ${C_ARGS})
  set_tests_properties(${name}.check PROPERTIES LABELS unit PROCESSORS ${processors} TIMEOUT 300)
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
      if(name GREATER 65535)
        message(FATAL_ERROR "seq_add_resources: the numeric id ${name} is above 65535")
      endif()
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
#include \"sequencer/win/resources/moduleresources.h\"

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
