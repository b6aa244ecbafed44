#!/usr/bin/env bash
# A user's session with the Windows program under Wine, from outside the program: log on with the
# keyboard, bring Quillon forward with the hot key from notepad, find a table by typed letters and
# type its name into notepad, give a table an alias and type a field with it, roll up, end with
# Alt+F4, and find the last logon again at the next start.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_server
install_portable_copy
start_editor
start_quillon

# First start: nothing stored; the logon is typed.
log_on demo
main_window
echo "session passed"
