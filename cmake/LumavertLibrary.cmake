# One static library per subsystem folder. Sources are globbed so that adding a
# file to a folder needs no edit here; CONFIGURE_DEPENDS re-globs on every build.
#
# BIT_EXACT: the library's kernels run in vector lanes that must give the bits of the plain
# scalar arithmetic, so products and sums are never fused into one rounding; square roots and
# selects need not set errno or trap, so that GCC keeps them in whole registers (neither changes a
# value). Every file of the library gets these flags, so a new lane file cannot miss them.
# NO_SLP: GCC's straight-line vectorizer packs and unpacks the components of one ray's
# three-vectors at nearly every step of a walk; without it the same operations run in the same
# order (the same bits), about a tenth faster.
function(lumavert_library name)
  cmake_parse_arguments(ARG "BIT_EXACT;NO_SLP" "" "DEPS;SUBDIRS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  set(sources)
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_BIT_EXACT)
    target_compile_options(${name} PRIVATE -ffp-contract=off
                           $<$<CXX_COMPILER_ID:GNU>:-fno-math-errno -fno-trapping-math>)
  endif()
  if(ARG_NO_SLP)
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-tree-slp-vectorize>)
  endif()
endfunction()

# Registers the cases of test executable `name` with ctest, many cases to a process (see
# LumavertTableTests.cmake). BY_TABLE: for cases that are slow on their own, such as whole engine
# runs: one ctest test per table or plain suite, split into shards of about 20 cases, so that the
# runs spread over the parallel jobs and a preset can pick tables by name. Otherwise the program
# runs whole, or in shards of about 150 cases.
set(LUMAVERT_TABLE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/LumavertTableTests.cmake)
function(lumavert_discover_tests name)
  cmake_parse_arguments(ARG "BY_TABLE" "" "" ${ARGN})
  set(environment "QT_QPA_PLATFORM=offscreen|LUMAVERT_NOWAIT=1")
  set(groups OFF)
  if(ARG_BY_TABLE)
    set(groups ON)
  endif()
  set(tables_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_tables.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    BYPRODUCTS ${tables_file}
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${name}>
            -D CTEST_FILE=${tables_file} -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
            -D ENVIRONMENT=${environment} -D DISCOVERY_TIMEOUT=60 -D GROUPS=${groups}
            -D SHARD_SIZE=20 -D PROGRAM_SHARD_CASES=150 -P ${LUMAVERT_TABLE_TESTS_SCRIPT}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_tables_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${tables_file}\")\n  include(\"${tables_file}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# A test program's files are compiled in batches, each batch as one file (LUMAVERT_TEST_UNITY):
# a test file spends most of its compile on the headers and templates it shares with the others.
# Each file keeps its own helpers in a namespace of its own inside its anonymous namespace,
# `namespace LUMAVERT_UNITY_ID {`, which the batch names apart for each file (empty when a file is
# compiled alone), so that no file's helper meets, hides or outbids another's. A test file
# without it is a configure error.
function(lumavert_test_unity name)
  foreach(source IN LISTS ARGN)
    file(READ ${source} text)
    set(text "\n${text}")
    # Every anonymous namespace, however written (a comment after its brace, a second one further
    # down), opens the unity namespace on the next line; one that does not would share its
    # helpers with the other files of its batch.
    string(REGEX MATCHALL "\n[ \t]*namespace[ \t]*{" opened "${text}")
    string(REGEX MATCHALL "\nnamespace {\nnamespace LUMAVERT_UNITY_ID {\n" kept "${text}")
    list(LENGTH opened openedCount)
    list(LENGTH kept keptCount)
    if(NOT openedCount EQUAL keptCount)
      message(FATAL_ERROR "${source}: open each anonymous namespace with\n"
                          "namespace {\nnamespace LUMAVERT_UNITY_ID {\n"
                          "(nothing after either brace, and close it with "
                          "}  // namespace LUMAVERT_UNITY_ID), so that its "
                          "helpers stay its own when test files are compiled together")
    endif()
    # A macro a file defines reaches into the files after it in its batch: each is undefined
    # again in the file that defines it.
    string(REGEX MATCHALL "\n[ \t]*#[ \t]*define[ \t]+[A-Za-z_][A-Za-z0-9_]*" defines "${text}")
    foreach(define IN LISTS defines)
      string(REGEX REPLACE ".*define[ \t]+" "" macro "${define}")
      if(NOT text MATCHES "\n[ \t]*#[ \t]*undef[ \t]+${macro}[ \t]*(\n|$)")
        message(FATAL_ERROR "${source}: #define ${macro} is not undefined again in the file "
                            "(#undef ${macro}); it would reach into the next test file that is "
                            "compiled with it")
      endif()
    endforeach()
  endforeach()
  if(LUMAVERT_TEST_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${LUMAVERT_TEST_UNITY_BATCH}
                          UNITY_BUILD_UNIQUE_ID LUMAVERT_UNITY_ID)
  else()
    target_compile_definitions(${name} PRIVATE LUMAVERT_UNITY_ID=)
  endif()
endfunction()

# One test executable per test folder, registered with ctest (see lumavert_discover_tests).
function(lumavert_test_folder name folder)
  cmake_parse_arguments(ARG "BY_TABLE" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} lumavert_testsupport GTest::gtest
                        lumavert_test_main)
  target_compile_options(${name} PRIVATE ${LUMAVERT_TEST_CODE_OPTIONS})
  lumavert_test_unity(${name} ${sources})
  if(ARG_BY_TABLE)
    lumavert_discover_tests(${name} BY_TABLE)
  else()
    lumavert_discover_tests(${name})
  endif()
endfunction()

# Under the sanitizers a position-independent program relocates over half a million addresses of
# the sanitizers' own tables at every start, a third of the time of a short engine run, and the
# tests start the engine thousands of times. A program that links no Qt (Qt asks for
# position-independent programs) is then linked at a fixed address instead.
function(lumavert_fixed_address target)
  if(LUMAVERT_SANITIZE)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()
