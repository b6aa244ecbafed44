# Steps of the KDE Plasma end-to-end tests: a headless KWin on Wayland in a runtime folder and
# D-Bus session of its own, with the desktop portals it answers, and a driver that presses keys
# through the RemoteDesktop portal (KWin's fake input) and takes screenshots (kde_driver.py).
source "$(dirname "${BASH_SOURCE[0]}")/wayland_lib.sh"

command -v kwin_wayland >/dev/null && [ -x /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde ] || {
    echo "SKIPPED: kwin-wayland and xdg-desktop-portal-kde are not installed"; exit 0; }

display=quillon-kde-$$

# KWin's process group (its bus, KWin, what the bus started) ends with the test.
kde_cleanup() {
    [ -z "${kwin_pid:-}" ] || kill -- "-$kwin_pid" 2>/dev/null || true
    e2e_cleanup
}
trap kde_cleanup EXIT

# start_kde: KWin with its own session bus. KWin is run from a copy of its binary: the installed
# one has a file capability (for real-time scheduling) that a container cannot grant. Plasma's
# window management is open to the programs whose desktop files ask for it: the program's copy
# gets the desktop file the package installs (naming the copy), the test's probe one of its own.
# The screenshot interface is open to the driver.
start_kde() {
    mkdir -p "$work/runtime" "$work/home/.local/share/applications"
    chmod 700 "$work/runtime"
    sed "s|@BINDIR@|$app|" "$source_dir/resources/package/quillon.desktop.in" \
        >"$work/home/.local/share/applications/quillon.desktop"
    printf '[Desktop Entry]\nType=Application\nName=probe\nExec=%s\nX-KDE-Wayland-Interfaces=%s\n' \
        "$build/tests/plasma_probe" org_kde_plasma_window_management \
        >"$work/home/.local/share/applications/plasma-probe.desktop"
    cp /usr/bin/kwin_wayland "$work/kwin_wayland"
    cat >"$work/session.sh" <<INNER
#!/bin/sh
echo "export DBUS_SESSION_BUS_ADDRESS='\$DBUS_SESSION_BUS_ADDRESS'" > "$work/bus.sh"
# The portals are started by the bus: they must find KWin's display.
dbus-update-activation-environment WAYLAND_DISPLAY=$display QT_QPA_PLATFORM=wayland XDG_CURRENT_DESKTOP=KDE
exec "$work/kwin_wayland" --virtual --width 1280 --height 800 --socket $display --no-lockscreen \
    --exit-with-session "sleep 100000"
INNER
    chmod +x "$work/session.sh"
    env -i HOME="$work/home" PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
        XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 \
        KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
        setsid dbus-run-session -- "$work/session.sh" >"$work/kwin.log" 2>&1 &
    kwin_pid=$!
    wait_for 60 test -S "$work/runtime/$display" || fail "KWin did not start: $(tail -5 "$work/kwin.log")"
    wait_for 10 test -s "$work/bus.sh" || fail "no session bus"
    source "$work/bus.sh"
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=$display \
        XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 \
        QT_QPA_PLATFORM=wayland GDK_BACKEND=wayland
    unset DISPLAY
    probe=$build/tests/plasma_probe
    start_driver kde_driver.py
}

# The active window's title, as Plasma's window management tells it.
focus_title() { "$probe" active; }

