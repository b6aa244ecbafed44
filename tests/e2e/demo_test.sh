#!/usr/bin/env bash
# The README's first command: without a display it says in one line how to run it; with one, the
# connect window shows the demo logon, the password from its first line opens the demo database,
# and ending the demo stops everything it started.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

out=$(env -u DISPLAY QUILLON_BUILD_DIR="$build" "$source_dir/scripts/demo.sh" 2>&1) &&
    fail "the demo ran without a display"
[ "$(wc -l <<<"$out")" -eq 1 ] && grep -q 'xvfb-run' <<<"$out" ||
    fail "without a display the demo said: $out"

# As from a terminal: its own process group, and Ctrl+C not ignored (as it is for a background job).
QUILLON_BUILD_DIR=$build setsid perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV' \
    "$source_dir/scripts/demo.sh" >"$work/demo.out" 2>&1 &
demo=$!
started+=("$demo")
wait_for 120 active_is 'Connect to MS SQL Server' || fail "no connect window: $(cat "$work/demo.out")"
first=$(head -1 "$work/demo.out")
password=$(sed -nE 's/.*password ([^ ]+) .*/\1/p' <<<"$first")
[ "$password" = demo ] || fail "the first line does not give the password: $first"
grep -qi "^LOGON:SERVER=127.0.0.1,[0-9]*$" "$build/demo/config/Brackwell/Quillon.conf" ||
    fail "the demo logon is not offered"
type_text "$password"
key Return
wait_for 20 active_is 'Quillon 1.7' || fail "the demo logon did not open the main window"
visible_window 'scratch.sql' || fail "no editor beside the demo"

children=$(pgrep -s "$demo" | grep -vx "$demo" | tr '\n' ' ')
names=$(ps -o comm= -p "$(tr -s " " "," <<<"${children% }")" | sort | tr "\n" " ")
for program in catalog-server mousepad quillon; do
    grep -qw "$program" <<<"$names" || fail "the demo did not start $program: $names"
done
kill -INT -- -"$demo"  # Ctrl+C in the demo's terminal reaches its whole process group
wait_for 15 ended "$demo" || fail "the demo did not end on Ctrl+C"
for pid in $children; do
    ! kill -0 "$pid" 2>/dev/null || fail "the demo left $(ps -o comm= -p "$pid") running"
done
echo "passed (stopped: $names)"
