#!/usr/bin/env bash
# A user's session on GNOME (Wayland), driven from outside through the compositor's own input:
# the program turns on its Shell extension at first use and says so once; the hot keys are
# custom shortcuts in GNOME's settings that reach the running program; Enter types a name into a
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
wait_for 10 focus_is 'Connect to MS SQL Server' || fail "no connect window after the notice"

type_text "$server"; press $KEY_TAB; type_text Orders; press $KEY_TAB; type_text demo; press $KEY_TAB
type_text demo; press $KEY_ENTER
wait_for 20 focus_is 'Quillon 1.7' || fail "the main window is not active after logon"

# The hot keys are GNOME custom shortcuts that run the program.
shortcuts=$(gsettings get org.gnome.settings-daemon.plugins.media-keys custom-keybindings)
[[ "$shortcuts" == *quillon-front/* && "$shortcuts" == *quillon-roll/* ]] || fail "no custom shortcuts: $shortcuts"
front=org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/quillon-front/
[ "$(gsettings get "$front" binding)" = "'<Super>space'" ] || fail "front shortcut: $(gsettings get "$front" binding)"
[ "$(gsettings get "$front" command)" = "\"'$app/quillon' --front\"" ] || fail "front command: $(gsettings get "$front" command)"

# The user opens the editor and works in it; Win+Space brings Quillon forward, and sends it back
# to the editor.
start_wayland_editor
wait_for 20 focus_is '*query.sql*' || fail "the editor did not come up with the keyboard"
press $KEY_LEFTMETA+$KEY_SPACE
wait_for 5 focus_is 'Quillon 1.7' || fail "Win+Space did not bring Quillon forward"
drive shot "$work/quillon.png"
press $KEY_LEFTMETA+$KEY_SPACE
wait_for 5 focus_is '*query.sql*' || fail "Win+Space did not hand the keyboard back to the editor"
press $KEY_LEFTMETA+$KEY_SPACE
wait_for 5 focus_is 'Quillon 1.7' || fail "Win+Space did not bring Quillon forward again"

# Typed letters find the first table that starts with them; Enter types its name into the editor.
type_text ord
press $KEY_ENTER
wait_for 5 focus_is '*query.sql*' || fail "Enter did not go back to the editor"
expect_editor "[Order.Archive]"
drive shot "$work/typed.png"

# A field, after the editor had the keyboard again: the target is still the editor.
press $KEY_LEFTMETA+$KEY_SPACE
wait_for 5 focus_is 'Quillon 1.7' || fail "Win+Space did not bring Quillon forward"
press $KEY_TAB $KEY_ENTER
wait_for 5 focus_is '*query.sql*' || fail "Enter on a field did not go back to the editor"
expect_editor "[Order.Archive]ArchiveID"

# Win+Z rolls up and leaves the keyboard with the editor; again, rolls down and comes forward.
press $KEY_LEFTMETA+$KEY_Z
wait_for 5 focus_is '*query.sql*' || fail "after Win+Z the editor does not have the keyboard"
press $KEY_LEFTMETA+$KEY_Z
wait_for 5 focus_is 'Quillon 1.7' || fail "Win+Z did not roll Quillon down and forward"

# The program ends as at the end of a session.
kill "$quillon_pid"
wait_for 10 ended "$quillon_pid" || fail "the program did not end"
echo "screenshots: $work/notice.png $work/quillon.png $work/typed.png"
