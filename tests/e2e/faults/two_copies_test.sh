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
# The hot keys belong to the first copy: the second may say so in a message before its main
# window comes up. The copies share one saved layout, so the window manager may leave the first
# copy's window in front: the second copy's window is brought forward as a user would click it.
second_main() { xdotool search --onlyvisible --pid "$second" --name '^Quillon 1.7' 2>/dev/null | head -1; }
second_has_main() { [ -n "$(second_main)" ]; }
second_message() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$second" 2>/dev/null); do
        case "$(xdotool getwindowname "$window" 2>/dev/null)" in
            "Quillon 1.7" | "Connect to MS SQL Server") ;;
            *) echo "$window"; return 0 ;;
        esac
    done
    return 1
}
second_main_or_message() { second_has_main || second_message >/dev/null; }
for _ in 1 2 3; do
    wait_for 20 second_main_or_message || fail "the second copy did not log on"
    second_has_main && break
    xdotool windowactivate --sync "$(second_message)" >/dev/null 2>&1 || true
    key Return  # closes the message
done
# Asked again until it holds: a request made while the window is still being mapped is lost.
# Keys go to the X input focus, which follows the window manager's choice a moment later.
second_brought_forward() {
    [ "$(xdotool getactivewindow getwindowpid 2>/dev/null)" = "$second" ] &&
        [ "$(xdotool getwindowfocus -f getwindowpid 2>/dev/null)" = "$second" ] && return 0
    xdotool windowactivate "$(second_main)" >/dev/null 2>&1
    return 1
}
wait_for 10 second_brought_forward || fail "the second copy's window is not active"
# Right after the window manager hands the window over, a key may still reach the window that
# had it; the key is pressed again only when no alias window came.
for _ in 1 2 3; do
    key alt+a
    wait_for 3 active_is 'Set table alias*' && break
done
active_is 'Set table alias*' || fail "Alt+A did not open the second copy's alias window"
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
