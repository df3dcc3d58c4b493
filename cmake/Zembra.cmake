# Build helpers shared by every folder of the tree.

set(ZEMBRA_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/ZembraSource)
set(KORV_ROOT ${ZEMBRA_SOURCE_ROOT}/KorvLib)

# Warnings for our own code; third-party headers come in as system includes.
add_library(zembra_warnings INTERFACE)
target_compile_options(zembra_warnings INTERFACE -Wall -Wextra)

# zembra_batch_library(<target>): in the builds with tests a library's files compile sixteen at a
# time. Half to four fifths of a file's compile time there went to parsing the standard library's and
# our faces' headers once more, and their inline functions were instrumented once per file: batched,
# the engine's libraries build in half the processor time. A batch is one translation unit, so two
# files of one library never give one file-level name (unnamed namespace, static) to two things. In a
# batch a file also sees what the files before it included: so that a file that misses an include
# fails here as in the Release build, each file is also parsed on its own (zembra_parse_each_file).
function(zembra_batch_library target)
  if(ZEMBRA_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${ZEMBRA_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 16)
    if(ZEMBRA_UNITY_TESTS)
      # At the end of the calling folder, when the library's files, options and links are all known
      # (a deferred call reads its arguments' variables when it runs: the name goes in as written).
      cmake_language(EVAL CODE "cmake_language(DEFER CALL zembra_parse_each_file [[${target}]])")
    endif()
  endif()
endfunction()

# zembra_parse_each_file(<target>): the object library <target>_eachFile parses each source of the
# tree that <target> compiles on its own, with the target's own include folders, definitions,
# options and libraries, as the Release build compiles it; a parse writes no code (-fsyntax-only,
# cmake/parseOnly.sh): it takes a little over half the processor time of the file's sanitized
# compile. Its dependency records name each file, which the structure check (tools/checkStructure.py)
# reads beside the batches'.
function(zembra_parse_each_file target)
  get_target_property(sources ${target} SOURCES)
  set(own "")
  set(headers "")
  foreach(source ${sources})
    get_filename_component(source ${source} ABSOLUTE)
    string(FIND "${source}" "${CMAKE_BINARY_DIR}/" generated)
    if(source MATCHES "\\.(cpp|c)$" AND NOT generated EQUAL 0)
      list(APPEND own ${source})
    elseif(generated EQUAL 0 AND NOT source MATCHES "\\.(cpp|c)$")
      list(APPEND headers ${source}) # generated headers: made before the files that include them
    endif()
  endforeach()
  if(NOT own)
    return()
  endif()
  add_library(${target}_eachFile OBJECT ${own} ${headers})
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_LIBRARIES)
    get_target_property(value ${target} ${property})
    if(value)
      set_property(TARGET ${target}_eachFile PROPERTY ${property} "${value}")
    else()
      set_property(TARGET ${target}_eachFile PROPERTY ${property} "")
    endif()
  endforeach()
  set(parseOnly sh ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/parseOnly.sh)
  set_target_properties(${target}_eachFile PROPERTIES CXX_COMPILER_LAUNCHER "${parseOnly}"
                        C_COMPILER_LAUNCHER "${parseOnly}")
endfunction()

# korv_module(<folder> [libraries...]): the static library Korv_<folder> made of every .cpp below
# the calling folder. Its headers are included as "<folder>/<file>.h".
function(korv_module folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources) # a module whose first source has not come yet
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    file(CONFIGURE OUTPUT ${sources} CONTENT "") # written once: a new run of CMake compiles nothing again
  endif()
  add_library(Korv_${folder} STATIC ${sources})
  target_include_directories(Korv_${folder} PUBLIC ${KORV_ROOT} ${ZEMBRA_SOURCE_ROOT})
  target_link_libraries(Korv_${folder} PUBLIC zembra_warnings Threads::Threads ${ARGN})
  zembra_batch_library(Korv_${folder})
  set_property(GLOBAL APPEND PROPERTY KORV_MODULES Korv_${folder})
endfunction()

# zembra_embed(<target> <namespace> <files...>): compiles the files into <target> as constant byte
# arrays. The generated header "<namespace>Embedded.h" declares `<namespace>::embeddedFiles`, the
# table of {name, bytes, size} rows in the order given, and `<namespace>::embeddedFileCount`.
function(zembra_embed target namespace)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/embedded_${target})
  set(out ${dir}/${namespace}Embedded.cpp)
  add_custom_command(
    OUTPUT ${out} ${dir}/${namespace}Embedded.h
    COMMAND ${CMAKE_COMMAND} -DOUTPUT_DIR=${dir} -DNAMESPACE=${namespace} "-DFILES=${ARGN}"
            -P ${CMAKE_SOURCE_DIR}/cmake/embedFiles.cmake
    DEPENDS ${ARGN} ${CMAKE_SOURCE_DIR}/cmake/embedFiles.cmake
    COMMENT "Embedding ${namespace} files into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out} ${dir}/${namespace}Embedded.h)
  target_include_directories(${target} PRIVATE ${dir})
endfunction()

# The tests' temporary files go to a folder of the build (TMPDIR) that a first test empties and a last
# one checks: a test that leaves a zembra-* entry behind fails the run. zembra_test's programs get it
# suite by suite; zembra_test_temporary_folder(), at the end of a folder's file, gives it to the
# folder's other tests.
set(ZEMBRA_TEST_TEMPORARY ${CMAKE_BINARY_DIR}/testTemporary)
# The exit code of a test program whose tests passed but for some that could not run here
# (tests/support/testMain.cpp): CTest counts its test as skipped, not passed.
set(ZEMBRA_TEST_SKIPPED_CODE 77)
function(zembra_test_temporary_folder)
  get_directory_property(tests TESTS)
  list(REMOVE_ITEM tests temporaryFolder.fresh temporaryFolder.leftBehind)
  if(tests)
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT TMPDIR=${ZEMBRA_TEST_TEMPORARY})
    set_property(TEST ${tests} APPEND PROPERTY FIXTURES_REQUIRED testTemporary)
  endif()
