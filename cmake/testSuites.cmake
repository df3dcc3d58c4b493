# Read by CTest before it runs the tests: one test per GoogleTest suite of a test program, so that a
# suite's tests share one start of the sanitized program instead of one each. The suites are listed
# by the program itself, again only when it was built anew or the settings below changed.
# In: SUITES_PROGRAM, SUITES_RUNNER (pacedEntry, which holds each entry to its limit at the machine's
# pace: CTest sets none), SUITES_LIST (the file of add_test lines kept between runs), SUITES_FOLDER
# (the working folder), SUITES_TIMEOUT (each test's limit on an idle machine), SUITES_COST,
# SUITES_LABELS, SUITES_ENVIRONMENT, SUITES_EACH_TEST (the suites registered test by test),
# SUITES_FIXTURES (the CTest fixtures they need), SUITES_SKIPPED_CODE (the exit code of a run whose
# tests could not all run: CTest counts it as skipped), SUITES_SETTINGS (the file that sets these: the
# list is made again when they change, as when the program is built anew).

if(NOT EXISTS "${SUITES_PROGRAM}")
  add_test("${SUITES_PROGRAM}_NOT_BUILT" "${SUITES_RUNNER}" 60 "${SUITES_PROGRAM}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${SUITES_LIST}" OR "${SUITES_PROGRAM}" IS_NEWER_THAN "${SUITES_LIST}"
   OR "${SUITES_SETTINGS}" IS_NEWER_THAN "${SUITES_LIST}" OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${SUITES_LIST}")
  # Within two minutes on an idle machine, at the machine's pace.
  execute_process(COMMAND "${SUITES_RUNNER}" 120 "${SUITES_PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${SUITES_FOLDER}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SUITES_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  set(suite "")
  set(count 0)
  set(tests "")
  macro(addEntry entry filter limit)
    string(APPEND script
      "add_test([==[${entry}]==] [==[${SUITES_RUNNER}]==] ${limit} [==[${SUITES_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${entry}]==] PROPERTIES WORKING_DIRECTORY [==[${SUITES_FOLDER}]==]"
      " COST ${SUITES_COST} SKIP_RETURN_CODE ${SUITES_SKIPPED_CODE}"
      " ENVIRONMENT [==[${SUITES_ENVIRONMENT}]==]"
      " LABELS [==[${SUITES_LABELS}]==] FIXTURES_REQUIRED [==[${SUITES_FIXTURES}]==])\n")
  endmacro()
  # A suite's line is its name and a dot (and a comment for typed suites); its tests follow indented.
  macro(flushSuite)
    list(FIND SUITES_EACH_TEST "${suite}" eachTest) # (CTest reads this file without the policies of IN_LIST)
    if(suite AND NOT eachTest EQUAL -1)
      foreach(test IN LISTS tests)
        addEntry("${suite}.${test}" "${suite}.${test}" ${SUITES_TIMEOUT})
      endforeach()
    elseif(suite AND count GREATER 0)
      math(EXPR limit "${SUITES_TIMEOUT} * ${count}")
      addEntry("${suite}" "${suite}.*" ${limit})
    endif()
  endmacro()
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ([^ ]+)")
      math(EXPR count "${count} + 1")
      list(APPEND tests "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ #]+)\\.")
      flushSuite()
      set(suite "${CMAKE_MATCH_1}")
      set(count 0)
      set(tests "")
    endif()
  endforeach()
  flushSuite()
  file(WRITE "${SUITES_LIST}" "${script}")
endif()
include("${SUITES_LIST}")
