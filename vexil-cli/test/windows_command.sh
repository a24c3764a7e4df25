#!/bin/sh
# The built vexil.exe under Wine, beside the simulated hidapi.dll.
#
#   windows_command.sh <folder with vexil.exe and hidapi.dll> <test data folder>
#
# Its JSON is byte for byte the Linux program's (the same expected files as
# the Linux binary tests); `udev` only says it exists on Linux; usage errors
# exit 2. Runs in the Wine prefix and session scripts/test-windows sets up.
set -u
programs=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vexil_root=$(cd "$(dirname "$0")/../.." && pwd)
. "$vexil_root/scripts/lib/common.sh"

# run <name> <HIDSIM_MICE> <args...>: status in $status, output in $work/<name>.out and .err
run() {
    name=$1
    mice=$2
    shift 2
    env -u VEXIL_LOG -u VEXIL_LOG_STYLE HIDSIM_MICE="$mice" HIDSIM_LOG="$work/$name.log" \
        wine "$programs/vexil.exe" "$@" <>/dev/null >"$work/$name.out" 2>"$work/$name.err"
    status=$?
}

# expect <name> <status> <expected stdout file or -> <expected stderr text or ->
expect() {
    [ "$status" -eq "$2" ] || fail "$1: exit status $status, expected $2; stderr: $(cat "$work/$1.err")"
    if [ "$3" != "-" ] && ! cmp -s "$3" "$work/$1.out"; then
        fail "$1: standard output differs from $3:"
        od -c "$work/$1.out" | head -n 5
    fi
    if [ "$4" != "-" ] && [ "$(cat "$work/$1.err")" != "$4" ]; then
        fail "$1: standard error is '$(cat "$work/$1.err")', expected '$4'"
    fi
}

run info_json "007d,battery=40,charging=1,threshold=20,idle=600" info --json
expect info_json 0 "$data/info-json.out" ""

run list_json "0067,open_error=Permission denied;0084;00e0,product=Razer New Mouse" list --json
expect list_json 0 "$data/list-json.out" ""

# The probe reads as on Linux and proposes the same record.
run probe_json "00e0,product=Razer New Mouse,ids=3f,absent=idle/battery,leds=04" \
    probe 1532:00e0 --json --name "Razer Newest"
expect probe_json 0 "$data/probe-json.out" ""

run version "" --version
expect version 0 - ""
case "$(cat "$work/version.out")" in
"vexil "*", built "*")") ;;
*) fail "version: '$(cat "$work/version.out")' is not 'vexil <version> (<commit>, built <time>)'" ;;
esac

run help "" --help
expect help 0 - ""
grep -q "udev" "$work/help.out" && fail "help: lists udev"
grep -q "list" "$work/help.out" || fail "help: does not list list"

for args in "udev" "udev install" "udev rule"; do
    # shellcheck disable=SC2086 # the words are the arguments
    run udev "" $args
    expect udev 2 - "vexil: udev rules exist only on Linux"
done

# Usage errors exit 2 and open nothing; arguments arrive as UTF-8, so a
# non-ASCII value is echoed intact.
run bad_device "007d" set dpi 800 --device "no such mouse"
expect bad_device 2 - "invalid --device: invalid argument: expected VID:PID"
run bad_value "007d" set dpi Mäus
expect bad_value 2 - -
grep -q "'Mäus' is not a decimal number" "$work/bad_value.err" || fail "bad_value: $(cat "$work/bad_value.err")"
for name in bad_device bad_value; do
    grep -q " open " "$work/$name.log" 2>/dev/null && fail "$name: a device was opened"
done

# A mouse added from a probe: saved into the file VEXIL_MICE_FILE names
# (its folder made), then used as a built-in model, then forgotten.
export VEXIL_MICE_FILE="$work/added/mice.json"
new_mouse="00e0,product=Razer New Mouse,ids=1f,absent=idle/battery,leds=04"
run save "$new_mouse" probe 1532:00e0 --save
expect save 0 - ""
grep -q "^Added Razer New Mouse (1532:00e0) to " "$work/save.out" || fail "save: $(cat "$work/save.out")"
grep -q '"id": "1532:00e0"' "$VEXIL_MICE_FILE" || fail "save: the models file holds no record"
run added_info "$new_mouse" info --json
expect added_info 0 - ""
grep -q '"model":"Razer New Mouse","vendor_id":5426,"product_id":224,"id":"1532:00e0","added":true' \
    "$work/added_info.out" || fail "added_info: $(cat "$work/added_info.out")"
run forget "" forget 1532:00e0
expect forget 0 - ""
[ "$(cat "$VEXIL_MICE_FILE")" = "[]" ] || fail "forget: the models file holds $(cat "$VEXIL_MICE_FILE")"
unset VEXIL_MICE_FILE

checks_done "PASS: info, list and probe JSON as on Linux, version, help without udev, udev refused, usage errors, a model added and forgotten"
