#!/bin/sh
# vexil-tray.exe under Wine, beside the simulated hidapi.dll, on the display
# of the Xvfb session scripts/test-windows runs in.
#
#   e2e_win32.sh <folder with vexil-tray.exe, vexil-gui.exe and the simulated hidapi.dll> <build folder>
#
# The close-request helper (an X11 program for this host) is built on first
# use into <build folder>/host-tools. Without an X11 tray, Wine's explorer
# shows the notification-area icons in a window of its own, "Wine System
# Tray", mapped while it holds one.
#
# 0. --version prints; a usage error exits 2.
# 1. --autostart on writes the current user's Run value "Vexil tray": the
#    program's quoted path and the options given (as the program spells
#    them). off removes it; off again is no error.
# 2. With a simulated wireless mouse: the icon appears with the mouse's
#    battery as its tooltip, and the battery reads reach the mouse. A left
#    click on the icon starts vexil-gui.exe from beside the program (its
#    window maps, and is closed). Opening the icon's menu (a right click)
#    reads the battery; its last item, "Quit", ends the program with
#    status 0 and takes the icon away.
# 3. With the mouse at 10 %, below --warn: a second tray for the same mouse
#    says it is already running and exits 0. The menu's reading raises no
#    warning; the second scheduled reading, a minute after the first, raises
#    it as the icon's balloon, which Wine shows as a window of its explorer.
#    A close request (taskkill without /f posts WM_CLOSE to the program's
#    windows, as Windows' own taskkill does) then ends the program with
#    status 0.
set -u
programs=$1
build=$2

[ -n "${DISPLAY:-}" ] || { echo "FAIL: no display; run through scripts/test-windows"; exit 1; }

# $work, count, wait_for, expect_exit_success, on_stop, the close helper,
# and $title: the window program's title.
. "$(dirname "$0")/../../vexil-gui/test/e2e_steps.sh"

tray_title="Wine System Tray"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

# tray_window: the id of Wine's tray window while it is mapped, else nothing.
tray_window() { xdotool search --onlyvisible --name "^$tray_title\$" 2>/dev/null | head -n 1; }
# The tray's own visible windows: only its menu, while it is open.
menu_window() { xdotool search --onlyvisible --classname "vexil-tray.exe" 2>/dev/null | tail -n 1; }
window_shown() { xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; }

# within <tenths of a second> <command...>: waits until the command
# succeeds; fails when the time runs out or, while the tray runs ($pid),
# when it ends first.
within() {
    tenths=$1
    shift
    i=0
    until "$@"; do
        i=$((i + 1))
        [ "$i" -gt "$tenths" ] && return 1
        if [ -n "${pid:-}" ]; then kill -0 "$pid" 2>/dev/null || return 1; fi
        sleep 0.1
    done
}
absent() { ! "$@"; }
icon_shown() { [ -n "$(tray_window)" ]; }
logged() { grep -qF "$2" "$work/$1.out"; }  # logged <name> <text>
menu_shown() { [ -n "$(menu_window)" ]; }

# start <name> <battery level>: the tray with a wireless mouse.
start() {
    env -u VEXIL_LOG -u VEXIL_LOG_STYLE HIDSIM_MICE="00a6,battery=$2" HIDSIM_LOG="$work/$1.log" \
        wine "$programs/vexil-tray.exe" -vv <>/dev/null >"$work/$1.out" 2>&1 &
    pid=$!
}

# 0. The command line of a GUI-subsystem program.
check_windows_command_line "$programs" vexil-tray

# 1. The Run value, read back with Wine's reg (which says on standard
# output that a value is missing).
run_value() { wine reg query "$run_key" /v "Vexil tray" </dev/null 2>/dev/null | tr -d '\r' | grep "REG_SZ"; }
autostart() { wine "$programs/vexil-tray.exe" --autostart "$@" <>/dev/null >>"$work/autostart.out" 2>&1; }
quiet wine reg delete "$run_key" /v "Vexil tray" /f
autostart on --warn 20 --device 1532:00a6 || fail "autostart on: exit status $?"
expected="\"$(winepath -w "$programs/vexil-tray.exe" 2>/dev/null)\" --warn=20 --device=1532:00a6"
run_value | grep -qF "REG_SZ    $expected" || fail "autostart on: the Run value is '$(run_value)', expected '$expected'"
autostart off || fail "autostart off: exit status $?"
[ -z "$(run_value)" ] || fail "autostart off: the Run value is still '$(run_value)'"
autostart off || fail "autostart off, when already off: exit status $?"

