# shellcheck shell=bash disable=SC2154 # the variables named below come from the scripts sourcing this file
# A fresh test system from a base that scripts/make-base-system made,
# sourced by scripts/check-clean-systems and scripts/check-source-build.
# Expects $systems (the folder holding base-<release>) and a private mount
# namespace (enter_private_namespaces): the mounts made here end with it.
#
# The system is an overlay: the base is its read-only lower layer and every
# change lands in an upper layer in memory (tmpfs), so the base never sees
# what a check installs, the copy costs no time, and dropping the system
# writes and deletes nothing on disk. A layer kept on disk (layer_system)
# may lie between the two, such as a source build's installed packages.

# enter_private_namespaces SCRIPT ARGUMENTS...: unless the script already
# runs there, runs it again as the first process of private mount and PID
# namespaces, so no mount and no process outlives it. As that first
# process, the shell ends on a signal only when it says so.
enter_private_namespaces() {
    [ "${VEXIL_CLEAN_SYSTEMS_NAMESPACE:-}" = 1 ] && return 0
    VEXIL_CLEAN_SYSTEMS_NAMESPACE=1 exec unshare --mount --propagation private --pid --fork --mount-proc --kill-child \
        "$@"
}

# base_of <release>: the base system's folder, when it is complete.
base_of() {
    local base=$systems/base-$1
    [ -f "$base/complete" ] || { echo "no complete base system in $base (scripts/make-base-system $1 $base)" >&2; return 1; }
    echo "$base/root"
}

# new_system <release> <name> [layer]: mounts the system at $system, with
# /proc, /dev (and /dev/shm), the host's X socket folder, its resolv.conf, a
# private empty run-time folder for XDG_RUNTIME_DIR and a package cache
# shared by the checks of one release. A layer (a folder layer_system
# filled) lies over the base. With $private_x_sockets set to 1 the X socket
# folder is the system's own, for tests that start their own X server.
new_system() {
    local lower
    lower=$(base_of "$1") || return 1
    [ -z "${3:-}" ] || lower=$3/upper:$lower
    run_dir=$systems/run-$2
    system=$run_dir/root
    mkdir -p "$run_dir" &&
        mount -t tmpfs tmpfs "$run_dir" &&
        mkdir "$run_dir/upper" "$run_dir/work" "$system" &&
        mount -t overlay overlay -o "lowerdir=$lower,upperdir=$run_dir/upper,workdir=$run_dir/work" "$system" &&
        mount_into_system "$1"
}

# layer_system <release> <folder>: mounts the system at $system like
# new_system, but its changes land in <folder>/upper on disk, which a later
# new_system can lay over the base.
layer_system() {
    local lower
    lower=$(base_of "$1") || return 1
    run_dir=$2
    system=$run_dir/root
    mkdir -p "$run_dir/upper" "$run_dir/work" "$system" &&
        mount -t overlay overlay -o "lowerdir=$lower,upperdir=$run_dir/upper,workdir=$run_dir/work" "$system" &&
        mount_into_system "$1"
}

# mount_into_system <release>: what every system gets (see new_system).
mount_into_system() {
    mkdir -p "$systems/cache-$1" &&
        mount -t proc proc "$system/proc" &&
        mount --rbind /dev "$system/dev" &&
        mkdir -p "$system/tmp/.X11-unix" &&
        if [ "${private_x_sockets:-0}" != 1 ]; then mount --bind /tmp/.X11-unix "$system/tmp/.X11-unix"; fi &&
        install -d -m 0700 "$system$runtime_dir_inside" &&
        mount --bind "$systems/cache-$1" "$system/var/cache/apt/archives" &&
        cp -L /etc/resolv.conf "$system/etc/resolv.conf"
}

# The programs' XDG_RUNTIME_DIR inside a system: private and empty, so no
# session of the host's reaches them.
runtime_dir_inside=/run/vexil-test-runtime

# drop_system: ends whatever still runs inside the system and unmounts it
# with its upper layer.
drop_system() {
    [ -n "${system:-}" ] || return 0
    local process
    for process in /proc/[0-9]*; do
        if [ "$(readlink "$process/root" 2>/dev/null)" = "$system" ]; then kill -9 "${process#/proc/}" 2>/dev/null; fi
    done
    sleep 0.2
    if mountpoint -q "$run_dir"; then
        umount -R "$run_dir" && rmdir "$run_dir"
    else
        umount -R "$system"
    fi
    system=
}

# in_system COMMAND...: runs COMMAND inside the system with a plain
# environment: no Wayland display, the private run-time folder, and the X
# display when one is set; VAR=value words before it are added to that
# environment. With $offline set to 1 it runs in a new network namespace of
# its own, without network.
in_system() {
    ${offline:+unshare --net} chroot "$system" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 XDG_RUNTIME_DIR="$runtime_dir_inside" ${DISPLAY:+DISPLAY="$DISPLAY"} "$@"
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
