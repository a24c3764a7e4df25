# shellcheck shell=sh
# What the scripts and the shell tests share, sourced by them:
#
#   cd "$(dirname "$0")/.." && . scripts/lib/common.sh                 (scripts/*)
#   vexil_root=<the repository>; . "$vexil_root/scripts/lib/common.sh"  (tests)
#
# Plain POSIX sh: the end-to-end tests run it with sh from CTest.

# The repository: the sourcing script names it, or runs from there.
vexil_root=${vexil_root:-$PWD}

# fail MESSAGE...: reports one failed check on standard error (after
# "$check_name: " when the script sets check_name) and counts it in
# $failures; the script goes on, and checks_done ends it. A script whose
# later steps need the earlier ones sets stop_on_failure=1: fail then runs
# the script's on_stop function, if it has one, and exits 1.
failures=0
fail() {
    echo "${check_name:+$check_name: }FAIL: $*" >&2
    failures=$((failures + 1))
    if [ -n "${stop_on_failure:-}" ]; then
        if command -v on_stop >/dev/null 2>&1; then on_stop; fi
        exit 1
    fi
}

# pass MESSAGE...: reports one check that passed.
pass() { echo "${check_name:+$check_name: }ok: $*"; }

# checks_done [SUMMARY]: exits 1 when any check failed, else prints SUMMARY
# (default "all checks passed").
checks_done() {
    if [ "$failures" -gt 0 ]; then
        echo "${check_name:+$check_name: }$failures check(s) failed" >&2
        exit 1
    fi
    echo "${check_name:+$check_name: }${1:-all checks passed}"
}

# quiet COMMAND...: runs COMMAND with all its standard descriptors on
# /dev/null. Wine's helper processes outlive the program that started them
# and inherit its descriptors, so a wine that holds a pipe would keep its
# reader (ctest, a $(...)) waiting.
quiet() { "$@" </dev/null >/dev/null 2>&1; }

# private_session_environment DIR: the environment the programs a test
# starts get, the same everywhere: no Wayland display (they use the test's
# X server), and DIR, made here empty with mode 0700, as their
# XDG_RUNTIME_DIR, so nothing of the developer's session (its compositor's
# socket, its bus) reaches them.
private_session_environment() {
    unset WAYLAND_DISPLAY
    mkdir -m 0700 "$1" || return 1
    XDG_RUNTIME_DIR=$1
    export XDG_RUNTIME_DIR
}

# can_run_as_root: true when as_root can run anything (root, or sudo).
can_run_as_root() { [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null 2>&1; }

# as_root COMMAND...: runs COMMAND as root, through sudo unless already root.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# wine_environment [PREFIX]: exports the Wine settings every run here uses:
# the prefix (default build/windows/wineprefix), no debug channels, and no
# Mono or Gecko installer prompts. The windows test preset in
# CMakePresets.json, which cannot source this file, repeats these values:
# keep the two in step.
wine_environment() {
    WINEPREFIX=${1:-$vexil_root/build/windows/wineprefix}
    WINEDEBUG=-all
    WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
}

# start_xvfb LOG_DIR: starts Xvfb on the first free display number, which
# the server picks itself (so runs side by side never take the same one),
# and exports DISPLAY; its pid is in $xvfb, its number and log in LOG_DIR.
# Returns 1 when it did not start within 10 s.
start_xvfb() {
    mkdir -p "$1"
    rm -f "$1/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$1/display" ] && break
        sleep 0.1
    done
    [ -s "$1/display" ] || { echo "Xvfb did not start: $(cat "$1/xvfb.log")" >&2; return 1; }
    DISPLAY=:$(cat "$1/display")
    export DISPLAY
}

# host_tool_close_window BUILD_DIR: prints the path of the helper that asks
# a window, by its title, to close the way a window manager does
# (vexil-gui/test/close_window.cpp). It runs on the build host, also for the
# Windows build under Wine, so it is compiled here with the host's c++ into
# BUILD_DIR/host-tools, again only when the source is newer. Tests running
# side by side may both compile it: each writes its own file and renames it
# into place, which is atomic, so neither sees a half-written program.
host_tool_close_window() {
    _source=$vexil_root/vexil-gui/test/close_window.cpp
    _tool=$1/host-tools/vexil_close_window
    if [ ! -x "$_tool" ] || [ -n "$(find "$_source" -newer "$_tool")" ]; then
        mkdir -p "$1/host-tools" || return 1
        _partial=$(mktemp "$_tool.XXXXXX") || return 1
        if ! c++ -std=c++20 -O1 -Wall -Wextra -o "$_partial" "$_source" -lX11 >&2 ||
            ! chmod 755 "$_partial" || ! mv -f "$_partial" "$_tool"; then
            rm -f "$_partial"
            return 1
        fi
    fi
    echo "$_tool"
}

# The oldest systems the Linux programs run on: Ubuntu 22.04's glibc and
# the C++ run-time of GCC 12.
OLDEST_GLIBC=2.35
OLDEST_GLIBCXX=3.4.30

# highest_symbol_version FILE PREFIX: the highest version of PREFIX (GLIBC
# or GLIBCXX) that the ELF file's imported symbols require, or nothing.
highest_symbol_version() {
    objdump -T "$1" | sed -n "s/.*[( ]$2_\([0-9][0-9.]*\)[) ].*/\1/p" | sort -uV | tail -n 1
}

# check_symbol_versions FILE...: each file needs no glibc and no C++
# run-time newer than the oldest supported systems have.
check_symbol_versions() {
    for file in "$@"; do
        for pair in "GLIBC $OLDEST_GLIBC" "GLIBCXX $OLDEST_GLIBCXX"; do
            name=${pair% *}
            oldest=${pair#* }
            needed=$(highest_symbol_version "$file" "$name")
            if [ -z "$needed" ] || [ "$(printf '%s\n%s\n' "$needed" "$oldest" | sort -V | tail -n 1)" = "$oldest" ]; then
                pass "$(basename "$file") needs ${name}_${needed:-none} (at most ${name}_$oldest)"
            else
                fail "$(basename "$file") needs ${name}_$needed, newer than ${name}_$oldest"
            fi
        done
    done
}
