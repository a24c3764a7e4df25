# write_if_changed(PATH CONTENT): writes CONTENT to PATH unless PATH already
# holds exactly that, so an unchanged generated file keeps its time stamp and
# nothing that depends on it is rebuilt.
function(write_if_changed path content)
  set(old_content "")
  if(EXISTS "${path}")
    file(READ "${path}" old_content)
  endif()
  if(NOT old_content STREQUAL content)
    file(WRITE "${path}" "${content}")
  endif()
endfunction()
