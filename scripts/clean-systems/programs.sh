# shellcheck shell=bash disable=SC2154 # the variables named below come from scripts/check-clean-systems
# The checks of the installed programs inside a test system, the same for
# the Debian package and the tarball; sourced by scripts/check-clean-systems.
# Expects $system (see system.sh), $hidsim (the simulated mouse's library),
# $closer (the close-request helper, run on the host), $cli_data (the
# command's expected JSON), $repo, and the functions pass, fail and in_system.

# libraries_found <label> <file inside the system>... [-- VAR=value...]:
# every library the files link is found; names each missing one.
libraries_found() {
    local label=$1 file missing all_found=0
    shift
    for file in "$@"; do
        missing=$(in_system ${library_path:+LD_LIBRARY_PATH="$library_path"} ldd "$file" | awk '/not found/ { print $1 }' | tr '\n' ' ')
        if [ -n "$missing" ]; then
            fail "$label: $file needs ${missing% }, which this system lacks"
            all_found=1
        fi
    done
    [ "$all_found" -eq 0 ] && pass "$label: every library the programs and libhidsim.so link is found"
    return "$all_found"
}

# check_programs <label> <folder of vexil and vexil-gui inside the system>:
# the command's version, list and info (its JSON byte for byte the expected
# files'), and the window with the simulated mouse preloaded. With
# $library_path set, LD_LIBRARY_PATH names it.
check_programs() {
    local label=$1 bin=$2
    mkdir -p "$system/opt/vexil-test"
    cp "$hidsim" "$system/opt/vexil-test/libhidsim.so"
    if ! libraries_found "$label" "$bin/vexil" "$bin/vexil-gui" "$bin/vexil-tray" /opt/vexil-test/libhidsim.so; then
        echo "check-clean-systems: skipped: the programs' runs on $label, which cannot start without those libraries"
        return
    fi

    local sim=(LD_PRELOAD=/opt/vexil-test/libhidsim.so ${library_path:+LD_LIBRARY_PATH="$library_path"})
    local mice args expected output
    # HIDSIM_MICE | arguments | expected standard output: a file in
    # $cli_data, or /regex/ that the output matches
    while IFS='|' read -r mice args expected; do
        # shellcheck disable=SC2086 # the arguments split at spaces
        if ! output=$(in_system "${sim[@]}" HIDSIM_MICE="$mice" "$bin/vexil" $args 2>&1); then
            fail "$label: vexil $args failed: $output"
        elif [[ $expected == /*/ ]] && ! [[ $output =~ ${expected:1:-1} ]]; then
            fail "$label: vexil $args printed '$output'"
        elif [[ $expected != /*/ ]] && [ "$output" != "$(cat "$cli_data/$expected")" ]; then
            fail "$label: vexil $args differs from $expected: $output"
        else
            pass "$label: vexil $args"
        fi
    done <<'EOF_CASES'
|--version|/^vexil [^ ]+ \([0-9a-f]{12}, built /
007c|list|/Razer DeathAdder V2 Pro \(Wired\) +1532:007c +0 +/dev/hidsim0 +ok/
0067,open_error=Permission denied;0084;00e0,product=Razer New Mouse|list --json|list-json.out
007d,battery=40,charging=1,threshold=20,idle=600|info --json|info-json.out
EOF_CASES
    check_added_model "$label" "$bin" "${sim[@]}"
    # The tray needs a session bus to show anything; here it only has to
    # start and answer.
    if output=$(in_system "$bin/vexil-tray" --version 2>&1) && [[ $output =~ ^vexil-tray\ [^\ ]+\ \( ]]; then
        pass "$label: vexil-tray --version"
    else
        fail "$label: vexil-tray --version printed '$output'"
    fi
    check_window "$label" "$bin"
}

# check_window <label> <folder of vexil-gui>: the window maps, the connect
# reads reach the simulated mouse, and the window manager's close request
# ends it with status 0. Runs in a subshell: the end-to-end test's steps end
# it at the first failure, after showing the window's output and the log.
check_window() {
    local label=$1 bin=$2
    local run_dir_inside=/tmp/vexil-window
    if (
        work=$system$run_dir_inside
        vexil_root=$repo
        mkdir -p "$work"
        # shellcheck source=vexil-gui/test/e2e_steps.sh
        . "$repo/vexil-gui/test/e2e_steps.sh"
        in_system "${sim[@]}" HIDSIM_MICE=007c HIDSIM_LOG="$run_dir_inside/hidsim.log" \
            "$bin/vexil-gui" -v >"$work/vexil-gui.out" 2>&1 &
        pid=$!
        i=0
        until xdotool search --onlyvisible --name "^$title\$" >/dev/null; do
            i=$((i + 1))
            [ "$i" -le 300 ] && kill -0 "$pid" 2>/dev/null || fail "no window mapped"
            sleep 0.1
        done
        wait_for read 10 "$work/hidsim.log" 300 || fail "the connect reads did not reach the simulated mouse"
        close_and_expect_success vexil-gui
    ); then
        pass "$label: vexil-gui mapped \"Vexil Configurator\", connected and closed with status 0"
    else
        fail "$label: vexil-gui (output above)"
    fi
}

# What `vexil probe --save` leaves as root, as file_tree lists it: the
# models file in its folder, and the added models' udev rule.
ADDED_MODEL_PATHS=(./etc/vexil ./etc/vexil/mice.json ./etc/udev/rules.d/71-vexil-added.rules)

# check_added_model <label> <folder of vexil> <preload...>: as root, a
# simulated mouse the catalogue lacks is probed and saved (the models file
# and the added rule written), read as an added model, forgotten (both
# gone again) and saved once more, so that what a purge must remove is
# there. The system has no udevadm; the command says so and goes on. Its
# rules folder is made first, as udev's package would have it.
check_added_model() {
    local label=$1 bin=$2 output
    shift 2
    install -d -m 0755 "$system/etc/udev/rules.d"
    local vexil=("$@" HIDSIM_MICE="00e0,product=Razer New Mouse,ids=1f" "$bin/vexil")
    local models=$system/etc/vexil/mice.json rule=$system/etc/udev/rules.d/71-vexil-added.rules
    if ! output=$(in_system "${vexil[@]}" probe 1532:00e0 --save 2>&1); then
        fail "$label: vexil probe 1532:00e0 --save failed: $output"
    elif ! grep -q '"id": "1532:00e0"' "$models" || ! grep -qF 'KERNELS=="*:1532:00E0.*"' "$rule" ||
        [ "$(stat -c %a "$models" "$system/etc/vexil" "$rule")" != $'644\n755\n644' ]; then
        fail "$label: vexil probe --save left no readable models file or added rule: $output"
    elif ! output=$(in_system "${vexil[@]}" info 2>&1) || ! [[ $output == *"Razer New Mouse (added)"* ]]; then
        fail "$label: vexil info of the added model printed '$output'"
    elif ! output=$(in_system "${vexil[@]}" forget 1532:00e0 2>&1) || [ -e "$rule" ] ||
        [ "$(cat "$models")" != "[]" ]; then
        fail "$label: vexil forget left the model or its rule: $output"
    elif ! output=$(in_system "${vexil[@]}" probe 1532:00e0 --save 2>&1); then
        fail "$label: vexil probe --save after forget failed: $output"
    else
        pass "$label: vexil probe --save as root adds a model and its rule, info reads it, forget removes both"
    fi
}
