#!/usr/bin/env bash
# The real program as a user meets it, on the demo database (samples/orders.sql) served by
# catalog-server on loopback: start to the connect window, OK to the main window, memory, and
# idle CPU; each start measured RUNS times (median). Needs an X display with a window manager:
#   scripts/with-x11.sh bench/program/program_bench.sh [RUNS] [IDLE_SECONDS]
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${1:-5}
idle_seconds=${2:-10}
# The steps of the end-to-end tests: catalog-server, a portable copy, its settings folder.
export QUILLON_BUILD_DIR=${QUILLON_BUILD_DIR:-$root/build} QUILLON_SOURCE_DIR=$root
source "$root/tests/e2e/lib.sh"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# As wait_for, polled every 5 ms: the poll is the resolution of the figure.
until_active() {
    local deadline=$(($(now_ms) + 30000))
    until active_is "$1"; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "timed out waiting for $1"
        sleep 0.005
    done
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

start_server
install_portable_copy
mkdir -p "$work/config/Brackwell"
printf 'LOGON:SERVER=%s\nLOGON:DATABASE=Orders\nLOGON:USERNAME=demo\n' "$server" \
    >"$work/config/Brackwell/Quillon.conf"

connect_ms=()
main_ms=()
for run in $(seq 1 "$runs"); do
    start=$(now_ms)
    start_quillon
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
        kill "$quillon_pid"
        wait "$quillon_pid" 2>/dev/null || true
    fi
done

sleep 1
rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$quillon_pid/status")
ticks() { awk '{ print $14 + $15 }' "/proc/$quillon_pid/stat"; }
before=$(ticks)
sleep "$idle_seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
idle=$(awk -v t=$((after - before)) -v hz="$hz" -v s="$idle_seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }')

printf 'start to the connect window      %6s ms (median of %s)\n' "$(printf '%s\n' "${connect_ms[@]}" | median)" "$runs"
printf 'OK to the main window, demo db   %6s ms (median of %s)\n' "$(printf '%s\n' "${main_ms[@]}" | median)" "$runs"
printf 'memory with the demo database    %6s MB resident\n' "$((rss_kb / 1024))"
printf 'idle CPU over %s s               %6s %% of a core\n' "$idle_seconds" "$idle"
