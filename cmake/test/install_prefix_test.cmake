# Installs a built tree with `cmake --install --prefix /opt/vexil` into a
# staging root (DESTDIR) and checks that every file landed under the prefix,
# the udev rule in its lib/udev/rules.d. A file outside the prefix lands
# elsewhere in the staging root, never on the system.
# cmake -DBUILD_DIR=... -DSTAGING_DIR=... -P install_prefix_test.cmake

foreach(variable BUILD_DIR STAGING_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "install_prefix_test.cmake needs -D${variable}")
  endif()
endforeach()

set(prefix opt/vexil)
file(REMOVE_RECURSE "${STAGING_DIR}")
file(MAKE_DIRECTORY "${STAGING_DIR}")
set(ENV{DESTDIR} "${STAGING_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "/${prefix}"
  OUTPUT_QUIET
  COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${STAGING_DIR}" "${STAGING_DIR}/*")
set(outside "")
foreach(file IN LISTS installed)
  if(NOT file MATCHES "^${prefix}/")
    list(APPEND outside "/${file}")
  endif()
endforeach()
if(outside)
  list(JOIN outside "\n  " outside)
  message(SEND_ERROR "installed outside the prefix /${prefix}:\n  ${outside}")
endif()

foreach(file IN ITEMS bin/vexil-gui bin/vexil lib/udev/rules.d/70-vexil.rules share/man/man1/vexil.1.gz)
  if(NOT EXISTS "${STAGING_DIR}/${prefix}/${file}")
    message(SEND_ERROR "the install has no ${prefix}/${file}")
  endif()
endforeach()
file(REMOVE_RECURSE "${STAGING_DIR}")
