#!/usr/bin/env bash
# The server refuses the login: the connect window says so and stays; Cancel ends the program
# with nothing written but the logon it was given.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

start_server --login someone:else
install_portable_copy
start_quillon
wait_for 20 visible_window '^Connect to MS SQL Server' || fail "no connect window"
wait_for 10 active_is 'Connect to MS SQL Server' || fail "the connect window is not active"
type_text "$server"; key Tab; type_text Orders; key Tab; type_text demo; key Tab; type_text demo
key Return
wait_for 20 active_is_none_of 'Connect to MS SQL Server' ||
    fail "no message after the refused login"
message=$(active_name)
quillon_alive || fail "the program ended at the refused login"
key Return  # closes the message
wait_for 10 active_is 'Connect to MS SQL Server' || fail "the connect window did not stay: $(active_name)"
! visible_window '^Quillon 1.7' || fail "the main window opened without a logon"
key Escape
wait_for 10 ended "$quillon_pid" || fail "Cancel did not end the program"
grep -qi '^LOGON:SERVER=' "$work/config/Brackwell/Quillon.conf" || fail "the logon was not kept"
! grep -qi 'PASSWORD' "$work/config/Brackwell/Quillon.conf" || fail "a password was written"
echo "passed (message: $message)"
