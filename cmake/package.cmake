# The Debian package: cpack -G DEB in the build directory writes
# vexil_<version>_<architecture>.deb with everything cmake/install.cmake installs,
# plus the Debian copyright and changelog, and maintainer scripts that
# reload udev so the rule applies at once (and on purge remove the models
# added from probes).
if(VEXIL_FUZZ)
  return()
endif()

set(VEXIL_PACKAGE_MAINTAINER "The Vexil developers <vexil@users.noreply.github.com>" CACHE STRING
  "Maintainer of the Debian package, as 'Name <address>'")
find_program(GZIP gzip REQUIRED)
set(debian_dir ${PROJECT_BINARY_DIR}/debian)

# The release date in the changelog's RFC 2822 form.
include(${CMAKE_CURRENT_LIST_DIR}/release_date.cmake)
vexil_rfc2822_date("${VEXIL_RELEASE_DATE}" VEXIL_RELEASE_DATE_RFC2822 date_error)
if(date_error)
  message(FATAL_ERROR "VEXIL_RELEASE_DATE: ${date_error}")
endif()
if(BUILD_TESTING)
  add_test(NAME cmake_release_date COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_DIR}/test/release_date_test.cmake)
  add_test(NAME cmake_debian_copyright
    COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_DIR}/test/debian_copyright_test.cmake)
endif()

# copyright: machine-readable, first Vexil's own licence with its terms as
# its body (blank lines become " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(FIND "${license}" "Permission is hereby granted" grant)
if(grant LESS 0)
  message(FATAL_ERROR "LICENSE does not hold the MIT grant")
endif()
string(SUBSTRING "${license}" ${grant} -1 license)
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " VEXIL_LICENSE_TEXT " ${license}")
# Then a Files paragraph for each library compiled into the programs
# (data/notices.txt), from the copyright file of the Debian package it comes
# from, and the texts of the licences those name, each once.
include(${PROJECT_SOURCE_DIR}/cmake/notices.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/debian_copyright.cmake)
find_program(DPKG_QUERY dpkg-query REQUIRED)
vexil_notices(compiled_in deb)
set(VEXIL_COMPILED_IN_COPYRIGHT "")
set(licenses "")
foreach(row IN LISTS compiled_in)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 1 file)
  list(GET row 2 patterns)
  if(NOT file MATCHES "^/usr/share/doc/([^/]+)/copyright$")
    message(FATAL_ERROR "data/notices.txt: a deb notice is a Debian package's copyright file, not ${file}")
  endif()
  set(source_package ${CMAKE_MATCH_1})
  execute_process(COMMAND ${DPKG_QUERY} -W -f=\${Version} ${source_package}
    OUTPUT_VARIABLE source_version COMMAND_ERROR_IS_FATAL ANY)
  vexil_dep5_compiled_in(paragraph licenses COPYRIGHT ${file} FILES "${patterns}"
    SOURCE "${source_package} ${source_version}")
  string(APPEND VEXIL_COMPILED_IN_COPYRIGHT "\n\n${paragraph}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
endforeach()
vexil_dep5_license_paragraphs(license_paragraphs "${licenses}")
string(APPEND VEXIL_COMPILED_IN_COPYRIGHT "${license_paragraphs}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${debian_dir}/copyright @ONLY)

configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${debian_dir}/changelog @ONLY)
# postrm's purge also removes the models added from probes and their rule.
set(purge_step_file ${PROJECT_SOURCE_DIR}/cmake/debian/postrm-purge.sh)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${purge_step_file})
foreach(script IN ITEMS postinst postrm)
  if(script STREQUAL postinst)
    set(ACTION configure)
    set(EFFECT installs)
    set(EXTRA_STEP "")
  else()
    set(ACTION remove)
    set(EFFECT removed)
    file(READ ${purge_step_file} EXTRA_STEP)
  endif()
  set(SCRIPT ${script})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/udev-reload.sh.in ${debian_dir}/${script} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

# Debian ships changelogs compressed, without a timestamp.
add_custom_command(OUTPUT ${debian_dir}/changelog.gz
  COMMAND ${GZIP} -9 -n -c ${debian_dir}/changelog > ${debian_dir}/changelog.gz
  DEPENDS ${debian_dir}/changelog
  VERBATIM)
add_custom_target(vexil_debian_changelog ALL DEPENDS ${debian_dir}/changelog.gz)
install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexil)
set(CPACK_PACKAGE_VENDOR "The Vexil developers")
set(CPACK_PACKAGE_CONTACT "${VEXIL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator for Razer gaming mice")
set(CPACK_PACKAGE_DESCRIPTION "Vexil reads and changes the settings a Razer gaming mouse stores in
itself: DPI and DPI stages, polling rate, lighting brightness and effect,
low-battery threshold and sleep time. It talks to the mouse directly over
HID, with no vendor software and no background service.
.
The package holds the vexil-gui window, the vexil command for scripts,
the vexil-tray battery indicator for wireless mice (started only on
request), and a udev rule that gives the local user access to the
supported mice.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The UI font (the window falls back to another sans-serif face or to
# ImGui's own without it), and libGL.so.1, which Dear ImGui's OpenGL loader
# opens at run time, so no linked library names it: without it the window
# cannot start on a system that has only libOpenGL.so.0.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${debian_dir}/postinst ${debian_dir}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
