#!/usr/bin/env bash
# A catalog of 10,000 tables: the main window comes up with all of them, finds the last one by its
# typed name and types it and its fields into the editor.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

start_server --generate-tables 10000
install_portable_copy
start_editor
start_quillon
log_on
sleep 1.1
type_text gentable10000
key Return
wait_for 5 active_is '*query.sql*' || fail "Enter did not go to the editor"
expect_editor "GenTable10000"
key Return
insert_field gentable09999
expect_editor $'GenTable10000\nId'
quillon_alive || fail "the program ended"
echo "passed"
