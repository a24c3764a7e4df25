# The built Windows programs, run whole under Wine by host scripts (ctest
# runs a script's sh natively; the scripts call wine themselves).
#
# Two folders hold the programs, each with its own hidapi.dll beside them:
# Windows loads a DLL from the program's folder first, so this is its
# counterpart of preloading the simulated library on Linux.
#   programs-simulated/  hidsim built as hidapi.dll
#   programs-real/       the real hidapi.dll, as the packages ship it
set(vexil_simulated_programs ${PROJECT_BINARY_DIR}/programs-simulated)
set(vexil_real_programs ${PROJECT_BINARY_DIR}/programs-real)
add_custom_target(vexil_windows_test_programs ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${vexil_simulated_programs} ${vexil_real_programs}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:vexil> $<TARGET_FILE:vexil-gui>
    $<TARGET_FILE:vexil-tray> $<TARGET_FILE:hidsim> ${vexil_simulated_programs}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:vexil> $<TARGET_FILE:vexil-gui>
    $<TARGET_FILE:hidapi> ${vexil_real_programs}
  COMMENT "Putting the programs beside the simulated and the real hidapi.dll"
  VERBATIM)
add_dependencies(vexil_windows_test_programs vexil vexil-gui vexil-tray hidsim hidapi)

add_test(NAME vexil_windows_command
  COMMAND sh ${PROJECT_SOURCE_DIR}/vexil-cli/test/windows_command.sh
    ${vexil_simulated_programs} ${PROJECT_SOURCE_DIR}/vexil-cli/test/data)
add_test(NAME vexil_windows_gui_e2e
  COMMAND sh ${PROJECT_SOURCE_DIR}/vexil-gui/test/e2e_win32.sh
    ${vexil_simulated_programs} ${vexil_real_programs} ${PROJECT_BINARY_DIR})
add_test(NAME vexil_windows_tray_e2e
  COMMAND sh ${PROJECT_SOURCE_DIR}/vexil-tray/test/e2e_win32.sh ${vexil_simulated_programs} ${PROJECT_BINARY_DIR})
# The tray's test starts the window too, and each test closes the window by
# its title: one at a time.
set_tests_properties(vexil_windows_gui_e2e vexil_windows_tray_e2e PROPERTIES TIMEOUT 300
  RESOURCE_LOCK vexil_configurator_window)
# The tray's mostly waits (two scheduled readings): a high cost makes a
# parallel CTest start it first, the other tests beside it.
set_tests_properties(vexil_windows_tray_e2e PROPERTIES COST 80)
