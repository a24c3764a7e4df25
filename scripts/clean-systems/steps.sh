# shellcheck shell=bash disable=SC2154 # $check_name comes from the sourcing script
# Timed steps, sourced by scripts/check-clean-systems and
# scripts/check-source-build; each prints "$check_name: " before its lines.

# step NAME COMMAND...: runs COMMAND, prints and records (in $times) its
# wall-clock time.
times=()
step() {
    local name=$1
    shift
    local start=${EPOCHREALTIME/[.,]/}
    "$@"
    local status=$?
    local micros=$((${EPOCHREALTIME/[.,]/} - start))
    times+=("$(printf '%-32s %5d.%01d s' "$name" $((micros / 1000000)) $((micros % 1000000 / 100000)))")
    echo "$check_name: ${times[-1]}"
    return "$status"
}

# logged LOG COMMAND...: runs COMMAND with its output in LOG.
logged() {
    local log=$1
    shift
    "$@" >"$log" 2>&1
}
