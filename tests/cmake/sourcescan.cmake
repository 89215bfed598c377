# What the source checks share: the usage check of a script run with -DSOURCE_DIR=<project>, the
# sources they scan and the code of a source with its comments taken out. A check includes it
# first.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  get_filename_component(script "${CMAKE_SCRIPT_MODE_FILE}" NAME)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<project> -P ${script}")
endif()

# Sets <out> to every .cpp and .h under <project>/sequencer but <owner> (a full path).
function(seq_checked_sources owner out)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/sequencer/*.cpp" "${SOURCE_DIR}/sequencer/*.h")
  list(REMOVE_ITEM sources "${owner}")
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()

# Sets <out> to the text of <source> without its line comments: comments may name what code must
# not spell out.
function(seq_code_of source out)
  file(READ "${source}" text)
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
