# The program check of the structure (tools/checkStructure.py program) on a program and every static
# library of this build that it links, however deep: a library the check is not given is a library
# whose calls it cannot refuse, so the list is read from the links themselves rather than written out.

# zembra_linked_libraries(<var> <target>): the static libraries of this build that <target> links,
# directly or through the libraries it links, in the order first met.
function(zembra_linked_libraries var target)
  set(found "")
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND found ${current})
    endif()
    set(links "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      if(property STREQUAL "LINK_LIBRARIES" AND type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      get_target_property(value ${current} ${property})
      if(value)
        list(APPEND links ${value})
      endif()
    endforeach()
    foreach(link ${links})
      # A link group, a link feature or a link-only entry names its libraries inside.
      if(link MATCHES "^\\$<LINK_(GROUP|LIBRARY):[^,>]+,(.*)>$")
        string(REPLACE "," ";" link "${CMAKE_MATCH_2}")
      elseif(link MATCHES "^\\$<LINK_ONLY:(.*)>$")
        set(link "${CMAKE_MATCH_1}")
      endif()
      list(APPEND pending ${link})
    endforeach()
  endwhile()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# zembra_structure_check(<test> <program>): the CTest test <test> runs the program check on <program>
# and the static libraries it links.
function(zembra_structure_check name program)
  zembra_linked_libraries(libraries ${program})
  list(TRANSFORM libraries REPLACE "(.+)" "$<TARGET_FILE:\\1>")
  # Through pacedEntry (tests/runner) where the build has it, as every entry of the tests; the small
  # trees of the check's own probes have none.
  set(runner "")
  if(TARGET pacedEntry)
    set(runner pacedEntry 300)
  endif()
  add_test(NAME ${name}
           COMMAND ${runner} ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/checkStructure.py
                   program $<TARGET_FILE:${program}> ${libraries})
  set_tests_properties(${name} PROPERTIES COST 30)
endfunction()
