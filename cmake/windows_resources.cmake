# The Windows programs' resources: an application manifest, the icon and a
# version block, compiled into each program with the resource compiler.
#
#   vexil_add_windows_resources(<target> DESCRIPTION <text> [GUI])
#
# GUI makes the target a GUI-subsystem program, which opens no console.
# The icon is rendered from the application's SVG once, at build time.
# Included by cmake/platform/windows.cmake.

enable_language(RC)

include(${CMAKE_CURRENT_LIST_DIR}/icon.cmake)
# ImageMagick: its convert packs the PNGs into one .ico.
find_program(VEXIL_IMAGEMAGICK_CONVERT convert REQUIRED)

set(VEXIL_WINDOWS_DATA ${PROJECT_SOURCE_DIR}/data/windows)
set(VEXIL_WINDOWS_RESOURCES ${PROJECT_BINARY_DIR}/windows-resources)
set(VEXIL_WINDOWS_ICON ${VEXIL_WINDOWS_RESOURCES}/vexil.ico)

# Explorer, the taskbar and Alt+Tab ask for these sizes.
vexil_render_icon(vexil_icon_pngs SIZES 16 20 24 32 40 48 64 96 128 256 DIRECTORY ${VEXIL_WINDOWS_RESOURCES})
add_custom_command(OUTPUT ${VEXIL_WINDOWS_ICON}
  COMMAND ${VEXIL_IMAGEMAGICK_CONVERT} ${vexil_icon_pngs} ${VEXIL_WINDOWS_ICON}
  DEPENDS ${vexil_icon_pngs}
  COMMENT "Packing the Windows icon"
  VERBATIM)
add_custom_target(vexil_windows_icon DEPENDS ${VEXIL_WINDOWS_ICON})

function(vexil_add_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GUI" "DESCRIPTION" "")
  if(NOT arg_DESCRIPTION)
    message(FATAL_ERROR "vexil_add_windows_resources(${target}) needs a DESCRIPTION")
  endif()

  # The values the templates take.
  set(VEXIL_RC_NAME ${target})
  set(VEXIL_RC_FILE_NAME ${target}.exe)
  set(VEXIL_RC_DESCRIPTION ${arg_DESCRIPTION})
  set(VEXIL_RC_VERSION_DOTS ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(VEXIL_RC_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  set(VEXIL_RC_MANIFEST ${VEXIL_WINDOWS_RESOURCES}/${target}.manifest)
  set(VEXIL_RC_ICON ${VEXIL_WINDOWS_ICON})

  set(rc ${VEXIL_WINDOWS_RESOURCES}/${target}.rc)
  configure_file(${VEXIL_WINDOWS_DATA}/vexil.manifest.in ${VEXIL_RC_MANIFEST} @ONLY)
  configure_file(${VEXIL_WINDOWS_DATA}/resources.rc.in ${rc} @ONLY)

  target_sources(${target} PRIVATE ${rc})
  # The resource compiler reads both files; rebuild when either changes.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${VEXIL_RC_MANIFEST};${VEXIL_WINDOWS_ICON}")
  add_dependencies(${target} vexil_windows_icon)
  if(arg_GUI)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
endfunction()
