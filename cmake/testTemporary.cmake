# Run by CTest (cmake -P): MODE=fresh empties FOLDER, the tests' temporary folder, before the first
# test; MODE=check, after the last one, fails when a test left a zembra-* entry in it (they are kept
# there for a look until the next run).
if(MODE STREQUAL "fresh")
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
  return()
endif()
file(GLOB left RELATIVE "${FOLDER}" LIST_DIRECTORIES true "${FOLDER}/zembra-*")
if(left)
  list(JOIN left " " names)
  message(FATAL_ERROR "[TEST] The tests left in their temporary folder ${FOLDER}: ${names}")
endif()
