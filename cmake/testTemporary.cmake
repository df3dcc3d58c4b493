# Run by CTest (cmake -P): MODE=fresh empties FOLDER, the tests' temporary folder, before the first
# test; MODE=check, after the last one, fails when a test left a zembra-* entry in it (they are kept
# there for a look until the next run). BUILD is the build's folder, whose tests/, fuzz/ and bench/
# hold the tests' working folders: what a test makes there by a relative path (a folder the program
# makes in its current one) lies outside the temporary folder, so the check also fails for an entry of
# those folders that was not there before the first test (the build itself ran before it).
set(snapshot "${FOLDER}/buildFolders.txt")
macro(listBuildFolders into)
  file(GLOB ${into} RELATIVE "${BUILD}" LIST_DIRECTORIES true "${BUILD}/tests/*" "${BUILD}/tests/*/*"
       "${BUILD}/tests/*/*/*" "${BUILD}/tests/*/*/*/*" "${BUILD}/fuzz/*" "${BUILD}/bench/*")
endmacro()

if(MODE STREQUAL "fresh")
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
  listBuildFolders(seen)
  list(JOIN seen "\n" lines)
  file(WRITE "${snapshot}" "${lines}\n")
  return()
endif()
file(GLOB left RELATIVE "${FOLDER}" LIST_DIRECTORIES true "${FOLDER}/zembra-*")
set(failures "")
if(left)
  list(JOIN left " " names)
  string(APPEND failures "[TEST] The tests left in their temporary folder ${FOLDER}: ${names}\n")
endif()
if(EXISTS "${snapshot}")
  file(STRINGS "${snapshot}" seen)
  listBuildFolders(now)
  if(seen)
    list(REMOVE_ITEM now ${seen})
  endif()
  if(now)
    list(JOIN now " " names)
    string(APPEND failures "[TEST] The tests left in the build's folder ${BUILD}, where they run: ${names}\n")
  endif()
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
