# Installs Vexil like a desktop application: the programs, the udev rule,
# the desktop entry, metainfo, icon, man pages and documentation.
if(VEXIL_FUZZ)
  return()
endif()

include(GNUInstallDirs)

# The version's release date, for the metainfo and the package's changelog.
set(VEXIL_RELEASE_DATE 2026-12-17)

# udev reads rules from its own directory only (not from under /usr/local),
# so the rule goes where udev's pkg-config file says, whatever the prefix.
# Without that file it goes to lib/udev/rules.d under the prefix, which is
# udev's directory for a /usr prefix (as in the package).
set(VEXIL_UDEV_RULES_DIR "" CACHE STRING
  "Directory for the udev rule (relative: under the prefix). Empty: udev's rules.d from pkg-config, else lib/udev/rules.d")
if(VEXIL_UDEV_RULES_DIR STREQUAL "")
  pkg_get_variable(udev_dir udev udevdir)
  if(udev_dir)
    set(VEXIL_UDEV_RULES_DIR "${udev_dir}/rules.d")
  else()
    set(VEXIL_UDEV_RULES_DIR "lib/udev/rules.d")
  endif()
endif()
message(STATUS "udev rule directory: ${VEXIL_UDEV_RULES_DIR}")

set(programs vexil-gui)
if(TARGET vexil)
  list(APPEND programs vexil)
endif()
foreach(program IN LISTS programs)
  # Relocations resolved at start and then read-only, as Debian hardens.
  target_link_options(${program} PRIVATE LINKER:-z,relro,-z,now)
endforeach()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also drops the compiler's version notes,
# as Debian's own packaging does.
if(CMAKE_OBJCOPY)
  foreach(program IN LISTS programs)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(
          COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
endif()
install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

add_subdirectory(data)
