#!/bin/sh
# Two programs exchanging with one simulated mouse at the same time.
#
#   exchange_lock_processes.sh "<cases>" [runner...] <lock_probe>
#
# <cases> holds "locked" (both given one device folder, so the library
# locks the same file: no exchange of one may overlap one of the other)
# and/or "unlocked" (no device folder, so no file and no lock: the
# exchanges must overlap, or the locked case could not fail). The runner
# (wine for the Windows build) comes before the probe.
set -u
cases=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vexil_root=$(cd "$(dirname "$0")/../.." && pwd)
. "$vexil_root/scripts/lib/common.sh"
check_name=exchange_lock_processes

# Exchanges per program: some 0.4 s each, long enough to overlap for sure
# without the lock.
count=200

# run_case <name> <device folder or empty> apart|overlap <runner and probe...>
run_case() {
    name=$1
    folder=$2
    expect=$3
    shift 3
    rm -f "$work/go" "$work/$name"-*
    for side in a b; do
        if [ -n "$folder" ]; then
            HIDSIM_DEVICE_DIR=$folder
            export HIDSIM_DEVICE_DIR
        else
            unset HIDSIM_DEVICE_DIR
        fi
        HIDSIM_MICE=007c HIDSIM_LOG="$work/$name-$side.log" \
            "$@" exchange "$count" "$work/$name-$side.ready" "$work/go" 2>"$work/$name-$side.err" &
        eval "pid_$side=\$!"
    done
    # Both programs have opened the mouse before either starts exchanging.
    tries=0
    while [ ! -f "$work/$name-a.ready" ] || [ ! -f "$work/$name-b.ready" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ]; then
            fail "$name: the probes did not get ready: $(cat "$work/$name"-*.err)"
            break
        fi
        sleep 0.1
    done
    : >"$work/go"
    for side in a b; do
        eval "wait \$pid_$side"
        status=$?
        [ "$status" -eq 0 ] || fail "$name: probe $side exited with $status: $(cat "$work/$name-$side.err")"
    done
    if out=$("$@" check "$count" "$work/$name-a.log" "$work/$name-b.log" "$expect" 2>&1); then
        pass "$name: $out"
    else
        fail "$name: $out"
    fi
}

mkdir "$work/devices"
for c in $cases; do
    case $c in
    locked) run_case locked "$work/devices" apart "$@" ;;
    unlocked) run_case unlocked "" overlap "$@" ;;
    *) fail "unknown case '$c'" ;;
    esac
done
checks_done
