#!/usr/bin/env bash
# A user's session on GNOME (Wayland), driven from outside through the compositor's own input:
# the program turns on its Shell extension at first use and says so once; the hot keys are
# custom shortcuts in GNOME's settings that reach the running program; Enter types names into a
# Wayland editor, which gets the keyboard back; Win+Z rolls up and down.
source "$(dirname "${BASH_SOURCE[0]}")/gnome_lib.sh"

start_server
install_portable_copy
start_gnome
# GNOME gives Super+Space to switching input sources: this user has freed it for Quillon.
gsettings set org.gnome.desktop.wm.keybindings switch-input-source "['XF86Keyboard']"
start_quillon

# First use: the extension is turned on, and the user is told once.
wait_for 20 focus_is 'Quillon' || fail "no notice about the extension"
[[ "$(gsettings get org.gnome.shell enabled-extensions)" == *quillon-windows@brackwell* ]] ||
    fail "the extension was not turned on: $(gsettings get org.gnome.shell enabled-extensions)"
drive shot "$work/notice.png"
press $KEY_ENTER
log_on_wayland

# The hot keys are GNOME custom shortcuts that run the program.
shortcuts=$(gsettings get org.gnome.settings-daemon.plugins.media-keys custom-keybindings)
[[ "$shortcuts" == *quillon-front/* && "$shortcuts" == *quillon-roll/* ]] || fail "no custom shortcuts: $shortcuts"
front=org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/quillon-front/
[ "$(gsettings get "$front" binding)" = "'<Super>space'" ] || fail "front shortcut: $(gsettings get "$front" binding)"
[ "$(gsettings get "$front" command)" = "\"'$app/quillon' --front\"" ] || fail "front command: $(gsettings get "$front" command)"

editor_session

# Closed with Alt+F4, the program leaves no shortcut behind; the next start says nothing more
# about the extension: the connect window comes first.
focus_is 'Quillon 1.7' || fail "Quillon is not in front after Win+Z"
press $KEY_LEFTALT+$KEY_F4
wait_for 10 ended "$quillon_pid" || fail "Alt+F4 did not end the program"
shortcuts=$(gsettings get org.gnome.settings-daemon.plugins.media-keys custom-keybindings)
[[ "$shortcuts" != *quillon* ]] || fail "shortcuts left behind: $shortcuts"
start_quillon
wait_for 20 focus_is 'Connect to MS SQL Server' || fail "no connect window at the second start: $(focus_title)"
grep -c 'turned on its GNOME Shell extension' "$work/quillon.log" | grep -qx 1 || fail "told twice"
echo "screenshots: $work/notice.png $work/quillon.png $work/typed.png"
