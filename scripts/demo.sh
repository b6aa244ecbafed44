#!/usr/bin/env bash
# Runs Quillon on the bundled demo database.
# Usage: scripts/demo.sh [EDITOR COMMAND...]
#   Starts catalog-server with samples/orders.sql on a free loopback port, Quillon with a settings
#   folder of its own (build/demo/config) whose last logon names that server, and a text editor
#   to type into (mousepad on build/demo/scratch.sql, or the command given; "none" starts none).
#   Everything it started stops when Quillon ends or on Ctrl+C.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [ -z "${DISPLAY:-}" ]; then
    echo "demo: no X display; run it on your desktop, or on a virtual one with: xvfb-run -a -s '-screen 0 1280x800x24' scripts/demo.sh" >&2
    exit 1
fi
echo "Quillon demo: log on to database Orders as user demo with password demo (type demo into Password, then OK)."

build=${QUILLON_BUILD_DIR:-$root/build}
demo=$build/demo
pids=()
cleanup() {
    trap - EXIT INT TERM
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$root/scripts/install-deps.sh" >/dev/null
if [ ! -f "$build/build.ninja" ]; then
    echo "demo: building Quillon (once; a few minutes)"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target quillon catalog-server quillon_help >"$build/demo-build.log" 2>&1 ||
    { cat "$build/demo-build.log" >&2; echo "demo: the build failed" >&2; exit 1; }
mkdir -p "$demo/config/Brackwell"

# Without a window manager (a bare xvfb-run) nothing could be brought forward: start openbox.
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    openbox --sm-disable --config-file "$root/scripts/x11/openbox-rc.xml" >"$demo/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
fi

: >"$demo/server.log"  # there before the server opens it: the wait below reads it at once
"$build/bin/catalog-server" --port 0 --encryption required --database Orders \
    --script "$root/samples/orders.sql" \
    >"$demo/server.log" 2>&1 &
pids+=($!)
server=""
for _ in $(seq 1 200); do
    server=$(sed -nE 's/^listening on ([^:]+):([0-9]+)$/\1,\2/p' "$demo/server.log")
    [ -n "$server" ] && break
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.05
done
if [ -z "$server" ]; then
    cat "$demo/server.log" >&2
    echo "demo: catalog-server did not start" >&2
    exit 1
fi
echo "demo: catalog-server is listening on $server (log: $demo/server.log)"

# The last logon points at the demo server; the rest of the demo's settings stay between runs.
conf=$demo/config/Brackwell/Quillon.conf
touch "$conf"
sed -i -E '/^LOGON:(SERVER|DATABASE|USERNAME|USETRUSTEDCONNECTION)=/Id' "$conf"
printf 'LOGON:SERVER=%s\nLOGON:DATABASE=Orders\nLOGON:USERNAME=demo\nLOGON:USETRUSTEDCONNECTION=0\n' \
    "$server" >>"$conf"

if [ $# -eq 0 ]; then
    [ -f "$demo/scratch.sql" ] || printf -- '-- Type here; Win+Space brings Quillon forward.\nSELECT \n' >"$demo/scratch.sql"
    set -- mousepad "$demo/scratch.sql"
fi
if [ "$1" != "none" ]; then
    # GSETTINGS_BACKEND=memory: mousepad keeps its settings without a session bus.
    GSETTINGS_BACKEND=${GSETTINGS_BACKEND:-memory} "$@" >"$demo/editor.log" 2>&1 &
    pids+=($!)
    # The connect window must come up after the editor's window, or the editor takes the focus.
    for _ in $(seq 1 100); do
        [ -n "$(xdotool search --onlyvisible --pid "${pids[-1]}" 2>/dev/null)" ] && break
        kill -0 "${pids[-1]}" 2>/dev/null || break
        sleep 0.1
    done
fi

XDG_CONFIG_HOME=$demo/config "$build/bin/quillon" &
quillon=$!
pids+=("$quillon")
wait "$quillon" || true
