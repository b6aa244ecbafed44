# Steps that the KDE Plasma and GNOME end-to-end tests share. Each desktop's lib defines
# `start_desktop_cleanup` (what ends its session), `focus_title` (the title of the window that
# has the keyboard, as the desktop tells it) and starts a driver (keys and screenshots through
# the compositor) that reads commands from the file descriptor $driver_in.
# The steps of the X11 tests (catalog-server, the program's copy, wait_for) come from their lib.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
    echo "FAIL: $*" >&2
    echo "focused: $(focus_title 2>/dev/null)" >&2
    [ ! -s "$work/quillon.log" ] || { echo "program output:" >&2; tail -20 "$work/quillon.log" >&2; }
    [ -z "${driver_in:-}" ] || { drive shot "$work/failure.png" && echo "screen: $work/failure.png" >&2; } || true
    E2E_KEEP=1
    exit 1
}

focus_is() { [[ "$(focus_title)" == $1 ]]; }

# start_driver SCRIPT: the desktop's driver, reading commands from $driver_in.
start_driver() {
    mkfifo "$work/driver.in"
    /usr/bin/python3 "$here/$1" <"$work/driver.in" >"$work/driver.log" 2>&1 &
    started+=("$!")
    exec {driver_in}>"$work/driver.in"
    driver_commands=0
    wait_for 20 grep -q '^ready' "$work/driver.log" || fail "the input driver did not start: $(cat "$work/driver.log")"
}

# drive COMMAND...: one command to the driver; waits until it is carried out.
drive() {
    echo "$*" >&"$driver_in"
    driver_commands=$((driver_commands + 1))
    wait_for 10 grep -Eq "^done $driver_commands( |\$)" "$work/driver.log" ||
        { echo "driver: $(tail -1 "$work/driver.log")" >&2; return 1; }
}
# Linux input key codes (US layout) of the keys the tests press.
KEY_ENTER=28 KEY_TAB=15 KEY_SPACE=57 KEY_LEFTCTRL=29 KEY_LEFTMETA=125 KEY_LEFTALT=56 KEY_S=31
KEY_Z=44 KEY_F4=62 KEY_Q=16
press() { drive keys "$@" || fail "keys $* were not pressed"; }
type_text() { drive type "$1" || fail "'$1' was not typed"; }

# start_quillon: the copy in the session's own home (GSettings reads dconf's file in the
# configuration folder: the program must see the one the desktop writes); sets quillon_pid.
start_quillon() {
    "$app/quillon" >>"$work/quillon.log" 2>&1 &
    quillon_pid=$!
    started+=("$quillon_pid")
}

# start_wayland_editor: mousepad on Wayland, on $work/query.sql; sets editor_pid and editor_file.
start_wayland_editor() {
    editor_file=$work/query.sql
    : >"$editor_file"
    GSETTINGS_BACKEND=memory mousepad "$editor_file" >"$work/editor.log" 2>&1 &
    editor_pid=$!
    started+=("$editor_pid")
}

# log_on_wayland: the first logon, typed into the connect window; waits for the main window.
log_on_wayland() {
    wait_for 20 focus_is 'Connect to MS SQL Server' || fail "no connect window"
    type_text "$server"; press $KEY_TAB; type_text Orders; press $KEY_TAB; type_text demo; press $KEY_TAB
    type_text demo; press $KEY_ENTER
    wait_for 20 focus_is 'Quillon 1.7' || fail "the main window is not active after logon"
}

# editor_holds TEXT: saved now (Ctrl+S), the editor's file is exactly TEXT.
editor_holds() {
    focus_is '*query.sql*' || return 1
    drive keys $KEY_LEFTCTRL+$KEY_S
    [ "$(cat "$editor_file")" = "$1" ]
}
expect_editor() {
    wait_for 5 editor_holds "$1" || fail "the editor holds '$(cat "$editor_file")', expected '$1'"
}

# The session common to both desktops, from the editor on: the hot key brings Quillon forward
# and sends it back, Enter types names into the editor, Win+Z rolls up and down.
editor_session() {
    start_wayland_editor
    wait_for 20 focus_is '*query.sql*' || fail "the editor did not come up with the keyboard"
    press $KEY_LEFTMETA+$KEY_SPACE
    wait_for 5 focus_is 'Quillon 1.7' || fail "Win+Space did not bring Quillon forward"
    drive shot "$work/quillon.png"
    press $KEY_LEFTMETA+$KEY_SPACE
    wait_for 5 focus_is '*query.sql*' || fail "Win+Space did not hand the keyboard back to the editor"
    press $KEY_LEFTMETA+$KEY_SPACE
    wait_for 5 focus_is 'Quillon 1.7' || fail "Win+Space did not bring Quillon forward again"

    # Typed letters find the first table that starts with them; Enter types its name.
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
}
