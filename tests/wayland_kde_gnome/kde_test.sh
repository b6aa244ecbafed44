#!/usr/bin/env bash
# A user's session on KDE Plasma (Wayland), driven from outside through KWin's own input: the hot
# keys are bound through the GlobalShortcuts portal; Enter types names into a Wayland editor
# through the clipboard and the RemoteDesktop portal's keys, and the editor gets the keyboard back
# through Plasma's window management; Win+Z rolls up and down.
source "$(dirname "${BASH_SOURCE[0]}")/kde_lib.sh"

start_server
install_portable_copy
start_kde
start_quillon
log_on_wayland

# Plasma lists the program's shortcuts under its name, with the stored keys.
shortcuts=$work/home/.config/kglobalshortcutsrc
wait_for 5 grep -q '^front=Meta+Space,' "$shortcuts" || fail "no Meta+Space shortcut: $(cat "$shortcuts")"
grep -q '^roll=Meta+Z,' "$shortcuts" || fail "no Meta+Z shortcut"

editor_session
echo "screenshots: $work/quillon.png $work/typed.png"
