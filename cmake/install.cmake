# Installs Vexil like a desktop application: the programs, the udev rule,
# the desktop entry, metainfo, icon, man pages and documentation.
if(VEXIL_FUZZ)
  return()
endif()

include(GNUInstallDirs)

# udev reads rules from its own directories, which an install under a prefix
# other than /usr does not reach; `sudo vexil udev install` puts the rule in
# /etc/udev/rules.d then. The rule goes under the prefix like everything
# else, so `cmake --install --prefix DIR` writes nothing outside DIR and the
# package (prefix /usr) has it in /usr/lib/udev/rules.d on every build host.
set(VEXIL_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
  "Directory for the udev rule; a relative one is under the install prefix")
if(VEXIL_UDEV_RULES_DIR STREQUAL "")  # an older build directory's "use pkg-config"
  set_property(CACHE VEXIL_UDEV_RULES_DIR PROPERTY VALUE lib/udev/rules.d)
endif()
message(STATUS "udev rule directory: ${VEXIL_UDEV_RULES_DIR}")

set(programs vexil-gui)
foreach(optional_program IN ITEMS vexil vexil-tray)
  if(TARGET ${optional_program})
    list(APPEND programs ${optional_program})
  endif()
endforeach()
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

if(BUILD_TESTING)
  add_test(NAME cmake_install_prefix
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
      -DSTAGING_DIR=${CMAKE_CURRENT_BINARY_DIR}/install_prefix_test -P ${CMAKE_CURRENT_LIST_DIR}/test/install_prefix_test.cmake)
endif()
