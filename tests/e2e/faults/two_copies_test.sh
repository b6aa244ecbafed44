#!/usr/bin/env bash
# Two copies of the program at once on the same data files: each saves its connection and sets an
# alias while the other is open, and both are kept.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

start_server --database Inventory --script "$source_dir/samples/inventory.sql"
install_portable_copy

start_quillon
first=$quillon_pid
log_on demo save
set_alias orders o

# The second copy, while the first stays open: the last logon is offered, the database changed.
start_quillon
second=$quillon_pid
wait_for 20 active_is 'Connect to MS SQL Server' || fail "the second copy shows no connect window"
key shift+Tab shift+Tab  # from the password back to the database
type_text Inventory
key Tab Tab
type_text demo
key Return  # "save connection" is ticked as the first copy left it
# The hot keys belong to the first copy: the second may say so before its window comes up.
# A window of the second copy is active, and it is not its connect window: while the connect
# window closes, the window manager may hand the focus to the first copy for a moment.
second_copy_past_logon() {
    [ "$(xdotool getactivewindow getwindowpid 2>/dev/null)" = "$second" ] &&
        active_is_none_of 'Connect to MS SQL Server'
}
for _ in 1 2 3; do
    wait_for 20 second_copy_past_logon || fail "the second copy did not log on"
    active_is 'Quillon 1.7' && break
    key Return  # the second copy's message about the hot keys
done
[ "$(xdotool getactivewindow getwindowpid)" = "$second" ] || fail "the second copy's window is not active"
key alt+a
wait_for 5 active_is 'Set table alias*' || fail "Alt+A did not open the second copy's alias window"
type_text x
key Return
wait_for 5 active_is 'Quillon 1.7' || fail "the alias window did not return"

close_with_alt_f4 "$second"
xdotool search --onlyvisible --pid "$first" --name '^Quillon 1.7' windowactivate --sync >/dev/null 2>&1 || true
wait_for 5 active_is 'Quillon 1.7' || fail "the first copy's window is not there"
close_with_alt_f4 "$first"

aliases=$(sqlite3 "$app/tAliases.db" 'SELECT CATALOG || ":" || ALIASNAME FROM TablesAliases ORDER BY 1')
[ "$aliases" = $'Inventory:x\nOrders:o' ] || fail "aliases kept: $aliases"
owner=$(sed -nE 's/.*kFileOwnerPassword = "(.*)";/\1/p' "$source_dir/src/settings/globals.h")
databases=$(printf "PRAGMA key = '%s';\nSELECT \"DATABASE\" FROM DBConnections ORDER BY 1;\n" "$owner" |
    sqlcipher "$app/conns.db" 2>&1 | grep -v '^ok$')
[ "$databases" = $'Inventory\nOrders' ] || fail "connections kept: $databases"
echo "passed"
