# Shared steps of the checks on sway, run inside scripts/with-sway.sh: they start catalog-server, a
# portable copy of the program and a real Wayland editor, and drive them only from outside, with
# keys from virtual keyboards of the compositor and sway's own view of its windows.
# Needs QUILLON_BUILD_DIR and QUILLON_SOURCE_DIR.
set -euo pipefail

build=${QUILLON_BUILD_DIR:?}
source_dir=${QUILLON_SOURCE_DIR:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/quillon-sway-e2e.XXXXXX")
started=()

sway_cleanup() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ "${E2E_KEEP:-}" = "" ]; then rm -rf "$work"; else echo "kept $work"; fi
}
trap sway_cleanup EXIT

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
# Keys come from a virtual keyboard of the compositor, as wtype makes them.
key() { wtype "$@"; }
type_text() { wtype -d 10 -- "$1"; }
hot_key() { wtype -M logo -k "$1" -m logo; }

# start_server: catalog-server with the demo database; sets server (HOST,PORT).
start_server() {
    "$build/bin/catalog-server" --port 0 --database Orders \
        --script "$source_dir/samples/orders.sql" >"$work/server.log" 2>&1 &
    started+=($!)
    wait_for 20 grep -q '^listening on ' "$work/server.log" || fail "catalog-server did not start"
    server=$(sed -nE 's/^listening on ([^:]+):([0-9]+)$/\1,\2/p' "$work/server.log")
}

# start_editor: mousepad on Wayland, on an empty file; sets editor_file.
editor_is() { focused_is '*query.sql - Mousepad'; }
editor_modified() { focused_is '\**query.sql - Mousepad'; }
editor_saved() { focused_is '[!*]*query.sql - Mousepad'; }
start_editor() {
    editor_file=$work/query.sql
    : >"$editor_file"
    # No portals and no accessibility bus: nothing in this session serves them.
    GDK_BACKEND=wayland GSETTINGS_BACKEND=memory GTK_USE_PORTAL=0 NO_AT_BRIDGE=1 \
        mousepad "$editor_file" >"$work/editor.log" 2>&1 &
    started+=($!)
    wait_for 20 editor_is || fail "the editor did not come up"
}
# vkey [ctrl+]KEY: a key from a keyboard with the program's own keymap. Keys that make the program
# paste, and the editor's shortcuts, come from it: with wtype's small keymap the editor would read
# them as other keys (and the keymap of wtype's late Enter release could still be in force when the
# editor reads the program's Ctrl+V).
vkey() { "$build/tests/virtual_key" "$1"; }
save_editor() {
    vkey ctrl+s
    wait_for 5 editor_saved || fail "the editor did not save"
}

# start_quillon: a portable copy of the program on Qt's Wayland platform, logged on to the server
# with the keyboard; waits for its main window.
quillon_is() { focused_is 'Quillon 1.7*'; }
start_quillon() {
    mkdir -p "$work/app" "$work/config"
    cp "$build/bin/quillon" "$build/bin/quillon.chm" "$work/app/"
    QT_QPA_PLATFORM=wayland XDG_CONFIG_HOME=$work/config "$work/app/quillon" \
        >"$work/quillon.log" 2>&1 &
    quillon_pid=$!
    started+=("$quillon_pid")
    wait_for 20 focused_is 'Connect to MS SQL Server*' || fail "no connect window"
    type_text "$server"; key -k Tab; type_text Orders; key -k Tab; type_text demo; key -k Tab
    type_text demo; key -k Return
    wait_for 20 quillon_is || fail "no main window after OK"
}
