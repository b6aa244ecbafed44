#!/usr/bin/env bash
# Time from Enter in Quillon's list to the text in a Wayland editor, on headless sway: the program
# puts the name on the clipboard, hands the keyboard to the editor over sway's IPC and sends Ctrl+V
# from its virtual keyboard; mousepad asks the program for the clipboard and shows the text, and
# marks its title. The clock stops when sway reports that title.
# Usage: scripts/with-sway.sh bench/desktop/sway_paste_bench.sh [RUNS]   (QUILLON_* as for tests)
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/wayland/lib.sh"
runs=${1:-10}

start_server
start_editor
start_quillon

# Every window event, stamped as it arrives (bash's own clock: no process per line).
swaymsg -r -t subscribe -m '["window"]' | while IFS= read -r line; do
    printf '%s %s\n' "${EPOCHREALTIME/./}" "$line"
done >"$work/events.log" &
started+=($!)
# Wait until the subscription is live: a focus change shows up in the log.
hot_key space
wait_for 5 editor_is || fail "Win+Space did not hand the keyboard to the editor"
wait_for 5 grep -q '"change": *"focus"' "$work/events.log" || fail "no window events"

# The key client's own start, which every figure below includes.
start=${EPOCHREALTIME/./}
vkey Shift_L
echo "the key client alone: $(((${EPOCHREALTIME/./} - start) / 1000)) ms"

sleep 1.1  # typed text starts afresh after a second
latencies=()
for run in $(seq "$runs"); do
    save_editor
    hot_key space
    wait_for 5 quillon_is || fail "Win+Space did not bring Quillon forward"
    [ "$run" -gt 1 ] || type_text ord
    enter=${EPOCHREALTIME/./}
    vkey Return
    wait_for 5 editor_modified || fail "Enter did not type into the editor"
    arrived=$(awk -v after="$enter" '$1 > after && /"change": *"title"/ && /"name": *"\*/ {
        print $1; exit }' "$work/events.log")
    [ -n "$arrived" ] || fail "no title event after Enter"
    latencies+=($(((arrived - enter) / 1000)))
done
printf '%s\n' "${latencies[@]}" | sort -n | awk '{ v[NR] = $1; s += $1 }
    END { printf "Enter to the text in the editor: median %d ms, mean %.1f ms, min %d, max %d (%d runs)\n",
          v[int((NR + 1) / 2)], s / NR, v[1], v[NR], NR }'
