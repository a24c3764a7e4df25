# The one place that knows which platform Vexil is built for. It includes
# cmake/platform/<system>.cmake, named after CMAKE_SYSTEM_NAME in lower case
# (linux.cmake, windows.cmake), and fails on a system that has no such file.
#
# A platform file finds that platform's dependencies and sets:
#   VEXIL_PLATFORM_FOLDER     the source folder of its own files (linux, win32)
#   VEXIL_POSIX               ON where the posix/ folders serve too
#   capabilities              VEXIL_HAS_*, VEXIL_CAN_RUN_BUILT_PROGRAMS, ...
#   VEXIL_INSTALL_LAYOUT      the files that install and package the programs
#   VEXIL_PROGRAM_TESTS       a file of whole-program tests run once every
#                             target exists, or empty
#   VEXIL_*_PLATFORM_CONCERNS the concerns one platform alone has, per target
#   VEXIL_*_PLATFORM_LIBRARIES the system libraries each library's platform
#                             files call
#   VEXIL_TEST_LINK_OPTIONS   link options of the test programs (a faster
#                             linker), or empty
# and defines the targets the rest of the build links: hidapi_headers,
# vexil::hidapi (the real hidapi for the programs), vexil::window_toolkit
# (Dear ImGui, GLFW and OpenGL for the window), imgui, vexil::stb_image, and
# the test and benchmark libraries (GTest::, benchmark::).
string(TOLOWER "${CMAKE_SYSTEM_NAME}" vexil_system)
set(vexil_platform_file ${CMAKE_CURRENT_LIST_DIR}/platform/${vexil_system}.cmake)
if(NOT EXISTS ${vexil_platform_file})
  message(FATAL_ERROR "Vexil does not know the platform '${CMAKE_SYSTEM_NAME}' (no cmake/platform/${vexil_system}.cmake)")
endif()
# The name the configure messages give it.
set(VEXIL_PLATFORM_NAME "${CMAKE_SYSTEM_NAME}")
# The source-picking helper first: a platform file may use it.
include(${CMAKE_CURRENT_LIST_DIR}/platform_sources.cmake)
include(${vexil_platform_file})
message(STATUS "Vexil platform: ${VEXIL_PLATFORM_NAME} (sources in ${VEXIL_PLATFORM_FOLDER}/)")
