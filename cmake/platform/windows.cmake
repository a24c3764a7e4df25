# 64-bit Windows, cross-built with mingw-w64 (cmake/mingw-w64-x86_64.cmake).
# Debian has no Windows form of the dependencies: hidapi, GLFW and Dear
# ImGui are built from third_party/; fmt, spdlog, CLI11, nlohmann-json and
# stb come from Debian's headers (fmt, spdlog and stb_image compiled in by
# cmake/compiled_in.cmake); GoogleTest is built from Debian's sources with the cross
# compiler.
set(VEXIL_PLATFORM_FOLDER win32)
set(VEXIL_POSIX OFF)

# What the rest of the build may rely on here.
set(VEXIL_HAS_UDEV OFF)
set(VEXIL_HAS_DESKTOP_DATA OFF)
# Debian has no Windows build of Google Benchmark.
set(VEXIL_HAS_GOOGLE_BENCHMARK OFF)
# The programs' manifest, icon and version block (cmake/windows_resources.cmake).
set(VEXIL_HAS_WINDOWS_RESOURCES ON)
# Windows' counterpart of preloading: the simulated library is a hidapi.dll
# put beside the programs.
set(VEXIL_HIDSIM_AS_HIDAPI_DLL ON)
# Built programs run only through Wine; their tests are the host scripts of
# cmake/windows_program_tests.cmake.
set(VEXIL_CAN_RUN_BUILT_PROGRAMS OFF)
set(VEXIL_HAS_X11 OFF)
# The exchange lock is a named mutex, taken for any path: the lock test runs
# only its locked case.
set(VEXIL_EXCHANGE_LOCK_NEEDS_A_FILE OFF)

# Every function and object in a section of its own, and the linker keeps
# only those something reaches: the programs link the C++ run-time, fmt,
# spdlog and CLI11 statically, and each calls a small part of them. It keeps
# the ZIP, which compresses each program alone, under its 3 MiB.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(LINKER:--gc-sections)
# The test programs link with mingw-w64's own ld, as the programs do.
set(VEXIL_TEST_LINK_OPTIONS "")

# The install tree, a ZIP and an NSIS installer.
set(VEXIL_INSTALL_LAYOUT ${PROJECT_SOURCE_DIR}/cmake/install_win32.cmake)
set(VEXIL_PROGRAM_TESTS ${PROJECT_SOURCE_DIR}/cmake/windows_program_tests.cmake)

# Concerns only Windows has.
set(VEXIL_PROGRAM_PLATFORM_CONCERNS standard_handles)
set(VEXIL_CLI_PLATFORM_CONCERNS "")
set(VEXIL_CLI_PLATFORM_TEST_CONCERNS "")
set(VEXIL_CLI_BINARY_TEST_CONCERNS "")
set(VEXIL_GUI_PLATFORM_TEST_CONCERNS "")
# The tray's Windows parts: UTF-16 text, command lines, the icon handle,
# the notification-area icon and its menu.
set(VEXIL_TRAY_PLATFORM_CONCERNS wide_text command_line icon_handle notify_icon tray_menu)
# The tray's parts tested alone: the text, the command lines, starting a
# program, the Run value.
set(VEXIL_TRAY_PLATFORM_TEST_CONCERNS command_line wide_text launch autostart)

# The system libraries the platform files call: timeBeginPeriod (winmm),
# the exchange lock's security descriptor (advapi32), CommandLineToArgvW and the known folders (shell32), COM (ole32, uuid).
set(VEXIL_HID_PLATFORM_LIBRARIES winmm advapi32)
set(VEXIL_PROGRAM_PLATFORM_LIBRARIES shell32)
set(VEXIL_GUI_PLATFORM_LIBRARIES shell32 ole32 uuid)

# The tray: Shell_NotifyIconW (shell32), its window and menu (user32), the
# icon's bitmaps (gdi32), the Run value (advapi32).
add_library(vexil_tray_platform INTERFACE)
target_link_libraries(vexil_tray_platform INTERFACE shell32 user32 gdi32 advapi32)
# windows.h without the COM headers, whose `interface` macro breaks the
# library's header: the tray's files and tests (also in one unity batch)
# may then include the two in any order.
target_compile_definitions(vexil_tray_platform INTERFACE WIN32_LEAN_AND_MEAN)
add_library(vexil::tray_platform ALIAS vexil_tray_platform)

find_package(Threads REQUIRED)

# A folder of links to just those header folders. /usr/include itself must
# never be on the cross build's path: glibc's headers would shadow
# mingw-w64's.
set(VEXIL_HOST_HEADERS ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${VEXIL_HOST_HEADERS})
foreach(name IN ITEMS fmt spdlog CLI nlohmann stb hidapi GLFW)
  if(NOT IS_DIRECTORY /usr/include/${name})
    message(FATAL_ERROR "/usr/include/${name} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${name} ${VEXIL_HOST_HEADERS}/${name} SYMBOLIC)
endforeach()

# fmt, spdlog and stb_image compiled in, from those links.
set(VEXIL_COMPILED_IN_INCLUDE_DIR ${VEXIL_HOST_HEADERS})
include(${PROJECT_SOURCE_DIR}/cmake/compiled_in.cmake)

add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${VEXIL_HOST_HEADERS})

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${VEXIL_HOST_HEADERS})
set(nlohmann_json_FOUND TRUE)

if(BUILD_TESTING AND NOT VEXIL_FUZZ)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# hidapi (as hidapi.dll), GLFW and Dear ImGui.
add_subdirectory(${PROJECT_SOURCE_DIR}/third_party ${PROJECT_BINARY_DIR}/third_party)

# hidapi's header, Debian's as on Linux, without its library: each
# executable picks the real hidapi.dll or the simulated one at link time.
add_library(hidapi_headers INTERFACE)
target_include_directories(hidapi_headers SYSTEM INTERFACE ${VEXIL_HOST_HEADERS}/hidapi)

# The real hidapi for the programs. Its import library must follow
# vexil_hid, the static library that calls it, on the link line: GNU ld
# takes from an archive only the symbols already wanted. Listing vexil_hid
# here puts it there whatever the program lists before this target.
add_library(vexil_hidapi INTERFACE)
target_link_libraries(vexil_hidapi INTERFACE vexil_hid hidapi)
add_library(vexil::hidapi ALIAS vexil_hidapi)

add_library(vexil_window_toolkit INTERFACE)
target_link_libraries(vexil_window_toolkit INTERFACE imgui glfw opengl32)
add_library(vexil::window_toolkit ALIAS vexil_window_toolkit)

# The programs' resources, with the icon rendered for Explorer.
include(${PROJECT_SOURCE_DIR}/cmake/windows_resources.cmake)
