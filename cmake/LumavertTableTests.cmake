# Run after a test executable is built (cmake -P): registers each parameterized table (TEST_P or
# TYPED_TEST) of TEST_EXECUTABLE as one ctest test that runs all its cases in one process, named
# after the table with /* for its cases. GoogleTest prints "[ RUN ] <case>" before each case, so
# a crash still names the case it stopped in. Writes the add_test lines to CTEST_FILE.
#
# In: TEST_EXECUTABLE, CTEST_FILE, WORKING_DIRECTORY, ENVIRONMENT (a ;-list, passed as |-list),
#     DISCOVERY_TIMEOUT.
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests "--gtest_filter=*/*"
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT ${DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}")
endif()

string(REPLACE "|" ";" environment "${ENVIRONMENT}")
set(script "")
set(tables "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^ ")
    # A suite: "Prefix/Suite." for a value table, "Suite/3." for one type of a typed suite.
    string(REGEX REPLACE "\\.$" "" suite "${line}")
    set(typed FALSE)
    if(suite MATCHES "/[0-9]+$")
      string(REGEX REPLACE "/[0-9]+$" "/*" suite "${suite}")
      set(typed TRUE)
    endif()
    continue()
  endif()
  string(STRIP "${line}" test)
  if(test MATCHES "^DISABLED_" OR suite MATCHES "(^|/)DISABLED_")
    continue()
  endif()
  if(typed)
    set(table "${suite}.${test}")
  else()
    string(REGEX REPLACE "/.*" "/*" test "${test}")
    set(table "${suite}.${test}")
  endif()
  if(table IN_LIST tables)
    continue()
  endif()
  list(APPEND tables "${table}")
  string(APPEND script
    "add_test([==[${table}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${table}]==])\n"
    "set_tests_properties([==[${table}]==] PROPERTIES"
    " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] ENVIRONMENT [==[${environment}]==])\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
