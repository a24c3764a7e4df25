# The steps both end-to-end scripts (e2e.sh on Linux, e2e_win32.sh under
# Wine) take, sourced by them. They expect $work (the run's files), $title,
# $closer (the close-request helper) and $pid (the running window).

fail() {
    echo "FAIL: $*"
    for f in "$work"/*; do
        [ -f "$f" ] || continue
        echo "--- $f"
        tail -n 40 "$f"
    done
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    exit 1
}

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
        [ "$i" -gt 300 ] && fail "$1: still running 30 s after the window was closed"
        sleep 0.1
    done
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "$1: exit status $status"
}
