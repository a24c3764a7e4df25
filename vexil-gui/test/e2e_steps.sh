# The steps both end-to-end scripts (e2e.sh on Linux, e2e_win32.sh under
# Wine) and the clean-system checks take, sourced by them. They set $build
# (the build folder, where the close-request helper is built) and $pid (the
# running window), and may set $vexil_root, $work (the run's files) and
# $closer (the close-request helper); this file sets what they leave unset,
# and $title.

vexil_root=${vexil_root:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$vexil_root/scripts/lib/common.sh"

title="Vexil Configurator"
if [ -z "${work:-}" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi

# A failed step ends the run, with the end of each of its files: the later
# steps would only fail after it.
stop_on_failure=1
on_stop() {
    for f in "$work"/*; do
        [ -f "$f" ] || continue
        echo "--- $f"
        tail -n 40 "$f"
    done >&2
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
}

if [ -z "${closer:-}" ]; then
    closer=$(host_tool_close_window "$build") || fail "cannot build the close helper"
fi

count() {  # count <kind> <log>
    [ -f "$2" ] || { echo 0; return; }
    awk -v kind="$1" '$2 == kind { n++ } END { print n + 0 }' "$2"
}

# wait_for <kind> <at least> <log> <tenths of a second>: fails when the
# window ends first or the time runs out.
wait_for() {
    i=0
    while [ "$(count "$1" "$3")" -lt "$2" ]; do
        i=$((i + 1))
        [ "$i" -gt "$4" ] && return 1
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
}

# check_windows_command_line <folder> <program>: a GUI-subsystem program's
# command line under Wine reaches the redirected streams: --version prints
# "<program> <version> (..., built ...)" and a usage error exits 2, naming
# the option.
check_windows_command_line() {
    wine "$1/$2.exe" --version <>/dev/null >"$work/version.out" 2>&1
    status=$?
    [ "$status" -eq 0 ] || fail "version: exit status $status"
    grep -q "^$2 .*, built .*)" "$work/version.out" || fail "version: printed '$(cat "$work/version.out")'"
    wine "$1/$2.exe" --no-such-option <>/dev/null >"$work/usage.out" 2>&1
    status=$?
    [ "$status" -eq 2 ] || fail "usage: exit status $status, expected 2"
    grep -q "no-such-option" "$work/usage.out" || fail "usage: printed '$(cat "$work/usage.out")'"
}

# expect_exit_success <name> <what ended it>: the program ($pid) must end
# within 30 s, with status 0.
expect_exit_success() {
    i=0
    while kill -0 "$pid" 2>/dev/null; do
        i=$((i + 1))
        if [ "$i" -gt 300 ]; then
            fail "$1: still running 30 s after $2"
            kill "$pid" 2>/dev/null
            return 1
        fi
        sleep 0.1
    done
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "$1: exit status $status"
}

# close_and_expect_success <name>: the window manager's close request, then
# the program must end with status 0.
close_and_expect_success() {
    "$closer" "$title" 30000 || fail "$1: could not close the window"
    expect_exit_success "$1" "the window was closed"
}
