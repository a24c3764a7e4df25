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

# The licence notices, one file each (data/notices.txt): the vendored
# sources' own files, and Debian's copyright files for the header-only
# libraries and the MinGW-w64 and GCC run-times that -static puts into the
# programs.
include(${PROJECT_SOURCE_DIR}/cmake/notices.cmake)
vexil_notices(notices windows)
foreach(row IN LISTS notices)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 file)
  install(FILES ${file} DESTINATION licenses RENAME ${name}.txt)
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
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The options page (data/windows/nsis/, found before CPack's own) also
# offers, unticked, to start the battery tray at sign-in: the same Run value
# `vexil-tray --autostart on` writes. Ticking it adds the value when there is
# none; an existing one, with the options it carries, is kept. The
# uninstaller removes the value, however it was written. A silent install
# leaves it alone.
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/data/windows/nsis)
# An upgrade: installing over an installed Vexil first runs its uninstaller
# (in its folder, waited for, with CPack's question, which a silent install
# answers yes). That uninstaller deletes the tray's Run value, as a real
# uninstall must, so the installer reads the value before and writes it back
# after, unchanged: the user's choice and its options survive every upgrade,
# whichever version is installed. CPack's own uninstall-before-install
# (CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL) runs before any command of
# ours could read the value, so this step takes its place.
# CPack copies these into its configuration file unescaped, which takes
# one level of backslashes: "\\" there is one backslash in the script.
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS [=[
  ReadRegStr $R9 HKLM 'Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@' 'UninstallString'
  StrCmp $R9 '' vexil_installed_version_done
  MessageBox MB_YESNOCANCEL|MB_ICONEXCLAMATION 'Vexil is already installed. Do you want to uninstall the old version before installing the new one?' /SD IDYES IDYES vexil_remove_installed_version IDNO vexil_installed_version_done
  Abort
vexil_remove_installed_version:
  ; UninstallString is the quoted path of Uninstall.exe in the installed folder.
  StrCpy $R8 $R9 1
  StrCmp $R8 '\"' 0 +2
    StrCpy $R9 $R9 '' 1
  StrCpy $R8 $R9 1 -1
  StrCmp $R8 '\"' 0 +2
    StrCpy $R9 $R9 -1
  StrCpy $R8 $R9 -14
  ; The Run value as it is, if there is one ($R6 = 1).
  ClearErrors
  ReadRegStr $R7 HKCU 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' 'Vexil tray'
  StrCpy $R6 1
  IfErrors 0 +2
    StrCpy $R6 0
  ClearErrors
  ExecWait '\"$R9\" /S _?=$R8'
  StrCpy $R5 0
  IfErrors 0 +2
    StrCpy $R5 1
  StrCmp $R6 1 0 +2
    WriteRegStr HKCU 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' 'Vexil tray' $R7
  StrCmp $R5 1 0 +3
    MessageBox MB_OK|MB_ICONSTOP 'Uninstall failed.' /SD IDOK
    Abort
  ; Run in its folder, the uninstaller could not delete itself.
  Delete '$R9'
  RMDir $R8
  SetOutPath $INSTDIR
vexil_installed_version_done:
]=])
string(CONFIGURE "${CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS}" CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS @ONLY)
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  !insertmacro MUI_INSTALLOPTIONS_READ $0 'NSIS.InstallOptions.ini' 'Field 6' 'State'
  StrCmp $0 '1' 0 +5
    ClearErrors
    ReadRegStr $1 HKCU 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' 'Vexil tray'
    IfErrors 0 +2
      WriteRegStr HKCU 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' 'Vexil tray' '\"$INSTDIR\\bin\\vexil-tray.exe\"'
]=])
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [=[
  DeleteRegValue HKCU 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' 'Vexil tray'
]=])

include(CPack)
