# Writes the AppStream metainfo from its template, filling in the version,
# the release date, the installed programs and one <modalias> per catalogue
# model as printed by MODALIAS_TOOL.
# cmake -DTEMPLATE=... -DOUTPUT=... -DMODALIAS_TOOL=... -DPROJECT_VERSION=...
#       -DVEXIL_RELEASE_DATE=... -DBINARIES="a;b" -P metainfo.cmake

execute_process(
  COMMAND "${MODALIAS_TOOL}"
  OUTPUT_VARIABLE VEXIL_MODALIASES
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
if(VEXIL_MODALIASES STREQUAL "")
  message(FATAL_ERROR "${MODALIAS_TOOL} printed no modalias")
endif()

set(VEXIL_BINARIES "")
foreach(binary IN LISTS BINARIES)
  string(APPEND VEXIL_BINARIES "    <binary>${binary}</binary>\n")
endforeach()
string(STRIP "${VEXIL_BINARIES}" VEXIL_BINARIES)
set(VEXIL_BINARIES "    ${VEXIL_BINARIES}")

configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
# configure_file keeps an unchanged output's time stamp; the build needs it
# newer than the inputs, or it runs this again on every build.
file(TOUCH "${OUTPUT}")
