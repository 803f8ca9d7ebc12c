# Runs bison as the build does on the C expression grammar, then on a copy
# with an ambiguous rule added: the first must pass and the second fail.
#   cmake -DBISON=... -DFLAGS=... -DGRAMMAR=... -DWORK=... -P grammar_conflict.cmake
file(MAKE_DIRECTORY "${WORK}")
file(READ "${GRAMMAR}" text)
execute_process(COMMAND ${BISON} ${FLAGS} -o "${WORK}/as_built.cpp" "${GRAMMAR}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the grammar as built fails: ${err}")
endif()
set(rule "expression\n    : assignment_expression\n")
string(FIND "${text}" "${rule}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the expression rule was not found in the grammar")
endif()
string(REPLACE "${rule}" "${rule}    | expression '+' expression\n" ambiguous "${text}")
file(WRITE "${WORK}/ambiguous.y" "${ambiguous}")
execute_process(COMMAND ${BISON} ${FLAGS} -o "${WORK}/ambiguous.cpp" "${WORK}/ambiguous.y"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a grammar with a conflict was accepted")
endif()
message(STATUS "a conflict fails: ${err}")
