#!/bin/sh
# End to end: the real vexil-gui under Xvfb with hidsim preloaded.
#
#   e2e.sh <vexil-gui> <libhidsim.so> <build folder>
#
# The close-request helper is built on first use into <build folder>/host-tools.
#
# 1. With a simulated mouse: the connect reads reach it, and closing the
#    window through the window system ends the program with status 0.
# 2. Without a mouse: while the window sits untouched, connection attempts
#    (enumerations) keep coming, spaced out rather than back to back
#    (judged by hidsim's own timestamps, with room for a loaded machine).
# 3. Logging: the -v count, or the filter from VEXIL_LOG in its place, and
#    VEXIL_LOG_STYLE decide which transport and session lines reach
#    standard error.
# 4. Standard error closed, or a pipe nobody reads: with every report logged
#    the window still works and closes with status 0.
# 5. Two mice: choosing the second in the Mouse drop-down (real clicks
#    through the window system) closes the first, which is sent nothing
#    more, and connects the second with its connect reads.
set -u

if [ "${1:-}" != "--inner" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" --inner "$@"
fi
shift
gui=$1
hidsim=$2
build=$3

# GL drivers leak, and the preloaded library comes before the sanitizer
# runtime; both only matter under the sanitize preset.
ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0
export ASAN_OPTIONS

. "$(dirname "$0")/e2e_steps.sh"
private_session_environment "$work/runtime" || fail "cannot make the run-time folder"

start() {  # start <name> <HIDSIM_MICE>
    HIDSIM_MICE=$2 HIDSIM_LOG="$work/$1.log" LD_PRELOAD="$hidsim" "$gui" -v >"$work/$1.out" 2>&1 &
    pid=$!
}

# 1. A mouse with every capability group: ten reads at connect.
start mouse "007c"
wait_for read 10 "$work/mouse.log" 300 || fail "mouse: the connect reads did not reach the mouse"
close_and_expect_success mouse
[ "$(count close "$work/mouse.log")" -eq 1 ] || fail "mouse: the handle was not closed once"

# 2. No mouse: the HID context's enumeration and the first attempt come at
# start, then one attempt every 2 s. Wait (generously) for three more, then
# check their spacing on the log's monotonic clock: no closer than 1.5 s, so
# the window does not retry back to back. An attempt's enumeration comes
# after its frame starts, later on a loaded machine (0.23 s was seen beside
# two builds), so the exact 2 s is the headless tests' to check, on their
# stepped clock.
start empty ""
wait_for enumerate 5 "$work/empty.log" 600 || fail "empty: attempts stopped coming"
spacing=$(awk '$2 == "enumerate" { t[n++] = $1 } END {
    min = -1
    for (i = 2; i < n; i++) { d = (t[i] - t[i - 1]) / 1e9; if (min < 0 || d < min) min = d }
    printf "%.3f", min }' "$work/empty.log")
awk -v s="$spacing" 'BEGIN { exit !(s >= 1.5) }' || fail "empty: attempts only $spacing s apart"
close_and_expect_success empty

# log_case <name> <options> <VAR=value or -> <text required or -> <text refused or ->
esc=$(printf '\033')
log_case() {
    if [ "$3" = "-" ]; then set -- "$1" "$2" "UNUSED_VARIABLE=" "$4" "$5"; fi
    env -u VEXIL_LOG -u VEXIL_LOG_STYLE "$3" HIDSIM_MICE=007c HIDSIM_LOG="$work/$1.log" LD_PRELOAD="$hidsim" \
        "$gui" $2 >"$work/$1.out" 2>&1 &
    pid=$!
    wait_for read 10 "$work/$1.log" 300 || fail "$1: the connect reads did not reach the mouse"
    close_and_expect_success "$1"
    if [ "$4" != "-" ] && ! grep -qF "$4" "$work/$1.out"; then fail "$1: no '$4' on standard error"; fi
    if [ "$5" != "-" ] && grep -qF "$5" "$work/$1.out"; then fail "$1: '$5' on standard error"; fi
}
log_case quiet "" - - "vexil_hid"
log_case debug "-vv" - "[debug vexil_hid::transport] opening Razer device 1532:007c" "[trace"
log_case plain "-vv" - - "$esc"
log_case trace "-v -v -v" - "[trace vexil_hid::transport] TX class=00 cmd=82" -
log_case filter "" "VEXIL_LOG=vexil_hid::transport=trace" "[trace vexil_hid::transport] RX" -
log_case replaced "-vvv" "VEXIL_LOG=vexil_gui=trace" - "vexil_hid"
log_case coloured "-vv" "VEXIL_LOG_STYLE=always" "$esc" -

# The session layer's lines follow -v as well: a read the mouse refuses at
# connect time (its battery commands answer "not supported", so two of the
# ten reads fail) shows at -vv, as it does in the command.
env -u VEXIL_LOG -u VEXIL_LOG_STYLE HIDSIM_MICE=007c,battery=off HIDSIM_LOG="$work/session.log" \
    LD_PRELOAD="$hidsim" "$gui" -vv >"$work/session.out" 2>&1 &
pid=$!
wait_for read 8 "$work/session.log" 300 || fail "session: the connect reads did not reach the mouse"
close_and_expect_success session
session_line="[debug vexil_session] could not read the battery: device reports the command is not supported"
grep -qF "$session_line" "$work/session.out" || fail "session: no '$session_line' on standard error"

# 4. Standard error closed: descriptor 2 must not become the X connection.
HIDSIM_MICE=007c HIDSIM_LOG="$work/closed.log" LD_PRELOAD="$hidsim" "$gui" -vvv >"$work/closed.out" 2>&- &
pid=$!
wait_for read 10 "$work/closed.log" 300 || fail "closed: the connect reads did not reach the mouse"
close_and_expect_success closed

# A pipe whose reader is gone: the log lines fail, the window carries on.
(
    HIDSIM_MICE=007c HIDSIM_LOG="$work/pipe.log" LD_PRELOAD="$hidsim" "$gui" -vvv 2>&1 >/dev/null
    echo $? >"$work/pipe.status"
) | true &
wait_for_file() {
    i=0
    while [ ! -s "$1" ]; do
        i=$((i + 1))
        [ "$i" -gt 300 ] && return 1
        sleep 0.1
    done
}
i=0
while [ "$(count read "$work/pipe.log")" -lt 10 ]; do
    i=$((i + 1))
    [ "$i" -gt 300 ] && fail "pipe: the connect reads did not reach the mouse"
    [ -s "$work/pipe.status" ] && fail "pipe: ended early with status $(cat "$work/pipe.status")"
    sleep 0.1
done
"$closer" "$title" 10000 || fail "pipe: could not close the window (status $(cat "$work/pipe.status" 2>/dev/null))"
wait_for_file "$work/pipe.status" || fail "pipe: still running 30 s after the window was closed"
[ "$(cat "$work/pipe.status")" -eq 0 ] || fail "pipe: exit status $(cat "$work/pipe.status")"

# 5. Two mice: the first in catalogue order is connected; the drop-down sits
# at the top of the Overview page (its centre 130,54 in a 720x520 window at
# scale 1) and lists the second mouse on its second row.
start two "0084;007d"
wait_for read 6 "$work/two.log" 300 || fail "two: the first mouse's connect reads did not come"
wid=$(xdotool search --sync --name "^$title\$" | head -n 1)
[ -n "$wid" ] || fail "two: no window"
sleep 0.5
xdotool mousemove --window "$wid" 130 54 click 1
sleep 0.5
xdotool mousemove --window "$wid" 130 97 click 1
i=0
until awk '$2 == "read" && $3 == "/dev/hidsim1" { n++ } END { exit !(n >= 10) }' "$work/two.log"; do
    i=$((i + 1))
    [ "$i" -gt 300 ] && fail "two: the second mouse was not connected after the choice"
    sleep 0.1
done
awk '$2 == "close" && $3 == "/dev/hidsim0" { closed = 1; next }
     closed && $3 == "/dev/hidsim0" && ($2 == "write" || $2 == "open") { bad = 1 }
     END { exit !(closed && !bad) }' "$work/two.log" || fail "two: the first mouse was not closed, or was used after the switch"
close_and_expect_success two

echo "PASS: connected and closed with status 0; attempts at least $spacing s apart without a mouse; log levels and style as asked; closed and broken standard error survived; switched between two mice"
