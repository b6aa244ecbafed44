#!/usr/bin/env bash
# A user's session on sway, from outside the program: log on, send Quillon back and bring it
# forward with the hot key pressed on a keyboard of the compositor, and type a name into a real
# Wayland editor with Enter. Runs inside scripts/with-sway.sh (headless sway, private D-Bus).
set -euo pipefail
build=${QUILLON_BUILD_DIR:?}
source_dir=${QUILLON_SOURCE_DIR:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/quillon-sway-e2e.XXXXXX")
started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ "${E2E_KEEP:-}" = "" ]; then rm -rf "$work"; else echo "kept $work"; fi
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "focused window: $(focused_title)" >&2
    [ ! -s "$work/quillon.log" ] || { echo "program output:" >&2; tail -20 "$work/quillon.log" >&2; }
    grim "$work/failure.png" 2>/dev/null && echo "screen: $work/failure.png" >&2
    E2E_KEEP=1
    exit 1
}

# wait_for SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds; false after SECONDS.
wait_for() {
    local deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}
since() { echo $((($(date +%s%N) - $1) / 1000000)); }

# The compositor's view of the windows.
focused_title() {
    swaymsg -t get_tree | jq -r '.. | objects | select(.focused == true and .pid != null) | .name'
}
focused_is() { [[ "$(focused_title)" == $1 ]]; }
has_window() {
    swaymsg -t get_tree | jq -r '.. | objects | select(.pid != null) | .name' | grep -qE "$1"
}
# Keys come from a virtual keyboard of the compositor, as wtype makes them.
key() { wtype "$@"; }
type_text() { wtype -d 10 -- "$1"; }

t0=$(date +%s%N)
"$build/bin/catalog-server" --port 0 --database Orders \
    --script "$source_dir/samples/orders.sql" >"$work/server.log" 2>&1 &
started+=($!)
wait_for 20 grep -q '^listening on ' "$work/server.log" || fail "catalog-server did not start"
server=$(sed -nE 's/^listening on ([^:]+):([0-9]+)$/\1,\2/p' "$work/server.log")

# The editor: mousepad on Wayland, on an empty file.
editor_file=$work/query.sql
: >"$editor_file"
# No portals and no accessibility bus: nothing in this session serves them.
GDK_BACKEND=wayland GSETTINGS_BACKEND=memory GTK_USE_PORTAL=0 NO_AT_BRIDGE=1 mousepad "$editor_file" >"$work/editor.log" 2>&1 &
started+=($!)
wait_for 20 focused_is '*query.sql - Mousepad' || fail "the editor did not come up"

# A portable copy of the program, on Qt's Wayland platform.
mkdir -p "$work/app" "$work/config"
cp "$build/bin/quillon" "$build/bin/quillon.chm" "$work/app/"
WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland XDG_CONFIG_HOME=$work/config "$work/app/quillon" >"$work/quillon.log" 2>&1 &
quillon_pid=$!
started+=("$quillon_pid")
wait_for 20 focused_is 'Connect to MS SQL Server*' || fail "no connect window"
grep -q 'Desktop services: sway' "$work/quillon.log" || fail "the program did not choose sway's services"
type_text "$server"; key -k Tab; type_text Orders; key -k Tab; type_text demo; key -k Tab
type_text demo; key -k Return
wait_for 20 focused_is 'Quillon 1.7*' || fail "no main window after OK"
echo "logged on after $(since "$t0") ms"

# The hot key hands the keyboard back to the editor, and brings Quillon forward again.
key -M logo -k space -m logo
wait_for 5 focused_is '*query.sql - Mousepad' || fail "Win+Space did not hand the keyboard to the editor"
key -M logo -k space -m logo
wait_for 5 focused_is 'Quillon 1.7*' || fail "Win+Space did not bring Quillon forward"
grim "$work/quillon.png" && echo "screen with Quillon in front: $work/quillon.png"

# Typed letters find the first table that starts with them; Enter types its name into the editor.
sleep 1.1  # typed text starts afresh after a second
type_text ord
enter=$(date +%s%N)
key -k Return
wait_for 5 focused_is '\**query.sql - Mousepad' || fail "Enter did not type into the editor"
echo "Enter to the text in the editor (its title marks the change): $(since "$enter") ms"
"$build/tests/control_key" s  # wtype's keymap is lost on mousepad's shortcuts
wait_for 5 focused_is '[!*]*query.sql - Mousepad' || fail "the editor did not save"
wait_for 5 [ "$(cat "$editor_file")" = "[Order.Archive]" ] ||
    fail "the editor holds '$(cat "$editor_file")', expected '[Order.Archive]'"

# Win+Z rolls the window up to its caption and leaves the keyboard with the editor; again, down.
window_height() {
    swaymsg -t get_tree | jq -r '.. | objects |
        select(.pid != null and (.name | startswith("Quillon 1.7"))) | .rect.height'
}
key -M logo -k space -m logo
wait_for 5 focused_is 'Quillon 1.7*' || fail "Win+Space did not bring Quillon forward"
full=$(window_height)
# Sway keeps floating windows at least 50 pixels high (floating_minimum_size).
rolled_up() { [ "$(window_height)" -le 50 ]; }
rolled_down() { [ "$(window_height)" -eq "$full" ]; }
key -M logo -k z -m logo
wait_for 5 rolled_up || fail "Win+Z did not roll the window up (height $(window_height))"
wait_for 5 focused_is '*query.sql - Mousepad' ||
    fail "after rolling up the editor does not have the keyboard"
key -M logo -k z -m logo
wait_for 5 rolled_down || fail "Win+Z did not roll the window down (height $(window_height), was $full)"
echo "ok after $(since "$t0") ms"
