#!/bin/sh
# End to end on Windows: the built vexil-gui.exe under Wine, on the display
# of the Xvfb session scripts/test-windows runs in.
#
#   e2e_win32.sh <folder with the simulated hidapi.dll> <folder with the real one> <build folder>
#
# The close-request helper, an X11 program for this host (the cross build
# makes only Windows programs), is built on first use into
# <build folder>/host-tools.
#
# 0. --version and a usage error print to the redirected streams.
# 1. With a simulated mouse: the window "Vexil Configurator" maps, the
#    connect reads reach the mouse and its model is logged as opened, and
#    the window manager's close request ends the program with status 0.
# 2. With the real hidapi.dll, which Wine 8.0 cannot start (its cfgmgr32
#    lacks a function): the window still maps, says why in the log, and
#    closes with status 0.
set -u
simulated=$1
real=$2
build=$3

[ -n "${DISPLAY:-}" ] || { echo "FAIL: no display; run through scripts/test-windows"; exit 1; }

. "$(dirname "$0")/e2e_steps.sh"

# start <name> <folder> <HIDSIM_MICE>
start() {
    env -u VEXIL_LOG -u VEXIL_LOG_STYLE HIDSIM_MICE="$3" HIDSIM_LOG="$work/$1.log" \
        wine "$2/vexil-gui.exe" -vv <>/dev/null >"$work/$1.out" 2>&1 &
    pid=$!
}

# 0. The command line of a GUI-subsystem program: --version and a usage
# error reach the redirected streams, and no window opens for them.
check_windows_command_line "$simulated" vexil-gui

# 1. A mouse with every capability group: ten reads at connect.
start simulated "$simulated" "007c"
wait_for read 10 "$work/simulated.log" 600 || fail "simulated: the connect reads did not reach the mouse"
close_and_expect_success simulated
grep -q "opening Razer device 1532:007c" "$work/simulated.out" || fail "simulated: the mouse was not opened"
[ "$(count close "$work/simulated.log")" -eq 1 ] || fail "simulated: the handle was not closed once"

# 2. The real hidapi.dll: the start-up failure, then a clean close.
start real "$real" ""
close_and_expect_success real
grep -q "hidapi failed to initialize: " "$work/real.out" || fail "real: no start-up failure in the log"

echo "PASS: the window mapped, connected to the simulated mouse and closed with status 0; with the real hidapi.dll it showed the start-up failure and closed with status 0"
