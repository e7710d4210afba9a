# What the package checks share.

function(fail)
  string(JOIN "" message ${ARGN})
  message(FATAL_ERROR "${message}")
endfunction()

# run(<what> <command...>): runs the command, fails with its output when it does not succeed;
# run_output holds what it printed.
function(run WHAT)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    fail("${WHAT} failed (${result}):\n" "${output}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

# run_example(<what> <program> [<expected output>]): the program must succeed and print what
# is expected; by default the colour the example's driver picked.
function(run_example WHAT PROGRAM)
  set(expected "Choose a colour: &HFF0000\n")
  if(ARGC GREATER 2)
    set(expected "${ARGV2}")
  endif()
  execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT output STREQUAL expected)
    fail("${WHAT} ended with ${result}, printing:\n" "${output}" "${errors}")
  endif()
endfunction()
