#!/usr/bin/env bash
# The real program as a user meets it, on the demo database (samples/orders.sql) served by
# catalog-server on loopback: start to the connect window, OK to the main window, memory, and
# idle CPU; each start measured RUNS times (median). Needs an X display with a window manager:
#   scripts/with-x11.sh bench/program/program_bench.sh [RUNS] [IDLE_SECONDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${QUILLON_BUILD_DIR:-$root/build}
runs=${1:-5}
idle_seconds=${2:-10}
work=$(mktemp -d)
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
active_is() { [[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" == $1 ]]; }
until_active() {
    local deadline=$(($(now_ms) + 30000))
    until active_is "$1"; do
        [ "$(now_ms)" -lt "$deadline" ] || { echo "timed out waiting for $1" >&2; exit 1; }
        sleep 0.005
    done
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

"$build/bin/catalog-server" --port 0 --database Orders --script "$root/samples/orders.sql" \
    >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do grep -q '^listening on ' "$work/server.log" && break; sleep 0.05; done
server=$(sed -nE 's/^listening on ([^:]+):([0-9]+)$/\1,\2/p' "$work/server.log")
mkdir -p "$work/app" "$work/config/Brackwell"
cp "$build/bin/quillon" "$build/bin/quillon.chm" "$work/app/"
printf 'LOGON:SERVER=%s\nLOGON:DATABASE=Orders\nLOGON:USERNAME=demo\n' "$server" \
    >"$work/config/Brackwell/Quillon.conf"

connect_ms=()
main_ms=()
for run in $(seq 1 "$runs"); do
    start=$(now_ms)
    XDG_CONFIG_HOME=$work/config "$work/app/quillon" >>"$work/quillon.log" 2>&1 &
    quillon=$!
    until_active 'Connect to MS SQL Server'
    shown=$(now_ms)
    xdotool type demo
    ok=$(now_ms)
    xdotool key Return
    until_active 'Quillon 1.7'
    opened=$(now_ms)
    connect_ms+=($((shown - start)))
    main_ms+=($((opened - ok)))
    if [ "$run" -lt "$runs" ]; then
        kill "$quillon"
        wait "$quillon" 2>/dev/null || true
    fi
done
pids+=("$quillon")

sleep 1
rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$quillon/status")
ticks() { awk '{ print $14 + $15 }' "/proc/$quillon/stat"; }
before=$(ticks)
sleep "$idle_seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
idle=$(awk -v t=$((after - before)) -v hz="$hz" -v s="$idle_seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }')

printf 'start to the connect window      %6s ms (median of %s)\n' "$(printf '%s\n' "${connect_ms[@]}" | median)" "$runs"
printf 'OK to the main window, demo db   %6s ms (median of %s)\n' "$(printf '%s\n' "${main_ms[@]}" | median)" "$runs"
printf 'memory with the demo database    %6s MB resident\n' "$((rss_kb / 1024))"
printf 'idle CPU over %s s               %6s %% of a core\n' "$idle_seconds" "$idle"
