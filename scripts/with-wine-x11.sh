#!/usr/bin/env bash
# Runs a Windows program under Wine on a private X server, in a Wine virtual desktop: Wine places
# and activates the windows itself, as a window manager would, inside one X window.
#   with-wine-x11.sh --prefix=DIR PROGRAM.exe [ARG...]
#   with-wine-x11.sh --prefix=DIR --host COMMAND [ARG...]
# The second form runs a host command (a test harness that starts Windows programs itself, and
# drives them with xdotool) with DISPLAY and WINEPREFIX set.
# The prefix's Wine processes (its desktop process holds the X connection) are ended with the
# program, so the next run starts on its own display; runs that share a prefix must not overlap
# (CTest: RESOURCE_LOCK). Listing tests (--gtest_list_tests) needs no screen.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case "${1:-}" in
    --prefix=*) prefix=${1#--prefix=}; shift ;;
    *) echo "usage: with-wine-x11.sh --prefix=DIR [--host] PROGRAM [ARG...]" >&2; exit 2 ;;
esac
host=no
if [ "${1:-}" = "--host" ]; then
    host=yes
    shift
fi
for arg in "$@"; do
    if [ "$arg" = "--gtest_list_tests" ]; then
        exec "$here/wine-run.sh" --prefix="$prefix" "$@"
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quillon-wine-x11.XXXXXX")
xvfb_pid=""
watchdog_pid=""
cleanup() {
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
    [ -z "$watchdog_pid" ] || kill "$watchdog_pid" 2>/dev/null
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

source "$here/x11/start-xvfb.sh"
start_xvfb with-wine-x11

# A Wine left from an earlier run of this prefix would serve the program on that run's display.
WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1

# The prefix is made once with the virtual desktop switched on: without a window manager to
# answer, Wine would wait seconds for each top-level window that it hides.
desktop_ready=$prefix/.quillon-virtual-desktop
if [ ! -f "$desktop_ready" ]; then
    "$here/wine-run.sh" --prefix="$prefix" --init || exit 1
    export WINEPREFIX=$prefix WINEDEBUG=-all
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 &&
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f \
            >/dev/null 2>&1 || { echo "with-wine-x11: no virtual desktop in $prefix" >&2; exit 1; }
    wineserver -w
    unset WINEPREFIX
    touch "$desktop_ready"
fi

# Stops the X server even if this script is killed without a chance to clean up.
parent=$$
(
    trap - EXIT HUP INT TERM
    while kill -0 "$parent" 2>/dev/null; do sleep 1; done
    kill "$xvfb_pid" 2>/dev/null
) </dev/null >/dev/null 2>&1 &
watchdog_pid=$!

if [ "$host" = yes ]; then
    export WINEPREFIX=$prefix
    "$@"
else
    "$here/wine-run.sh" --prefix="$prefix" "$@"
fi
