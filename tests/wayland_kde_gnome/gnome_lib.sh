# Steps of the GNOME end-to-end tests: a headless GNOME Shell on Wayland in a runtime folder and
# D-Bus session of its own, GNOME's media-keys daemon (which runs custom shortcuts), and a driver
# that presses keys through the compositor and takes screenshots (gnome_driver.py).
source "$(dirname "${BASH_SOURCE[0]}")/wayland_lib.sh"

command -v gnome-shell >/dev/null && [ -x /usr/libexec/gsd-media-keys ] || {
    echo "SKIPPED: gnome-shell and gnome-settings-daemon are not installed"; exit 0; }

display=quillon-gnome-$$

# The Shell's process group (its bus, the Shell, what the bus started) ends with the test.
gnome_cleanup() {
    [ -z "${shell_pid:-}" ] || kill -- "-$shell_pid" 2>/dev/null || true
    e2e_cleanup
}
trap gnome_cleanup EXIT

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
    start_driver gnome_driver.py
}

windows_call() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/brackwell/Quillon/Windows \
        --method "org.brackwell.Quillon.Windows.$1" "${@:2}"
}
# The focused window's title, as the program's extension tells it.
focus_title() { windows_call GetFocus | sed -nE "s/^\(uint64 [0-9]+, uint32 [0-9]+, '(.*)'\)$/\1/p"; }

