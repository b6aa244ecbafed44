#!/usr/bin/env bash
# Names typed into a real editor the way the server resolves them, on a database with two schemas:
# a table of another schema, same-named tables told apart, a name and fields in brackets, and
# joins between the schemas. The editor's text is checked exactly after each step.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_server
install_portable_copy
start_editor
start_quillon
log_on

# Typed letters find a table of another schema by its own name; Enter types it with its schema.
type_text territ
key Return
wait_for 5 active_is '*query.sql*' || fail "Enter did not go back to the editor"
expect_editor "sales.Territories"
key Return

# dbo.Customers and sales.Customers: the first is typed bare, the one below it with its schema.
bring_forward
sleep 1.1  # typed text starts afresh after a second
type_text customers
key Return
wait_for 5 active_is '*query.sql*' || fail "Enter did not go back to the editor"
key Return
bring_forward
key Down Return
wait_for 5 active_is '*query.sql*' || fail "Enter did not go back to the editor"
expected=$'sales.Territories\nCustomers\nsales.Customers'
expect_editor "$expected"
key Return

# A name the server would read as two parts is typed in brackets.
bring_forward
sleep 1.1
type_text ord
key Return
wait_for 5 active_is '*query.sql*' || fail "Enter did not go back to the editor"
expected+=$'\n[Order.Archive]'
expect_editor "$expected"
key Return

# sales.[Quote Notes] with the alias qn: the table and its fields in brackets, after the alias.
bring_forward
set_alias 'quote n' qn
key Return
wait_for 5 active_is '*query.sql*' || fail "Enter did not go back to the editor"
expected+=$'\nsales.[Quote Notes] AS qn'
expect_editor "$expected"
key Return
bring_forward
key Tab
type_text 'note t'
key ctrl+Return
wait_for 5 active_is '*query.sql*' || fail "Ctrl+Enter on a field did not go to the editor"
expected+=$'\nqn.[Note Text],'
expect_editor "$expected"
key Return

# Its relations: sales.Quotes, typed with its schema, and dbo.Employees, across the schemas.
# Back to the object list, back again to the detail kinds before it (the chosen Fields has the
# focus there), Left chooses round the group to Relations and keeps the focus on it; Tab goes
# to the object list, Tab again to the tree.
bring_forward
key shift+Tab shift+Tab Left
key Tab Tab Return
wait_for 5 active_is '*query.sql*' || fail "Enter on a relation did not go to the editor"
expected+=$'\nsales.Quotes ON Quotes.QuoteID = qn.QuoteID'
expect_editor "$expected"
key Return
bring_forward
key Down Return
wait_for 5 active_is '*query.sql*' || fail "Enter on a relation did not go to the editor"
expected+=$'\nEmployees ON Employees.EmployeeID = qn.[Written By]'
expect_editor "$expected"
echo "schemas passed"
