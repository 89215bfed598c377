# Run after a test program is built (cmake -D CONFIG=<file> -P SeqSuiteTests.cmake): lists the
# program's cases with --gtest_list_tests and writes the CTest file that registers them.
#
# A suite runs as one CTest entry, "<Suite>.*", in one process: the program starts once for all
# its cases. A suite with more than SEQ_SUITE_CHUNK cases is split into entries "<Suite>.*[k/n]"
# of consecutive cases, so that one long suite does not hold up a parallel run at its end. Disabled
# cases are registered as disabled.
#
# The CONFIG file sets EXECUTABLE, CTEST_FILE, PROPERTIES (the test properties as one list of
# name-value pairs) and CHUNK.
include(${CONFIG})

execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "listing the cases of ${EXECUTABLE} failed (${status}):\n${listing}\n${errors}")
endif()

# Semicolons would split the listing's lines; no case name holds one, but comments may.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite})
  elseif(suite AND line MATCHES "^  ([^ #]+)")
    list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

# Bracket arguments hold any name; the properties are written as they came.
set(properties "")
foreach(item IN LISTS PROPERTIES)
  string(APPEND properties " [==[${item}]==]")
endforeach()

function(write_entry name filter disabled)
  string(APPEND content "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n")
  string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES${properties}")
  if(disabled)
    string(APPEND content " DISABLED TRUE")
  endif()
  string(APPEND content ")\n")
  set(content "${content}" PARENT_SCOPE)
endfunction()

set(content "# Written by SeqSuiteTests.cmake from ${EXECUTABLE} --gtest_list_tests.\n")
foreach(suite IN LISTS suites)
  set(enabled)
  foreach(case IN LISTS cases_${suite})
    if(case MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
      write_entry("${suite}.${case}" "${suite}.${case}" TRUE)
    else()
      list(APPEND enabled "${case}")
    endif()
  endforeach()
  list(LENGTH enabled n)
  if(n EQUAL 0)
    continue()
  endif()
  if(n LESS_EQUAL CHUNK)
    write_entry("${suite}.*" "${suite}.*" FALSE)
  else()
    math(EXPR parts "(${n} + ${CHUNK} - 1) / ${CHUNK}")
    math(EXPR size "(${n} + ${parts} - 1) / ${parts}")
    set(part 1)
    set(filter "")
    set(inpart 0)
    foreach(case IN LISTS enabled)
      if(filter)
        string(APPEND filter ":")
      endif()
      string(APPEND filter "${suite}.${case}")
      math(EXPR inpart "${inpart} + 1")
      if(inpart EQUAL size)
        write_entry("${suite}.*[${part}/${parts}]" "${filter}" FALSE)
        math(EXPR part "${part} + 1")
        set(filter "")
        set(inpart 0)
      endif()
    endforeach()
    if(filter)
      write_entry("${suite}.*[${part}/${parts}]" "${filter}" FALSE)
    endif()
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
