#!/usr/bin/env bash
# A user's session on sway, from outside the program: log on, send Quillon back and bring it
# forward with the hot key pressed on a keyboard of the compositor, type a name into a real
# Wayland editor with Enter, roll the window up and down. Runs inside scripts/with-sway.sh
# (headless sway, private runtime folder and D-Bus session).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

t0=$(date +%s%N)
start_server
start_editor
start_quillon
grep -q 'Desktop services: sway' "$work/quillon.log" || fail "the program did not choose sway's services"
echo "logged on after $(since "$t0") ms"

# The hot key hands the keyboard back to the editor, and brings Quillon forward again.
hot_key space
wait_for 5 editor_is || fail "Win+Space did not hand the keyboard to the editor"
hot_key space
wait_for 5 quillon_is || fail "Win+Space did not bring Quillon forward"
grim "$work/quillon.png" && echo "screen with Quillon in front: $work/quillon.png"

# Typed letters find the first table that starts with them; Enter types its name into the editor.
sleep 1.1  # typed text starts afresh after a second
type_text ord
enter=$(date +%s%N)
vkey Return
wait_for 5 editor_modified || fail "Enter did not type into the editor"
echo "Enter to the text in the editor (its title marks the change): $(since "$enter") ms"
save_editor
wait_for 5 [ "$(cat "$editor_file")" = "[Order.Archive]" ] ||
    fail "the editor holds '$(cat "$editor_file")', expected '[Order.Archive]'"

# Win+Z rolls the window up to its caption and leaves the keyboard with the editor; again, down.
window_height() {
    swaymsg -t get_tree | jq -r '.. | objects |
        select(.pid != null and (.name | startswith("Quillon 1.7"))) | .rect.height'
}
hot_key space
wait_for 5 quillon_is || fail "Win+Space did not bring Quillon forward"
full=$(window_height)
rolled_up() { [ "$(window_height)" -lt 40 ]; }
rolled_down() { [ "$(window_height)" -eq "$full" ]; }
hot_key z
wait_for 5 rolled_up || fail "Win+Z did not roll the window up (height $(window_height))"
wait_for 5 editor_is || fail "after rolling up the editor does not have the keyboard"
hot_key z
wait_for 5 rolled_down || fail "Win+Z did not roll the window down (height $(window_height), was $full)"
wait_for 5 quillon_is || fail "after rolling down Quillon does not have the keyboard"
echo "ok after $(since "$t0") ms"
