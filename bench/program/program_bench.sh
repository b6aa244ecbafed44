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
hz=$(getconf CLK_TCK)
# CPU time (clock ticks) of a process, and its wake-ups: the context switches of all its threads.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# One line per thread: its id and its context switches so far.
wakeups() {
    local task
    for task in /proc/"$1"/task/*; do
        awk -v tid="${task##*/}" '/ctxt_switches:/ { n += $2 } END { print tid, n }' "$task/status" 2>/dev/null
    done
}
# Idle CPU in % of a core and wake-ups per second of process $1 over $idle_seconds.
measure_idle() {
    local t0 w0 t1 w1
    t0=$(ticks "$1")
    w0=$(wakeups "$1")
    sleep "$idle_seconds"
    t1=$(ticks "$1")
    w1=$(wakeups "$1")
    # A thread that ended meanwhile takes its switches with it: only the growth of each counts.
    awk -v t=$((t1 - t0)) -v hz="$hz" -v s="$idle_seconds" \
        'NR == FNR { before[$1] = $2; next } { w += $2 - before[$1] }
         END { printf "%.2f %.1f\n", 100 * t / hz / s, w / s }' <(echo "$w0") <(echo "$w1")
}
read -r idle idle_wakeups < <(measure_idle "$quillon_pid")
# The 10 ms tick the main window had before, measured the same way in the same run: a window of
# five lists that asks the foreground window and looks up the focused list every 10 ms.
"$QUILLON_BUILD_DIR/bin/desktop_idle_tick" $((idle_seconds + 3)) tick >/dev/null 2>&1 &
tick_pid=$!
sleep 1
read -r tick_idle tick_wakeups < <(measure_idle "$tick_pid")
wait "$tick_pid" 2>/dev/null || true

printf 'start to the connect window      %6s ms (median of %s)\n' "$(printf '%s\n' "${connect_ms[@]}" | median)" "$runs"
printf 'OK to the main window, demo db   %6s ms (median of %s)\n' "$(printf '%s\n' "${main_ms[@]}" | median)" "$runs"
printf 'memory with the demo database    %6s MB resident\n' "$((rss_kb / 1024))"
printf 'idle over %s s: the program      %6s %% of a core, %s wake-ups/s\n' "$idle_seconds" "$idle" "$idle_wakeups"
printf 'idle over %s s: the old 10 ms tick %4s %% of a core, %s wake-ups/s\n' "$idle_seconds" "$tick_idle" "$tick_wakeups"
