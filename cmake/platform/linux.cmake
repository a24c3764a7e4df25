# Linux, with Debian's packages: every dependency is a system library found
# through its CMake package, pkg-config or its file.
set(VEXIL_PLATFORM_FOLDER linux)
set(VEXIL_POSIX ON)

# What the rest of the build may rely on here.
set(VEXIL_HAS_UDEV ON)
# The desktop entry, AppStream metainfo, man pages and udev rule in data/.
set(VEXIL_HAS_DESKTOP_DATA ON)
set(VEXIL_HAS_GOOGLE_BENCHMARK ON)
set(VEXIL_HAS_WINDOWS_RESOURCES OFF)
# The exchange lock is flock on the device node: a path that is no file has
# none, which the lock test uses to show exchanges interleaving without it.
set(VEXIL_EXCHANGE_LOCK_NEEDS_A_FILE ON)
# The simulated library is preloaded into the real programs (LD_PRELOAD);
# it keeps its own file name.
set(VEXIL_HIDSIM_AS_HIDAPI_DLL OFF)
if(CMAKE_CROSSCOMPILING)
  set(VEXIL_CAN_RUN_BUILT_PROGRAMS OFF)
else()
  set(VEXIL_CAN_RUN_BUILT_PROGRAMS ON)
endif()

# The install tree and the Debian package.
set(VEXIL_INSTALL_LAYOUT ${PROJECT_SOURCE_DIR}/cmake/install.cmake ${PROJECT_SOURCE_DIR}/cmake/package.cmake)
# The programs' own tests sit beside them in their folders.
set(VEXIL_PROGRAM_TESTS "")

# Concerns only Linux has: udev and the font lookup through fontconfig.
set(VEXIL_PROGRAM_PLATFORM_CONCERNS "")
set(VEXIL_CLI_PLATFORM_CONCERNS udev_rule run_program udev_install)
set(VEXIL_CLI_PLATFORM_TEST_CONCERNS udev_rule udev_install list_shadow)
set(VEXIL_CLI_BINARY_TEST_CONCERNS udev_command)
set(VEXIL_GUI_PLATFORM_TEST_CONCERNS fonts)
# The tray's StatusNotifierItem, its menu and notifications on the session
# bus (the tray host runs them on sd-event).
set(VEXIL_TRAY_PLATFORM_CONCERNS bus status_notifier_item dbus_menu notifications)
# The tray's parts tested alone: starting a program, the autostart entry,
# the item's icon bytes.
set(VEXIL_TRAY_PLATFORM_TEST_CONCERNS launch autostart status_notifier_item)

# GNU gold links the test programs, with their debug information, in about
# two thirds of the time ld.bfd takes; binutils ships both.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=gold VEXIL_HAS_GOLD)
  if(VEXIL_HAS_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()
# LLVM's lld links them in two thirds of gold's time and under half of
# ld.bfd's (Debian 13's binutils no longer ship gold); scripts/setup installs
# it. Only the test programs, the build's largest links (about 140 MB with
# the sanitizers), use it: the shipped programs stay as they are linked.
set(VEXIL_TEST_LINK_OPTIONS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  check_linker_flag(CXX -fuse-ld=lld VEXIL_HAS_LLD)
  if(VEXIL_HAS_LLD)
    set(VEXIL_TEST_LINK_OPTIONS -fuse-ld=lld)
  endif()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)
# fmt, spdlog and stb_image compiled in from Debian's headers.
set(VEXIL_COMPILED_IN_INCLUDE_DIR /usr/include)
include(${PROJECT_SOURCE_DIR}/cmake/compiled_in.cmake)

# hidapi's header without its library: each executable picks the real
# hidapi-hidraw or the simulated one at link time.
add_library(hidapi_headers INTERFACE)
target_include_directories(hidapi_headers SYSTEM INTERFACE ${HIDAPI_INCLUDE_DIRS})
add_library(vexil_hidapi INTERFACE)
target_link_libraries(vexil_hidapi INTERFACE PkgConfig::HIDAPI)
add_library(vexil::hidapi ALIAS vexil_hidapi)

set(VEXIL_HID_PLATFORM_LIBRARIES "")
set(VEXIL_PROGRAM_PLATFORM_LIBRARIES "")

# The models-file loader, in every build (the fuzz build fuzzes it).
find_package(nlohmann_json REQUIRED)

# The programs and their window; the fuzz build has neither.
if(NOT VEXIL_FUZZ)
  find_package(CLI11 REQUIRED)

  # Debian builds Dear ImGui, with its GLFW and OpenGL 3 backends, as a
  # static library against its separately packaged stb; the stb parts it
  # calls are compiled in as well.
  find_library(IMGUI_LIBRARY imgui REQUIRED)
  find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
  add_library(vexil_imgui_stb STATIC ${PROJECT_SOURCE_DIR}/third_party/stb_truetype_rect_pack.c)
  target_include_directories(vexil_imgui_stb SYSTEM PRIVATE ${VEXIL_COMPILED_IN_INCLUDE_DIR}/stb)
  add_library(imgui STATIC IMPORTED)
  set_target_properties(imgui PROPERTIES IMPORTED_LOCATION ${IMGUI_LIBRARY})
  target_include_directories(imgui SYSTEM INTERFACE ${IMGUI_INCLUDE_DIR})
  target_link_libraries(imgui INTERFACE vexil_imgui_stb)

  pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)
  find_package(OpenGL REQUIRED)
  add_library(vexil_window_toolkit INTERFACE)
  target_link_libraries(vexil_window_toolkit INTERFACE imgui PkgConfig::GLFW OpenGL::GL ${CMAKE_DL_LIBS})
  add_library(vexil::window_toolkit ALIAS vexil_window_toolkit)

  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  set(VEXIL_GUI_PLATFORM_LIBRARIES PkgConfig::FONTCONFIG)

  # The tray talks to the desktop through sd-bus, part of libsystemd0,
  # which every Debian and Ubuntu system has (apt depends on it).
  pkg_check_modules(LIBSYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
  add_library(vexil_tray_platform INTERFACE)
  target_link_libraries(vexil_tray_platform INTERFACE PkgConfig::LIBSYSTEMD)
  add_library(vexil::tray_platform ALIAS vexil_tray_platform)
endif()

if(BUILD_TESTING AND NOT VEXIL_FUZZ)
  find_package(GTest REQUIRED)
  # The end-to-end tests close the window through the X server (Xvfb) with
  # a host tool on Xlib, which scripts/lib/common.sh builds.
  find_package(X11 REQUIRED)
  set(VEXIL_HAS_X11 ON)
  # The tray's end-to-end test: a private session bus (dbus-run-session)
  # with python3-dbusmock's mocks, which Debian installs for its own python3.
  find_program(VEXIL_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  find_program(VEXIL_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  set(VEXIL_HAS_SESSION_BUS ON)
  if(VEXIL_BENCH)
    find_package(benchmark REQUIRED)
  endif()
else()
  set(VEXIL_HAS_X11 OFF)
  set(VEXIL_HAS_SESSION_BUS OFF)
endif()
