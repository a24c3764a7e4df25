# vexil_platform_sources(<out-var> <dir> CONCERNS <concern>... [TESTS])
#
# The files that hold each concern's code on the platform being built,
# relative to the calling CMakeLists: <dir>/<folder>/<concern>.cpp, or
# <concern>_test.cpp with TESTS. The platform's own folder (linux, win32)
# comes first, then posix/ on a POSIX system, so code that any POSIX system
# runs is written once. A concern without a file is a configure error that
# names it, rather than a link error later.
function(vexil_platform_sources out dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "TESTS" "" "CONCERNS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vexil_platform_sources: unexpected arguments '${arg_UNPARSED_ARGUMENTS}'")
  endif()
  set(folders ${VEXIL_PLATFORM_FOLDER})
  if(VEXIL_POSIX)
    list(APPEND folders posix)
  endif()
  set(suffix "")
  if(arg_TESTS)
    set(suffix _test)
  endif()

  set(sources "")
  foreach(concern IN LISTS arg_CONCERNS)
    set(found "")
    foreach(folder IN LISTS folders)
      set(file ${dir}/${folder}/${concern}${suffix}.cpp)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
        set(found ${file})
        break()
      endif()
    endforeach()
    if(NOT found)
      cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE here)
      cmake_path(RELATIVE_PATH here BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      list(TRANSFORM folders PREPEND "${here}/" OUTPUT_VARIABLE looked)
      list(JOIN looked "/ or " looked)
      message(FATAL_ERROR "The concern '${concern}' has no file for the platform '${VEXIL_PLATFORM_NAME}': "
                          "no ${concern}${suffix}.cpp in ${looked}/")
    endif()
    list(APPEND sources ${found})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
