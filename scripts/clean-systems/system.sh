# shellcheck shell=bash disable=SC2154 # the variables named below come from scripts/check-clean-systems
# A fresh test system from a base that scripts/make-base-system made,
# sourced by scripts/check-clean-systems. Expects $systems (the folder
# holding base-<release>) and a private mount namespace: the mounts made here
# end with it.
#
# The system is an overlay: the base is its read-only lower layer and every
# change lands in an upper layer in memory (tmpfs), so the base never sees
# what a check installs, the copy costs no time, and dropping the system
# writes and deletes nothing on disk.

# new_system <release> <name>: mounts the system at $system, with /proc,
# /dev, the host's X socket folder, its resolv.conf and a package cache
# shared by the checks of one release.
new_system() {
    local base=$systems/base-$1
    [ -f "$base/complete" ] || { echo "no complete base system in $base (scripts/make-base-system $1 $base)" >&2; return 1; }
    run_dir=$systems/run-$2
    system=$run_dir/root
    mkdir -p "$run_dir" "$systems/cache-$1" &&
        mount -t tmpfs tmpfs "$run_dir" &&
        mkdir "$run_dir/upper" "$run_dir/work" "$system" &&
        mount -t overlay overlay -o "lowerdir=$base/root,upperdir=$run_dir/upper,workdir=$run_dir/work" "$system" &&
        mount -t proc proc "$system/proc" &&
        mount --rbind /dev "$system/dev" &&
        mkdir -p "$system/tmp/.X11-unix" &&
        mount --bind /tmp/.X11-unix "$system/tmp/.X11-unix" &&
        mount --bind "$systems/cache-$1" "$system/var/cache/apt/archives" &&
        cp -L /etc/resolv.conf "$system/etc/resolv.conf"
}

# drop_system: ends whatever still runs inside the system and unmounts it
# with its upper layer.
drop_system() {
    [ -n "${system:-}" ] || return 0
    local process
    for process in /proc/[0-9]*; do
        if [ "$(readlink "$process/root" 2>/dev/null)" = "$system" ]; then kill -9 "${process#/proc/}" 2>/dev/null; fi
    done
    sleep 0.2
    umount -R "$run_dir" && rmdir "$run_dir"
    system=
}

# in_system COMMAND...: runs COMMAND inside the system with a plain
# environment; VAR=value words before it are added to that environment.
in_system() {
    chroot "$system" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" "$@"
}

# file_tree: every path in the system, less apt's and dpkg's own records,
# caches and logs, the temporary and run-time files, root's home (where the
# programs that ran keep caches of their own), the backups of /etc's user
# and group files, and the icon caches other packages' triggers rebuild.
file_tree() {
    (cd "$system" && find . -xdev \( -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/cache \
        -o -path ./var/log -o -path ./tmp -o -path ./run -o -path ./root -o -path ./etc/ld.so.cache \
        -o -path './etc/*-' -o -name icon-theme.cache \) -prune -o -print | sort)
}
