# The licence notices a package carries, from data/notices.txt (its header
# describes the columns).
set(VEXIL_NOTICES_FILE ${CMAKE_CURRENT_LIST_DIR}/../data/notices.txt)
cmake_path(NORMAL_PATH VEXIL_NOTICES_FILE)

# vexil_notices(<out> <package>)
#
# Sets <out> to the notices <package> (deb, tarball, windows) carries, one
# element "name|text|files" each, in the list's order, with text an absolute
# path. A text that is missing stops the configure.
function(vexil_notices out package)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VEXIL_NOTICES_FILE})
  file(STRINGS ${VEXIL_NOTICES_FILE} lines REGEX "^[^#]")
  cmake_path(GET VEXIL_NOTICES_FILE PARENT_PATH data_dir)
  cmake_path(GET data_dir PARENT_PATH repository)
  set(rows "")
  foreach(line IN LISTS lines)
    string(REPLACE "|" ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 4)
      message(FATAL_ERROR "${VEXIL_NOTICES_FILE}: '${line}' does not have 4 fields")
    endif()
    list(GET fields 0 name)
    list(GET fields 1 text)
    list(GET fields 2 packages)
    list(GET fields 3 files)
    string(REPLACE " " ";" packages "${packages}")
    if(NOT package IN_LIST packages)
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH text BASE_DIRECTORY ${repository})
    if(NOT EXISTS ${text})
      message(FATAL_ERROR "${text} is missing: run scripts/setup")
    endif()
    list(APPEND rows "${name}|${text}|${files}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()
