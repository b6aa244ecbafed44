#!/usr/bin/env bash
# A user's session from outside the program: log on with the keyboard, bring Quillon forward with
# the hot key, type names into a real editor, set an alias, roll up, end with Alt+F4, and find the
# layout and the saved connection again at the next start.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_server
install_portable_copy
start_editor
start_quillon

# First start: nothing stored; the logon is typed, and kept with "save connection".
wait_for 20 visible_window '^Connect to MS SQL Server' || fail "no connect window"
wait_for 10 active_is 'Connect to MS SQL Server' || fail "the connect window is not active"
type_text "$server"; key Tab; type_text Orders; key Tab; type_text demo; key Tab; type_text demo
key Tab Tab space Return
wait_for 20 visible_window '^Quillon 1.7' || fail "no main window after OK"
wait_for 10 active_is 'Quillon 1.7' || fail "the main window is not active after logon"

# The hot key sends it back to the editor and brings it forward again.
key super+space
wait_for 5 active_is '*query.sql*' || fail "Win+Space did not hand the keyboard to the editor"
key super+space
wait_for 5 active_is 'Quillon 1.7' || fail "Win+Space did not bring Quillon forward"

# Typed letters find the first table that starts with them; Enter types its name into the editor,
# in brackets: Order.Archive bare would name the object Archive of a schema Order.
type_text ord
key Return
wait_for 5 active_is '*query.sql*' || fail "Enter did not go back to the editor"
expect_editor "[Order.Archive]"
key Return

# Alt+A gives Orders the alias o; Enter on a field types o.<field>, Ctrl+Enter adds a comma.
key super+space
wait_for 5 active_is 'Quillon 1.7' || fail "Win+Space did not bring Quillon forward"
set_alias orders o
key Tab Return
wait_for 5 active_is '*query.sql*' || fail "Enter on a field did not go back to the editor"
expect_editor $'[Order.Archive]\no.OrderID'
key Return
key super+space
wait_for 5 active_is 'Quillon 1.7' || fail "Win+Space did not bring Quillon forward"
key ctrl+Return
wait_for 5 active_is '*query.sql*' || fail "Ctrl+Enter did not go back to the editor"
expect_editor $'[Order.Archive]\no.OrderID\no.OrderID,'

# Win+Z rolls the window up to its caption and leaves the keyboard with the editor; again, down.
main=$(xdotool search --onlyvisible --name '^Quillon 1.7' | head -1)
full=$(window_height "$main")
rolled_up() { [ "$(window_height "$main")" -lt 40 ]; }
rolled_down() { [ "$(window_height "$main")" -eq "$full" ]; }
key super+space
wait_for 5 active_is 'Quillon 1.7' || fail "Win+Space did not bring Quillon forward"
key super+z
wait_for 5 rolled_up || fail "Win+Z did not roll the window up (height $(window_height "$main"))"
wait_for 5 active_is '*query.sql*' || fail "after rolling up the editor does not have the keyboard"
key super+z
wait_for 5 rolled_down ||
    fail "Win+Z did not roll the window down (height $(window_height "$main"), was $full)"

# F1 shows the help at its contents page; closing the help leaves the program running.
key F1
wait_for 10 active_is 'Quillon Help' || fail "F1 did not show the help: $(active_name)"
key Escape
wait_for 5 no_visible_window '^Quillon Help' || fail "Esc did not close the help"
sleep 0.5
quillon_alive || fail "closing the help ended the program"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true

# The user moves and resizes the window, then ends with Alt+F4: the layout is saved.
xdotool windowmove --sync "$main" 400 120
xdotool windowsize --sync "$main" 300 420
wait_for 5 active_is 'Quillon 1.7' || xdotool windowactivate --sync "$main"
place() { xdotool getwindowgeometry "$1" | sed -nE 's/.*(Position|Geometry): ([0-9x,]+).*/\2/p' | tr '\n' ' '; }
before=$(place "$main")
close_with_alt_f4 "$quillon_pid"
grep -qi '^MAIN:WIDTH=' "$work/config/Brackwell/Quillon.conf" || fail "the layout was not saved"

# Next start: the last logon is offered, and "..." offers the saved connection with its password.
start_quillon
wait_for 20 visible_window '^Connect to MS SQL Server' || fail "no connect window at the next start"
wait_for 10 active_is 'Connect to MS SQL Server' || fail "the connect window is not active"
# The password has the focus; four steps back, past the server, is "...".
key shift+Tab shift+Tab shift+Tab shift+Tab space
wait_for 5 active_is 'Connections' || fail "\"...\" did not show the saved connections: $(active_name)"
key Return
wait_for 5 active_is 'Connect to MS SQL Server' || fail "choosing a saved connection did not return"
key Return
wait_for 20 visible_window '^Quillon 1.7' || fail "the saved connection did not log on"
main=$(xdotool search --onlyvisible --name '^Quillon 1.7' | head -1)
after=$(place "$main")
[ "$after" = "$before" ] || fail "the layout was not restored: $after, was $before"

# The alias set in the first session is there from the first list on.
wait_for 5 active_is 'Quillon 1.7' || fail "the main window is not active"
type_text orders
key Return
wait_for 5 active_is '*query.sql*' || fail "Enter did not go back to the editor"
expect_editor $'[Order.Archive]\no.OrderID\no.OrderID,Orders AS o'
echo "session passed"
