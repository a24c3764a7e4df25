# shellcheck shell=bash disable=SC2154 # the variables named below come from scripts/check-clean-systems
# The Debian package in a fresh system of one release: apt installs it
# with its dependencies (and the default Recommends, as a user gets them),
# the programs work, and a purge takes away all it installed; sourced by
# scripts/check-clean-systems. Expects $deb, $extra_debs (packages installed
# alongside it, for a by-hand test), $logs, and the functions step, logged
# and those of system.sh and programs.sh.

check_deb() {
    local release=$1 label="$1 .deb"
    step "$label: fresh system" new_system "$release" "deb-$release" || { fail "$label: no test system"; return; }
    mkdir -p "$system/tmp/packages"
    cp "$deb" "${extra_debs[@]}" "$system/tmp/packages/"
    local packages=("/tmp/packages/$(basename "$deb")") extra
    for extra in "${extra_debs[@]}"; do packages+=("/tmp/packages/$(basename "$extra")"); done
    local install_log=$logs/$release-deb-install.log
    if step "$label: apt-get install" logged "$install_log" in_system DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q "${packages[@]}"; then
        pass "$label: apt-get install ./$(basename "$deb")"
    else
        # apt's reason: the unmet dependencies, or the last lines.
        fail "$label: apt-get install ./$(basename "$deb") failed:"
        { grep -A20 'unmet dependencies' "$install_log" || tail -n 20 "$install_log"; } | sed 's/^/    /' >&2
        # The simulated mouse's own libraries, named even without the package.
        mkdir -p "$system/opt/vexil-test"
        cp "$hidsim" "$system/opt/vexil-test/libhidsim.so"
        libraries_found "$label" /opt/vexil-test/libhidsim.so || true
        step "$label: drop system" drop_system
        return
    fi

    check_programs "$label" /usr/bin
    rm -rf "$system/opt/vexil-test" "$system/tmp/vexil-window" "$system/tmp/packages"
    # The programs' checks end with an added model saved: its files are the
    # package's to remove on purge.
    check_purge "$label" "${ADDED_MODEL_PATHS[@]}"
    step "$label: drop system" drop_system
}

# check_purge <label> [path...]: apt-get purge removes every file the
# package listed, and the paths given (what it did not install but removes),
# and nothing else, adds nothing, and leaves no path naming Vexil.
check_purge() {
    local label=$1 listed installed changes
    shift
    listed=$({ in_system dpkg-query -L vexil | sed 's|^|.|'; [ $# -eq 0 ] || printf '%s\n' "$@"; } | sort)
    installed=$(file_tree)
    if ! step "$label: apt-get purge" logged "$logs/$release-deb-purge.log" in_system DEBIAN_FRONTEND=noninteractive \
        apt-get purge -y -q vexil; then
        fail "$label: apt-get purge vexil failed: $(tail -n 5 "$logs/$release-deb-purge.log")"
        return
    fi
    # What went that the package did not list, and what came.
    changes=$(
        diff <(echo "$installed") <(file_tree) | sed -n 's/^< //p' | comm -23 - <(echo "$listed") | sed 's/^/  removed, not listed: /'
        diff <(echo "$installed") <(file_tree) | sed -n 's/^> /  added: /p'
        while read -r path; do
            if [ -e "$system/$path" ] && [ ! -d "$system/$path" ]; then echo "  left: $path"; fi
        done <<<"$listed"
        file_tree | grep -i vexil | sed 's/^/  names Vexil: /'
    )
    if [ -z "$changes" ]; then
        pass "$label: apt-get purge removes exactly the package's files${*:+ and $*}, and leaves no path naming Vexil"
    else
        fail "$label: apt-get purge:"$'\n'"$changes"
    fi
}
