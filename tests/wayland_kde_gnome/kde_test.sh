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

# Keys changed in the preferences (here in the settings file, the program closed): at the next
# start KDE binds them, in place of the Meta+Space it kept from the first start.
focus_is 'Quillon 1.7' || fail "Quillon is not in front after Win+Z"
press $KEY_LEFTALT+$KEY_F4
wait_for 10 ended "$quillon_pid" || fail "Alt+F4 did not end the program"
settings=$work/home/.config/Brackwell/Quillon.conf
sed -i -e 's/^HOTKEY:FLAGCTRL=.*/HOTKEY:FLAGCTRL=1/' -e 's/^HOTKEY:FLAGALT=.*/HOTKEY:FLAGALT=1/' \
    -e 's/^HOTKEY:FLAGWIN=.*/HOTKEY:FLAGWIN=0/' -e 's/^HOTKEY:VK_CODE=.*/HOTKEY:VK_CODE=81/' \
    -e 's/^HOTKEY:HOTKEYNAME=.*/HOTKEY:HOTKEYNAME=Ctrl+Alt+Q/' "$settings"
start_quillon
wait_for 20 focus_is 'Connect to MS SQL Server' || fail "no connect window at the next start"
type_text demo  # the last logon is offered; the password has the focus
press $KEY_ENTER
wait_for 20 focus_is 'Quillon 1.7' || fail "the main window is not active after the second logon"
wait_for 5 grep -q '^front=Ctrl+Alt+Q,' "$shortcuts" || fail "KDE kept: $(grep '^front=' "$shortcuts")"
press $KEY_LEFTCTRL+$KEY_LEFTALT+$KEY_Q
wait_for 5 focus_is '*query.sql*' || fail "Ctrl+Alt+Q did not send Quillon back to the editor"
press $KEY_LEFTCTRL+$KEY_LEFTALT+$KEY_Q
wait_for 5 focus_is 'Quillon 1.7' || fail "Ctrl+Alt+Q did not bring Quillon forward"
echo "screenshots: $work/quillon.png $work/typed.png"
