#!/usr/bin/env bash
# The server stops while the main window is open: the details come back empty, the window keeps
# answering, nothing crashes; once the server is back, Reconnect recovers.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

start_server
install_portable_copy
start_editor
start_quillon
log_on

kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
key Down  # a new selection asks the stopped server for its details
sleep 1.1
type_text orders
key Tab Return  # the fields list is empty: Enter types nothing
sleep 0.5
active_is 'Quillon 1.7' || fail "Enter on the empty fields list left the main window: $(active_name)"
quillon_alive || fail "the program ended when the server stopped"
expect_editor ""
bring_forward

start_server  # the same port again
key alt+r
wait_for 10 active_is 'Connect to MS SQL Server' || fail "Alt+R did not open the connect window"
type_text demo
key Return
wait_for 20 active_is 'Quillon 1.7' || fail "Reconnect did not return to the main window"
insert_field orders
expect_editor "OrderID"
echo "passed"
