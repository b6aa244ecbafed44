#!/usr/bin/env bash
# A user's session with the Windows program under Wine, from outside the program: log on with the
# keyboard, bring Quillon forward with the hot key from notepad, find a table by typed letters and
# type its name into notepad, give a table an alias and type its name with it, roll up and down,
# open the help, end with Alt+F4, and find the last logon again at the next start.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_server
install_portable_copy
start_editor
start_quillon

# First start: nothing stored; the logon is typed.
log_on demo
main_window

# From the editor, Win+Space brings Quillon forward; typed letters find the first table that
# starts with them, and Enter types its name into notepad, in brackets: Order.Archive bare would
# name the object Archive of a schema Order.
to_editor
bring_forward
focus "$main"
type_ahead Ord
key Return
expect_editor "[Order.Archive]"
key Return

# Alt+A gives Orders the alias o; Enter then types the table with its alias.
bring_forward
focus "$main"
type_ahead orders
key alt+a
alias=$(window_named 5 '^Set table alias: Orders$') || fail "Alt+A did not open the alias window"
focus "$alias"
type_text o
key Return
wait_for 5 no_window_named '^Set table alias' || fail "Enter did not close the alias window"
wait_for 5 x_focus_on "$main" || fail "the alias window did not return to the main window"
key Return
expect_editor $'[Order.Archive]\nOrders AS o'
key Return

# Win+Z rolls the window up to its caption and leaves the keyboard with the editor; again, down.
full=$(window_height "$main")
rolled_up() { [ "$(window_height "$main")" -lt 40 ]; }
rolled_down() { [ "$(window_height "$main")" -eq "$full" ]; }
bring_forward
key super+z
wait_for 5 rolled_up || fail "Win+Z did not roll the window up (height $(window_height "$main"))"
wait_for 5 x_focus_on "$editor" || fail "after rolling up, notepad does not have the keyboard"
key super+z
wait_for 5 rolled_down ||
    fail "Win+Z did not roll the window down (height $(window_height "$main"), was $full)"
wait_for 5 x_focus_on "$main" || fail "rolled down, the main window does not have the keyboard"

# F1 opens the help file beside the program in Windows' help viewer, titled by the file; closing
# the viewer leaves the program running. (Wine draws no pages without its HTML engine.)
focus "$main"
key F1
help=$(window_named 10 '^Quillon Help$') || fail "F1 did not show the help file"
focus "$help"
key alt+F4
wait_for 5 no_window_named '^Quillon Help$' || fail "Alt+F4 did not close the help viewer"
ended "$quillon_pid" && fail "closing the help viewer ended the program"

# Alt+F4 ends the program.
focus "$main"
key alt+F4
wait_for 10 ended "$quillon_pid" || fail "Alt+F4 did not end the program"
# The last logon and the layout are in the registry, not in a settings file (which would be
# beside the program, its current folder); the portable copy keeps its aliases and dialog
# positions beside itself.
for value in LOGON:SERVER MAIN:WIDTH; do
    settings_hold "$value" || fail "no $value in HKCU\\Software\\Brackwell\\Quillon"
done
settings_file=$(find "$work" -name '*.conf')
[ -z "$settings_file" ] || fail "a settings file was written: $settings_file"
for file in tAliases.db quillon.INI; do
    [ -f "$app/$file" ] || fail "no $file beside the portable copy: $(ls "$app")"
done

# Next start: the connect window offers the last logon with the password to type: OK logs on.
start_quillon
connect=$(window_named 20 '^Connect to MS SQL Server') ||
    fail "no connect window at the next start"
connect_shows() { window_texts 'Connect to MS SQL Server' | head -3 | tr '\n' '|'; }
last_logon() { [ "$(connect_shows)" = "$server|Orders|demo|" ]; }
wait_for 5 last_logon || fail "the connect window shows $(connect_shows), not the last logon"
focus "$connect"
type_text demo
key Return
main_window
# The alias of the first session is there from the first list on.
to_editor
bring_forward
focus "$main"
type_ahead orders
key Return
expect_editor $'[Order.Archive]\nOrders AS o\nOrders AS o'
echo "session passed"
