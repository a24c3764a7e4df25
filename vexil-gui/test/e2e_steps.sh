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

# close_and_expect_success <name>: the window manager's close request, then
# the program must end with status 0.
close_and_expect_success() {
    "$closer" "$title" 30000 || fail "$1: could not close the window"
    i=0
    while kill -0 "$pid" 2>/dev/null; do
        i=$((i + 1))
        if [ "$i" -gt 300 ]; then
            fail "$1: still running 30 s after the window was closed"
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
