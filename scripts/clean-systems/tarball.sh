# shellcheck shell=bash disable=SC2154 # the variables named below come from scripts/check-clean-systems
# The Linux tarball in a fresh system into which apt installed only the
# packages data/linux-tarball-packages.txt names (and their dependencies,
# without Recommends): the programs run from the unpacked folder; sourced by
# scripts/check-clean-systems. Expects $repo, $logs, and the functions of
# system.sh and programs.sh. With $tarball_library_path set to 1 (a tarball
# built before its programs found lib/ on their own), LD_LIBRARY_PATH names
# the unpacked lib/.

check_tarball() {
    local release=$1 tarball=$2 label="$1 tarball"
    local packages
    mapfile -t packages < <(sed 's/#.*//; /^[[:space:]]*$/d' "$repo/data/linux-tarball-packages.txt")
    step "$label: fresh system" new_system "$release" "tarball-$release" || { fail "$label: no test system"; return; }
    local install_log=$logs/$release-tarball-install.log
    if step "$label: apt-get install" logged "$install_log" in_system DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${packages[@]}"; then
        pass "$label: apt-get install ${packages[*]}"
    else
        fail "$label: apt-get install ${packages[*]} failed: $(tail -n 10 "$install_log")"
        step "$label: drop system" drop_system
        return
    fi

    local unpacked=/opt/vexil-tarball
    mkdir -p "$system$unpacked"
    tar -xzf "$tarball" -C "$system$unpacked"
    # The programs sit in bin/, at the top or under the tarball's one folder.
    local gui
    gui=$(cd "$system" && find ".$unpacked" -maxdepth 3 -path '*/bin/vexil-gui' | head -n 1)
    if [ -z "$gui" ]; then
        fail "$label: $(basename "$tarball") holds no bin/vexil-gui"
    else
        local bin=${gui#.} library_path=
        bin=${bin%/vexil-gui}
        # shellcheck disable=SC2034 # check_programs reads it
        if [ "${tarball_library_path:-0}" = 1 ]; then library_path=${bin%/bin}/lib; fi
        check_programs "$label" "$bin"
    fi
    step "$label: drop system" drop_system
}
