# Run by CTest (see JixTestSuites.cmake): lists the suites of `jix_program` and writes one add_test
# per suite to `jix_suites_file`, or one per `jix_group` consecutive suites. Inputs: jix_program,
# jix_suites_file, jix_prefix, jix_group, jix_timeout, jix_working_directory, jix_properties. The
# tests start the program through `jix_launcher`, read when the file is included, not written into
# it, so that the list kept between runs follows a change of launcher.

execute_process(
  COMMAND "${jix_program}" --gtest_list_tests
  WORKING_DIRECTORY "${jix_working_directory}"
  TIMEOUT ${jix_timeout}
  RESULT_VARIABLE jix_result
  OUTPUT_VARIABLE jix_output
  ERROR_VARIABLE jix_errors)
if(NOT jix_result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${jix_program} failed (${jix_result}):\n${jix_errors}")
endif()

# A listing line is `Suite.` or `  Case`, optionally followed by `  # GetParam() = …` with any text;
# the comments go first so that nothing but names (letters, digits, '_', '/', '.') is split below.
string(REGEX REPLACE "#[^\n]*" "" jix_output "${jix_output}")
string(REPLACE "\n" ";" jix_lines "${jix_output}")

set(jix_property_text " WORKING_DIRECTORY [==[${jix_working_directory}]==]")
foreach(jix_item IN LISTS jix_properties)
  string(APPEND jix_property_text " [==[${jix_item}]==]")
endforeach()

set(jix_text "")
set(jix_count 0)
set(jix_batch "")
# Adds one test that runs the suites of `jix_batch`, named after its first suite and how many follow.
macro(jix_add_batch)
  list(LENGTH jix_batch jix_batch_size)
  list(GET jix_batch 0 jix_first)
  set(jix_name "${jix_prefix}${jix_first}")
  if(jix_batch_size GREATER 1)
    math(EXPR jix_more "${jix_batch_size} - 1")
    string(APPEND jix_name "+${jix_more}")
  endif()
  list(TRANSFORM jix_batch APPEND ".*")
  string(REPLACE ";" ":" jix_filter "${jix_batch}")
  string(APPEND jix_text
    "add_test([==[${jix_name}]==] \${jix_launcher} [==[${jix_program}]==] [==[--gtest_filter=${jix_filter}]==])\n")
  string(APPEND jix_text "set_tests_properties([==[${jix_name}]==] PROPERTIES${jix_property_text})\n")
  set(jix_batch "")
endmacro()
foreach(jix_line IN LISTS jix_lines)
  # Cases are indented; anything else that is not `Suite.` (gtest_main's greeting) is not a suite.
  string(STRIP "${jix_line}" jix_stripped)
  if(jix_line MATCHES "^ " OR NOT jix_stripped MATCHES "^([A-Za-z0-9_/]+)\\.$")
    continue()
  endif()
  set(jix_suite "${CMAKE_MATCH_1}")
  # A suite whose every case is disabled would run nothing.
  if(jix_suite MATCHES "(^|/)DISABLED_")
    continue()
  endif()
  list(APPEND jix_batch "${jix_suite}")
  math(EXPR jix_count "${jix_count} + 1")
  list(LENGTH jix_batch jix_batch_size)
  if(jix_batch_size GREATER_EQUAL jix_group)
    jix_add_batch()
  endif()
endforeach()
if(jix_count EQUAL 0)
  message(FATAL_ERROR "${jix_program} lists no test suite")
endif()
if(jix_batch)
  jix_add_batch()
endif()
file(WRITE "${jix_suites_file}" "${jix_text}")
