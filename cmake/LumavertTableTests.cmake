# Run after a test executable is built (cmake -P): registers its cases with ctest as a few
# processes, each running many cases, and writes the add_test lines to CTEST_FILE. GoogleTest
# prints "[ RUN ] <case>" before each case and lists the failed ones at the end, so a failure or
# a crash still names its case. A process start costs about half a CPU-second under the
# sanitizers, more than most cases take: one process per case cost more than the cases.
#
# GROUPS OFF (a program of quick cases): the whole program is one ctest test named after it, or,
# when it has more than PROGRAM_SHARD_CASES cases, shards "<program> [i/n]" of about that many
# cases each (GoogleTest's sharding deals the cases out in turn, so the slow ones spread).
# GROUPS ON (cases that are slow on their own, such as whole engine runs): one ctest test per
# table of a parameterized test (TEST_P or TYPED_TEST), named "<table>/*", and one per plain
# suite, named "<suite>.*"; one of more than SHARD_SIZE cases is split into shards of about that
# many, "<name> [i/n]", so that the runs spread over the parallel jobs. Presets select or leave
# out tests by these names.
#
# In: TEST_EXECUTABLE, CTEST_FILE, WORKING_DIRECTORY, ENVIRONMENT (a ;-list, passed as |-list),
#     DISCOVERY_TIMEOUT, GROUPS, SHARD_SIZE, PROGRAM_SHARD_CASES.
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT ${DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}")
endif()

string(REPLACE "|" ";" environment "${ENVIRONMENT}")
set(groups "")
set(all_cases 0)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^ ")
    # A suite: "Suite." plain, "Prefix/Suite." for a value table, "Suite/3." for one type of a
    # typed suite.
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
  math(EXPR all_cases "${all_cases} + 1")
  if(typed)
    set(group "${suite}.${test}")
  elseif(test MATCHES "/")
    string(REGEX REPLACE "/.*" "/*" test "${test}")
    set(group "${suite}.${test}")
  else()
    set(group "${suite}.*")
  endif()
  # Counted by a key that is a valid variable name ("*" is not).
  string(MD5 key "${group}")
  if(NOT group IN_LIST groups)
    list(APPEND groups "${group}")
    set(cases_${key} 0)
  endif()
  math(EXPR cases_${key} "${cases_${key}} + 1")
endforeach()

# add_test lines for NAME running FILTER (empty: every case) in processes of at most SIZE cases.
# A test's COST orders a first run (ctest starts the costliest first, so that a long one does not
# start last and run alone): its cases divided by CASES_PER_COST, 1 for slow cases (whole engine
# runs), 20 for quick ones.
set(script "")
macro(register name filter cases size CASES_PER_COST)
  set(shards 1)
  if(${cases} GREATER ${size})
    math(EXPR shards "(${cases} + ${size} - 1) / ${size}")
  endif()
  math(EXPR cost "(${cases} + ${shards} * ${CASES_PER_COST} - 1) / (${shards} * ${CASES_PER_COST})")
  set(arguments "")
  if(NOT "${filter}" STREQUAL "")
    set(arguments " [==[--gtest_filter=${filter}]==]")
  endif()
  foreach(index RANGE 1 ${shards})
    set(test_name "${name}")
    set(shard_environment "${environment}")
    if(shards GREATER 1)
      set(test_name "${name} [${index}/${shards}]")
      math(EXPR shard_index "${index} - 1")
      list(APPEND shard_environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${shard_index})
    endif()
    string(APPEND script
      "add_test([==[${test_name}]==] [==[${TEST_EXECUTABLE}]==]${arguments})\n"
      "set_tests_properties([==[${test_name}]==] PROPERTIES"
      " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] ENVIRONMENT [==[${shard_environment}]==]"
      " COST ${cost})\n")
  endforeach()
endmacro()

if(GROUPS)
  foreach(group IN LISTS groups)
    string(MD5 key "${group}")
    register("${group}" "${group}" ${cases_${key}} ${SHARD_SIZE} 1)
  endforeach()
elseif(all_cases GREATER 0)
  get_filename_component(program "${TEST_EXECUTABLE}" NAME)
  register("${program}" "" ${all_cases} ${PROGRAM_SHARD_CASES} 20)
endif()
file(WRITE "${CTEST_FILE}" "${script}")
