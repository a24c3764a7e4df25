# Installs Vexil for Windows and packs it two ways: a portable ZIP and a
# 64-bit NSIS installer (cpack -G ZIP, cpack -G NSIS; scripts/package-windows).
# Both hold the same tree:
#   bin/      vexil-gui.exe, vexil.exe, vexil-tray.exe and the real hidapi.dll
#   LICENSE.txt  README.md
#   licenses/ the notices of everything linked into the programs
# The programs sit in bin/ because the installer's optional PATH entry is
# <install folder>\bin.
if(VEXIL_FUZZ)
  return()
endif()

add_subdirectory(data)

install(TARGETS vexil-gui vexil vexil-tray RUNTIME DESTINATION bin)
# Only the DLL: its import library is of no use to a user. A stripped
# install (the packages') strips it as CPack strips the programs.
install(FILES $<TARGET_FILE:hidapi> DESTINATION bin)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:hidapi>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)

# The licence notices, one file each: the vendored sources' own files, and
# Debian's copyright files for the header-only libraries and the MinGW-w64
# and GCC run-times that -static puts into the programs.
set(vexil_notices
  "hidapi.txt|${PROJECT_SOURCE_DIR}/third_party/hidapi/LICENSE.txt"
  "hidapi-bsd.txt|${PROJECT_SOURCE_DIR}/third_party/hidapi/LICENSE-bsd.txt"
  "glfw.txt|${PROJECT_SOURCE_DIR}/third_party/glfw/LICENSE.md"
  "dear-imgui.txt|${PROJECT_SOURCE_DIR}/third_party/imgui/LICENSE.txt"
  "fmt.txt|/usr/share/doc/libfmt-dev/copyright"
  "spdlog.txt|/usr/share/doc/libspdlog-dev/copyright"
  "cli11.txt|/usr/share/doc/libcli11-dev/copyright"
  "nlohmann-json.txt|/usr/share/doc/nlohmann-json3-dev/copyright"
  "stb.txt|/usr/share/doc/libstb-dev/copyright"
  "mingw-w64-runtime.txt|/usr/share/doc/mingw-w64-x86-64-dev/copyright"
  "gcc-runtime.txt|/usr/share/doc/gcc-mingw-w64-base/copyright")
foreach(row IN LISTS vexil_notices)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: run scripts/setup")
  endif()
  install(FILES ${file} DESTINATION licenses RENAME ${name})
endforeach()

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME vexil)
set(CPACK_PACKAGE_VENDOR "The Vexil developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configurator for Razer gaming mice")
set(CPACK_PACKAGE_FILE_NAME vexil-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# The installer: 64-bit (a 64-bit process writes the 64-bit registry view,
# so Apps & features lists it), under Program Files, Start Menu folder
# "Vexil" holding the "Vexil" shortcut and the uninstaller.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vexil)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Vexil)
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME Vexil)
set(CPACK_NSIS_DISPLAY_NAME Vexil)
set(CPACK_PACKAGE_EXECUTABLES vexil-gui Vexil)
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\vexil-gui.exe")
set(CPACK_NSIS_MUI_ICON ${VEXIL_WINDOWS_ICON})
set(CPACK_NSIS_MUI_UNIICON ${VEXIL_WINDOWS_ICON})
# Offers to put bin\ on PATH for vexil.exe; "Do not add" is preselected.
set(CPACK_NSIS_MODIFY_PATH ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The options page (data/windows/nsis/, found before CPack's own) also
# offers, unticked, to start the battery tray at sign-in: the same Run value
# `vexil-tray --autostart on` writes. The uninstaller removes that value,
# however it was written. A silent install leaves it alone.
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/data/windows/nsis)
# CPack copies these into its configuration file unescaped, which takes
# one level of backslashes: "\\" there is one backslash in the script.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  !insertmacro MUI_INSTALLOPTIONS_READ $0 'NSIS.InstallOptions.ini' 'Field 6' 'State'
  StrCmp $0 '1' 0 +2
    WriteRegStr HKCU 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' 'Vexil tray' '\"$INSTDIR\\bin\\vexil-tray.exe\"'
]=])
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [=[
  DeleteRegValue HKCU 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' 'Vexil tray'
]=])

include(CPack)
