# Steps of the GNOME end-to-end tests: a headless GNOME Shell on Wayland in a runtime folder and
# D-Bus session of its own, GNOME's media-keys daemon (which runs custom shortcuts), and a driver
# that presses keys through the compositor and takes screenshots (gnome_driver.py).
# The shared steps (catalog-server, the program's copy, wait_for) come from the X11 tests' lib.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

command -v gnome-shell >/dev/null && [ -x /usr/libexec/gsd-media-keys ] || {
    echo "SKIPPED: gnome-shell and gnome-settings-daemon are not installed"; exit 0; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
display=quillon-gnome-$$

# The Shell's process group (its bus, the Shell, what the bus started) ends with the test.
gnome_cleanup() {
    [ -z "${shell_pid:-}" ] || kill -- "-$shell_pid" 2>/dev/null || true
    e2e_cleanup
}
trap gnome_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "focused: $(focus_title 2>/dev/null)" >&2
    [ ! -s "$work/quillon.log" ] || { echo "program output:" >&2; tail -20 "$work/quillon.log" >&2; }
    [ -z "${driver_in:-}" ] || { drive shot "$work/failure.png" && echo "screen: $work/failure.png" >&2; } || true
    E2E_KEEP=1
    exit 1
}

# start_gnome: GNOME Shell with its own session bus; the extension folder of an installed copy
# ($work/data) is one of its data folders. Exports what a program of that session sees.
start_gnome() {
    mkdir -p "$work/runtime" "$work/home" "$work/data/gnome-shell/extensions"
    chmod 700 "$work/runtime"
    cp -r "$source_dir/resources/gnome-shell/quillon-windows@brackwell" "$work/data/gnome-shell/extensions/"
    cat >"$work/session.sh" <<INNER
#!/bin/sh
echo "export DBUS_SESSION_BUS_ADDRESS='\$DBUS_SESSION_BUS_ADDRESS'" > "$work/bus.sh"
# Stands in for the system bus, which GNOME Shell asks for (and finds nothing on).
dbus-daemon --session --nofork --address="unix:path=$work/runtime/system_bus" &
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/runtime/system_bus"
exec gnome-shell --headless --wayland --no-x11 --virtual-monitor 1280x800 --wayland-display $display
INNER
    chmod +x "$work/session.sh"
    env -i HOME="$work/home" PATH=/usr/bin:/bin:/usr/sbin LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
        XDG_DATA_DIRS="$work/data:/usr/local/share:/usr/share" XDG_CURRENT_DESKTOP=GNOME \
        XDG_SESSION_TYPE=wayland setsid dbus-run-session -- "$work/session.sh" >"$work/shell.log" 2>&1 &
    shell_pid=$!
    wait_for 60 grep -q 'GNOME Shell started' "$work/shell.log" || fail "GNOME Shell did not start: $(tail -5 "$work/shell.log")"
    source "$work/bus.sh"
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=$display \
        XDG_DATA_DIRS="$work/data:/usr/local/share:/usr/share" XDG_CURRENT_DESKTOP=GNOME \
        XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland GDK_BACKEND=wayland
    unset DISPLAY
    # The Shell opens with its overview; a user closes it before working.
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' >/dev/null
    /usr/libexec/gsd-media-keys >"$work/media-keys.log" 2>&1 &
    started+=("$!")
    mkfifo "$work/driver.in"
    /usr/bin/python3 "$here/gnome_driver.py" <"$work/driver.in" >"$work/driver.log" 2>&1 &
    started+=("$!")
    exec {driver_in}>"$work/driver.in"
    driver_commands=0
    wait_for 10 grep -q '^ready' "$work/driver.log" || fail "the input driver did not start: $(cat "$work/driver.log")"
}

# drive COMMAND...: one command to the driver; waits until it is carried out.
drive() {
    echo "$*" >&"$driver_in"
    driver_commands=$((driver_commands + 1))
    wait_for 10 grep -q "^done $driver_commands\$" "$work/driver.log" ||
        { echo "driver: $(tail -1 "$work/driver.log")" >&2; return 1; }
}
# Linux input key codes (US layout) of the keys the tests press.
KEY_ENTER=28 KEY_TAB=15 KEY_SPACE=57 KEY_LEFTCTRL=29 KEY_LEFTMETA=125 KEY_S=31 KEY_Z=44
press() { drive keys "$@" || fail "keys $* were not pressed"; }
type_text() { drive type "$1" || fail "'$1' was not typed"; }

windows_call() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/brackwell/Quillon/Windows \
        --method "org.brackwell.Quillon.Windows.$1" "${@:2}"
}
# The focused window's title, as the program's extension tells it.
focus_title() { windows_call GetFocus | sed -nE "s/^\(uint64 [0-9]+, uint32 [0-9]+, '(.*)'\)$/\1/p"; }
focus_is() { [[ "$(focus_title)" == $1 ]]; }

# start_quillon: the copy in the session's own home (GSettings reads dconf's file in the
# configuration folder: the program must see the one GNOME writes); sets quillon_pid.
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

# activate_editor: the editor takes the keyboard, as when the user clicks it.
activate_editor() {
    windows_call ActivateOwn "$editor_pid" '' >/dev/null
    wait_for 5 focus_is '*query.sql*' || fail "the editor did not take the keyboard"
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
