#!/usr/bin/env bash
# Files the program did not write as it expects: a saved-connections file that is not a database,
# or a database without the program's key, is told and left byte for byte as it was, while the
# aliases and settings stay usable; a settings file with broken lines and a torn last line gives
# the defaults for what it lost and keeps what it held.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

start_server
install_portable_copy
start_editor

# A first session leaves an alias and a saved connection.
start_quillon
log_on demo save
bring_forward
set_alias orders o
close_with_alt_f4 "$quillon_pid"
conf=$work/config/Brackwell/Quillon.conf

for broken in text plain-sqlite; do
    rm -f "$app/conns.db"
    case $broken in
        text) printf 'this is not a database\n' >"$app/conns.db" ;;
        plain-sqlite) sqlite3 "$app/conns.db" 'CREATE TABLE t (x); INSERT INTO t VALUES (1);' ;;
    esac
    conns_before=$(sha256sum <"$app/conns.db")
    aliases_before=$(sha256sum <"$app/tAliases.db")

    start_quillon
    wait_for 20 has_visible_window "$quillon_pid" || fail "$broken: nothing came up"
    # The connect window and a message naming the file: the message first.
    wait_for 10 active_is_none_of 'Connect to MS SQL Server' '*query.sql*' ||
        fail "$broken: the broken conns.db was not told"
    key Return
    wait_for 10 active_is 'Connect to MS SQL Server' || fail "$broken: no connect window: $(active_name)"
    type_text demo  # the last logon is offered; the password has the focus
    key Return
    wait_for 20 active_is 'Quillon 1.7' || fail "$broken: the logon did not open the main window"
    sleep 1.1
    type_text orders
    key Return
    wait_for 5 active_is '*query.sql*' || fail "$broken: Enter did not go to the editor"
    expect_editor "Orders AS o"
    key ctrl+a Delete
    bring_forward
    key alt+F4
    wait_for 10 ended "$quillon_pid" || fail "$broken: Alt+F4 did not end the program"
    [ "$(sha256sum <"$app/conns.db")" = "$conns_before" ] || fail "$broken: conns.db was changed"
    [ "$(sha256sum <"$app/tAliases.db")" = "$aliases_before" ] || fail "$broken: tAliases.db was changed"
done

# Broken lines and a torn last line in the settings file.
rm "$app/conns.db"
server_line=$(grep -i '^LOGON:SERVER=' "$conf")
{
    printf 'a line without an equals sign\n=a value without a name\n\001\002 binary junk\n'
    printf 'LOGON:DATABASE=Orders\nLOGON:USERNAME=demo\nMAIN:WIDTH=not a number\n'
    printf '%s' "${server_line:0:10}"  # torn in the middle of the last value, no newline
} >"$conf"
start_quillon
wait_for 20 visible_window '^Connect to MS SQL Server' || fail "no connect window with the broken settings"
wait_for 10 active_is 'Connect to MS SQL Server' || fail "the connect window is not active"
type_text "$server"  # the torn server value reads as blank: the server has the focus
key Tab Tab Tab
type_text demo
key Return
wait_for 20 active_is 'Quillon 1.7' || fail "no main window with the broken settings"
quillon_alive || fail "the program ended"
grep -q '^LOGON:DATABASE=Orders$' "$conf" || fail "a good value was lost"
echo "passed"
