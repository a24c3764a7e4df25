# vexil_render_icon(<out-var> SIZES <px>... DIRECTORY <dir>)
#
# Build rules that render the application's SVG icon as square PNGs,
# <dir>/icon-<px>.png, one per size; <out-var> gets their paths, in the
# order of SIZES. The rules belong to the calling directory, so a target
# there must depend on the files.
include_guard(GLOBAL)

find_program(VEXIL_RSVG_CONVERT rsvg-convert REQUIRED)
set(VEXIL_ICON_SVG ${PROJECT_SOURCE_DIR}/data/io.github.vexil.Vexil.svg)

function(vexil_render_icon out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY" "SIZES")
  if(NOT arg_DIRECTORY OR NOT arg_SIZES OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vexil_render_icon(${out}) needs SIZES and a DIRECTORY, and nothing else")
  endif()
  set(pngs "")
  foreach(size IN LISTS arg_SIZES)
    set(png ${arg_DIRECTORY}/icon-${size}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${arg_DIRECTORY}
      COMMAND ${VEXIL_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${VEXIL_ICON_SVG}
      DEPENDS ${VEXIL_ICON_SVG}
      COMMENT "Rendering the ${size} px icon"
      VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  set(${out} ${pngs} PARENT_SCOPE)
endfunction()
