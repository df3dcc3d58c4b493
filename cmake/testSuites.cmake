# Read by CTest before it runs the tests: one test per GoogleTest suite of a test program, so that a
# suite's tests share one start of the sanitized program instead of one each. The suites are listed
# by the program itself, again only when it was built anew.
# In: SUITES_PROGRAM, SUITES_LIST (the file of add_test lines kept between runs), SUITES_FOLDER (the
# working folder), SUITES_TIMEOUT (each test's limit), SUITES_COST, SUITES_LABELS, SUITES_ENVIRONMENT.

if(NOT EXISTS "${SUITES_PROGRAM}")
  add_test("${SUITES_PROGRAM}_NOT_BUILT" "${SUITES_PROGRAM}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${SUITES_LIST}" OR "${SUITES_PROGRAM}" IS_NEWER_THAN "${SUITES_LIST}")
  execute_process(COMMAND "${SUITES_PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${SUITES_FOLDER}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SUITES_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  set(suite "")
  set(count 0)
  # A suite's line is its name and a dot (and a comment for typed suites); its tests follow indented.
  macro(flushSuite)
    if(suite AND count GREATER 0)
      math(EXPR limit "${SUITES_TIMEOUT} * ${count}")
      string(APPEND script
        "add_test([==[${suite}]==] [==[${SUITES_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${SUITES_FOLDER}]==]"
        " TIMEOUT ${limit} COST ${SUITES_COST} ENVIRONMENT [==[${SUITES_ENVIRONMENT}]==]"
        " LABELS [==[${SUITES_LABELS}]==])\n")
    endif()
  endmacro()
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ")
      math(EXPR count "${count} + 1")
    elseif(line MATCHES "^([^ #]+)\\.")
      flushSuite()
      set(suite "${CMAKE_MATCH_1}")
      set(count 0)
    endif()
  endforeach()
  flushSuite()
  file(WRITE "${SUITES_LIST}" "${script}")
endif()
include("${SUITES_LIST}")
