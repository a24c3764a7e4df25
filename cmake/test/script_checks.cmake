# What the CMake script tests share: failures counted in `failures`, and
# the check of a script that must stop with a given error.
set(failures 0)
macro(fail text)
  message(SEND_ERROR "${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

# expect_script_error(<label> <expected regex> <cmake arguments>...): runs
# cmake with the arguments (ending in -P <script>), which must fail with an
# error matching the regex. CMake wraps an error over indented lines, so
# white space is folded to one space before matching.
function(expect_script_error label expected)
  execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE error)
  string(REGEX REPLACE "[ \n]+" " " error "${error}")
  if(status EQUAL 0)
    fail("${label}: accepted")
  elseif(NOT error MATCHES "${expected}")
    fail("${label}: the error does not say '${expected}': ${error}")
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()
