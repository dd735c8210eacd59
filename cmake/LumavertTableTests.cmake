# Run after a test executable is built (cmake -P): registers each parameterized table (TEST_P or
# TYPED_TEST) of TEST_EXECUTABLE as one ctest test that runs all its cases in one process, named
# after the table with /* for its cases. GoogleTest prints "[ RUN ] <case>" before each case, so
# a crash still names the case it stopped in. Writes the add_test lines to CTEST_FILE.
#
# SHARD_SIZE (optional): a table of more cases than this is split into shards of about this many
# cases, each a ctest test of its own named "<table> [i/n]" (GoogleTest's sharding), so that the
# cases still spread over the parallel jobs while each process runs many of them.
#
# In: TEST_EXECUTABLE, CTEST_FILE, WORKING_DIRECTORY, ENVIRONMENT (a ;-list, passed as |-list),
#     DISCOVERY_TIMEOUT, SHARD_SIZE (optional).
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
  # Counted by a key that is a valid variable name ("*" is not).
  string(MD5 key "${table}")
  if(NOT table IN_LIST tables)
    list(APPEND tables "${table}")
    set(cases_${key} 0)
  endif()
  math(EXPR cases_${key} "${cases_${key}} + 1")
endforeach()

foreach(table IN LISTS tables)
  string(MD5 key "${table}")
  set(shards 1)
  if(SHARD_SIZE AND cases_${key} GREATER SHARD_SIZE)
    math(EXPR shards "(${cases_${key}} + ${SHARD_SIZE} - 1) / ${SHARD_SIZE}")
  endif()
  foreach(index RANGE 1 ${shards})
    set(name "${table}")
    set(shard_environment "${environment}")
    if(shards GREATER 1)
      set(name "${table} [${index}/${shards}]")
      math(EXPR shard_index "${index} - 1")
      list(APPEND shard_environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${shard_index})
    endif()
    string(APPEND script
      "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${table}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES"
      " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] ENVIRONMENT [==[${shard_environment}]==])\n")
  endforeach()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