# 2. The icon and its reads.
[ -z "$(tray_window)" ] || fail "the tray window is mapped before the program starts"
start menu 78
within 600 icon_shown || fail "menu: no icon in '$tray_title'"
wait_for read 2 "$work/menu.log" 600 || fail "menu: the battery reads did not reach the mouse"
within 50 logged menu 'tray shows "Razer Viper V2 Pro (Wireless): 78 %"' || fail "menu: the tooltip was not set"

# Activating the icon (at the window's top left corner) starts the window
# program beside the tray.
xdotool mousemove --window "$(tray_window)" 8 8 click 1
within 600 window_shown || fail "open: vexil-gui.exe did not start"
"$closer" "$title" 30000 || fail "open: could not close vexil-gui.exe's window"
within 300 absent window_shown || fail "open: vexil-gui.exe's window stayed"

# The menu reads the battery as it opens, once 5 s have passed since the
# last reading; "Quit" is its last item.
sleep 5
before=$(count read "$work/menu.log")
xdotool mousemove --window "$(tray_window)" 8 8 click 3
within 100 menu_shown || fail "menu: the icon's menu did not open"
wait_for read $((before + 2)) "$work/menu.log" 100 || fail "menu: opening it read nothing"
menu=$(menu_window)
height=$(xdotool getwindowgeometry "$menu" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
xdotool mousemove --window "$menu" 20 $((height - 10)) click 1
expect_exit_success menu "Quit"
within 100 absent icon_shown || fail "menu: the icon stayed after Quit"

# 3. The warning's balloon, then a close request.
explorer_windows() { xdotool search --onlyvisible --classname "explorer.exe" 2>/dev/null | wc -l; }
balloon_shown() { [ "$(explorer_windows)" -ge 2 ]; }
start low 10
within 600 icon_shown || fail "low: no icon in '$tray_title'"
wait_for read 2 "$work/low.log" 600 || fail "low: the battery reads did not reach the mouse"
balloon_shown && fail "low: a balloon after one reading"
# One tray per selection: the mutex is taken before the mouse is touched.
env -u VEXIL_LOG -u VEXIL_LOG_STYLE HIDSIM_MICE="00a6,battery=10" HIDSIM_LOG="$work/again.log" \
    wine "$programs/vexil-tray.exe" <>/dev/null >"$work/again.out" 2>&1 || fail "again: exit status $?"
logged again "vexil-tray is already running" || fail "again: said '$(cat "$work/again.out")'"
[ "$(count write "$work/again.log")" -eq 0 ] || fail "again: the second tray read the mouse"
# A reading on demand, 5 s after the first, shows but never warns.
sleep 5
before=$(count read "$work/low.log")
xdotool mousemove --window "$(tray_window)" 8 8 click 3
within 100 menu_shown || fail "low: the icon's menu did not open"
wait_for read $((before + 2)) "$work/low.log" 100 || fail "low: opening the menu read nothing"
# A click elsewhere dismisses the menu.
xdotool mousemove 600 500 click 1
balloon_shown && fail "low: a balloon after a reading on demand"
within 900 balloon_shown || fail "low: no balloon after the second scheduled reading"
within 50 logged low 'notified "Mouse battery low: Razer Viper V2 Pro (Wireless): 10 %"' ||
    fail "low: the balloon's texts were not given"
quiet wine taskkill /im vexil-tray.exe
expect_exit_success low "a close request"

echo "PASS: the Run value was written and removed; the icon appeared with the mouse's battery, started the window when activated, warned in a balloon, and ended with status 0 from its menu's Quit and on a close request"
