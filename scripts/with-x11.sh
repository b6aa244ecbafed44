#!/usr/bin/env bash
# Runs a command on a private X server: Xvfb on a free display with openbox as window manager.
# Usage: scripts/with-x11.sh COMMAND [ARGS...]
# The display is chosen by Xvfb itself (-displayfd), so parallel runs never collide. Both servers
# are stopped when the command ends, fails or this script is killed (a watchdog covers SIGKILL).
# Listing tests (--gtest_list_tests) needs no screen and runs the command directly.
set -uo pipefail

for arg in "$@"; do
    if [ "$arg" = "--gtest_list_tests" ]; then
        exec "$@"
    fi
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quillon-x11.XXXXXX")
xvfb_pid=""
wm_pid=""
watchdog_pid=""

cleanup() {
    local pid
    for pid in $watchdog_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null
    done
    for pid in $wm_pid $xvfb_pid; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

source "$here/x11/start-xvfb.sh"
start_xvfb with-x11
export QT_QPA_PLATFORM=xcb
export XDG_SESSION_TYPE=x11
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ]; then
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"
fi

openbox --sm-disable --config-file "$here/x11/openbox-rc.xml" >"$work/openbox.log" 2>&1 &
wm_pid=$!

# The window manager is ready once it has announced itself on the root window.
for _ in $(seq 1 200); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        break
    fi
    if ! kill -0 "$wm_pid" 2>/dev/null; then
        echo "with-x11: openbox exited" >&2
        cat "$work/openbox.log" >&2
        exit 1
    fi
    sleep 0.05
done

# Announced is not yet ready: openbox can leave a window mapped while it is still starting up
# unmanaged, and never shown. It is ready once it manages a window mapped now; a probe window it
# has not managed after a while is mapped anew.
clients() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '# 0x'; }
wm_ready=""
for _ in $(seq 1 10); do
    xmessage -name quillon-wm-probe probe >/dev/null 2>&1 &
    probe_pid=$!
    for _ in $(seq 1 40); do
        if clients; then
            wm_ready=1
            break
        fi
        sleep 0.05
    done
    kill "$probe_pid" 2>/dev/null
    wait "$probe_pid" 2>/dev/null
    [ -z "$wm_ready" ] || break
done
if [ -z "$wm_ready" ]; then
    echo "with-x11: openbox manages no windows" >&2
    cat "$work/openbox.log" >&2
    exit 1
fi
# The command starts on an empty desktop.
for _ in $(seq 1 200); do
    clients || break
    sleep 0.05
done

# Stops both servers even if this script is killed without a chance to clean up.
parent=$$
(
    trap - EXIT HUP INT TERM
    while kill -0 "$parent" 2>/dev/null; do sleep 1; done
    kill "$wm_pid" "$xvfb_pid" 2>/dev/null
) </dev/null >/dev/null 2>&1 &
watchdog_pid=$!

"$@"
