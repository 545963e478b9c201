# Registers a GoogleTest program with CTest as one test per suite.
#
# Starting a test program is not free: the sanitized core program takes about a second to start
# before it tests anything, so one process per case would spend most of a run starting processes.
# One process per suite starts each program a few hundred times instead of thousands, keeps every
# core busy, and runs the cases of a suite one after another in one process, as a developer does;
# a fault that one case leaves behind for the next (shared state, a member read before it is
# initialised) shows there. A case that needs a process of its own gets one from GoogleTest itself:
# death tests run in a child process.
#
# The suites are listed when CTest runs, not when the program is built, so a GUI program is only
# started under the display the test command provides, and the list follows every rebuild.
#
#   jix_discover_test_suites(<target> PREFIX <name prefix> [DISCOVERY_TIMEOUT <seconds>]
#                            [SUITES_PER_TEST <n>] [LAUNCHER <program>] [PROPERTIES <name> <value>...])
#
# Each test is named <prefix><suite> (a parameterised suite keeps its instantiation name,
# `Rows/TrimTable`) and runs `[<launcher>] <program> --gtest_filter=<suite>.*`. Property values
# cannot contain a semicolon.
#
# Where a program's start costs more than most of its suites take (the sanitized core program spends
# most of a second loading and registering its globals), SUITES_PER_TEST > 1 runs that many
# consecutive suites in one process: the test is named <prefix><first suite>+<how many follow>. The
# test presets set it through JIX_SUITES_PER_TEST; a developer's preset keeps one suite per test.

set(JIX_TEST_SUITES_LISTER "${CMAKE_CURRENT_LIST_DIR}/JixTestSuitesList.cmake")

function(jix_discover_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;DISCOVERY_TIMEOUT;SUITES_PER_TEST;LAUNCHER" "PROPERTIES")
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 60)
  endif()
  if(NOT arg_SUITES_PER_TEST)
    set(arg_SUITES_PER_TEST 1)
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  # Named after the grouping, so that changing it lists the suites again.
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_${arg_SUITES_PER_TEST}.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(jix_program [==[$<TARGET_FILE:${target}>]==])
set(jix_launcher [==[${arg_LAUNCHER}]==])
set(jix_suites_file [==[${suites_file}]==])
if(NOT EXISTS \"\${jix_program}\")
  add_test([==[${arg_PREFIX}NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
else()
  if(NOT EXISTS \"\${jix_suites_file}\" OR \"\${jix_program}\" IS_NEWER_THAN \"\${jix_suites_file}\")
    set(jix_prefix [==[${arg_PREFIX}]==])
    set(jix_group [==[${arg_SUITES_PER_TEST}]==])
    set(jix_timeout [==[${arg_DISCOVERY_TIMEOUT}]==])
    set(jix_working_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(jix_properties [==[${arg_PROPERTIES}]==])
    include([==[${JIX_TEST_SUITES_LISTER}]==])
  endif()
  include(\"\${jix_suites_file}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