endfunction()

# zembra_test(<name> <libraries...> [LABELS <labels...>] [SOURCES <files...>]): one GoogleTest
# program, registered with CTest suite by suite (a suite's tests run in one start of the program),
# made of the SOURCES given or else of every .cpp in the calling folder that an earlier program of the
# folder did not take (so a folder keeps mirroring the source while some of its tests form a program
# of their own). Tests run in a scratch folder and with no display. LABELS tag every test of the
# program (`tsan`: also run by `make tsan`); TIMEOUT (seconds, default 300) is each test's limit on an
# idle machine (a suite gets it once per test), which grows at the machine's pace as the run goes:
# CTest runs each entry through pacedEntry (tests/runner), which holds it to that limit, and sets no
# limit of its own. COST (default 0) orders a first run: CTest starts the costlier tests
# first, so that the long ones do not run alone at the end (later runs order by the times CTest
# measured). EACH_TEST names suites whose tests are registered one by one (long plays that CTest can
# then run side by side). A test that could not run makes its CTest test skipped (the program's main,
# tests/support/testMain.cpp, ends with ZEMBRA_TEST_SKIPPED_CODE), or failed under CI=true.
function(zembra_test name)
  cmake_parse_arguments(ZT "" "TIMEOUT;COST" "LABELS;SOURCES;EACH_TEST" ${ARGN})
  if(NOT ZT_TIMEOUT)
    set(ZT_TIMEOUT 300)
  endif()
  if(NOT ZT_COST)
    set(ZT_COST 0)
  endif()
  get_directory_property(taken ZEMBRA_TAKEN_TEST_SOURCES)
  if(ZT_SOURCES)
    list(TRANSFORM ZT_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
    set_property(DIRECTORY APPEND PROPERTY ZEMBRA_TAKEN_TEST_SOURCES ${sources})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(taken)
      list(REMOVE_ITEM sources ${taken})
    endif()
  endif()
  add_executable(test_${name} ${sources})
  add_dependencies(test_${name} pacedEntry) # which CTest runs it through
  target_link_libraries(test_${name} PRIVATE zembra_test_support zembra_warnings ${ZT_UNPARSED_ARGUMENTS}
                        GTest::gmock) # the main: tests/support/testMain.cpp
  # Test code needs no optimisation, and GoogleTest's templates compile several times faster without.
  target_compile_options(test_${name} PRIVATE -O0)
  target_precompile_headers(test_${name} REUSE_FROM zembra_test_support)
  # Each test file repeated the same work (the precompiled header's load, GoogleTest's templates and
  # inline functions compiled again with the sanitizers): compiled a few files at a time, a program
  # builds in about half the time. Sanitizer reports still name each file and line.
  set_target_properties(test_${name} PROPERTIES UNITY_BUILD ${ZEMBRA_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 8)
  if(ZEMBRA_UNITY_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A test file included by the batch's file looks like a header to GCC, which then warns of every
    # fixture kept in an unnamed namespace; that is where the fixtures belong.
    target_compile_options(test_${name} PRIVATE -Wno-subobject-linkage)
  endif()
  # One CTest test per suite (cmake/testSuites.cmake), listed when CTest runs after a build.
  set(include ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites_include.cmake)
  file(GENERATE OUTPUT ${include} CONTENT
"set(SUITES_PROGRAM [==[$<TARGET_FILE:test_${name}>]==])
set(SUITES_RUNNER [==[$<TARGET_FILE:pacedEntry>]==])
set(SUITES_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites.cmake]==])
set(SUITES_FOLDER [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(SUITES_TIMEOUT ${ZT_TIMEOUT})
set(SUITES_COST ${ZT_COST})
set(SUITES_LABELS [==[${ZT_LABELS}]==])
set(SUITES_EACH_TEST [==[${ZT_EACH_TEST}]==])
set(SUITES_ENVIRONMENT [==[SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ZEMBRA_SOURCE_DIR=${CMAKE_SOURCE_DIR};TMPDIR=${ZEMBRA_TEST_TEMPORARY}]==])
set(SUITES_FIXTURES testTemporary)
set(SUITES_SKIPPED_CODE ${ZEMBRA_TEST_SKIPPED_CODE})
set(SUITES_SETTINGS [==[${include}]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/testSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
