# Fails when two targets of a Makefile build tree carry the rule of the same
# custom command: make -j may then run the step twice at once, one run
# rewriting its files while a step of the other target reads them. A target
# that needs a file another target makes must depend on that target.
#
#   cmake -DBINARY_DIR=<build tree> -P one_rule_per_step.cmake
file(GLOB_RECURSE makefiles "${BINARY_DIR}/*/build.make")
set(seen_rules)
set(duplicates)
foreach(makefile IN LISTS makefiles)
  file(STRINGS "${makefile}" lines REGEX "^[^ \t#.%][^:]*: |cmake_echo_color")
  set(rule "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ \t#.%][^:]*): ")
      set(rule "${CMAKE_MATCH_1}")
    elseif(NOT rule STREQUAL "" AND line MATCHES "cmake_echo_color")
      # The recipe of a custom command's first output.
      string(MAKE_C_IDENTIFIER "${rule}" key)
      if(DEFINED owner_${key} AND NOT owner_${key} STREQUAL makefile)
        list(APPEND duplicates "${rule}: ${owner_${key}} and ${makefile}")
      else()
        set(owner_${key} "${makefile}")
      endif()
      set(rule "")
    endif()
  endforeach()
endforeach()
list(LENGTH makefiles count)
if(count EQUAL 0)
  message(FATAL_ERROR "no build.make under ${BINARY_DIR}")
endif()
if(duplicates)
  list(JOIN duplicates "\n  " text)
  message(FATAL_ERROR "steps whose rule two targets carry:\n  ${text}")
endif()
message(STATUS "${count} makefiles, every step's rule in one target")
