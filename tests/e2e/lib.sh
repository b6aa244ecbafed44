# Shared steps of the end-to-end tests: a private X display with a window manager is already there
# (scripts/with-x11.sh); these start catalog-server, a portable copy of the program and a real
# editor, and drive them only from outside, with xdotool, as a user would.
# Needs QUILLON_BUILD_DIR and QUILLON_SOURCE_DIR (set by the test registration).
set -euo pipefail

build=${QUILLON_BUILD_DIR:?}
source_dir=${QUILLON_SOURCE_DIR:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/quillon-e2e.XXXXXX")
started=()

e2e_cleanup() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ "${E2E_KEEP:-}" = "" ]; then rm -rf "$work"; else echo "kept $work"; fi
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "active window: $(xdotool getactivewindow getwindowname 2>/dev/null)" >&2
    [ ! -s "$work/quillon.log" ] || { echo "program output:" >&2; tail -20 "$work/quillon.log" >&2; }
    import -window root "$work/failure.png" 2>/dev/null && echo "screen: $work/failure.png" >&2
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

active_name() { xdotool getactivewindow getwindowname 2>/dev/null; }
active_is() { [[ "$(active_name)" == $1 ]]; }
# A window is active, and it matches none of the PATTERNs.
active_is_none_of() {
    local name pattern
    name=$(active_name) && [ -n "$name" ] || return 1
    for pattern in "$@"; do
        [[ "$name" != $pattern ]] || return 1
    done
}
ended() { ! kill -0 "$1" 2>/dev/null; }
window_height() { xdotool getwindowgeometry "$1" | sed -nE 's/.*Geometry: [0-9]+x([0-9]+).*/\1/p'; }
visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 | grep -q .; }
no_visible_window() { ! visible_window "$1"; }
has_visible_window() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | grep -q .; }

# start_server [catalog-server arguments...]: sets server (HOST,PORT) and server_pid.
start_server() {
    local log=$work/server.log
    "$build/bin/catalog-server" --port "${server_port:-0}" --database Orders \
        --script "$source_dir/samples/orders.sql" "$@" >"$log" 2>&1 &
    server_pid=$!
    started+=("$server_pid")
    wait_for 20 grep -q '^listening on ' "$log" || fail "catalog-server did not start: $(cat "$log")"
    server=$(sed -nE 's/^listening on ([^:]+):([0-9]+)$/\1,\2/p' "$log")
    server_port=${server##*,}
}

# A portable copy of the program: its folder is writable, so its data files live there.
install_portable_copy() {
    app=$work/app
    mkdir -p "$app" "$work/config"
    cp "$build/bin/quillon" "$build/bin/quillon.chm" "$app/"
}

# start_quillon: the copy, with its own settings folder; sets quillon_pid.
start_quillon() {
    XDG_CONFIG_HOME=$work/config "$app/quillon" >>"$work/quillon.log" 2>&1 &
    quillon_pid=$!
    started+=("$quillon_pid")
}

# start_editor: mousepad on $work/query.sql; sets editor_pid and editor_file.
start_editor() {
    editor_file=$work/query.sql
    : >"$editor_file"
    GSETTINGS_BACKEND=memory mousepad "$editor_file" >"$work/editor.log" 2>&1 &
    editor_pid=$!
    started+=("$editor_pid")
    wait_for 20 visible_window 'query.sql' || fail "the editor did not come up"
    wait_for 10 active_is '*query.sql*' || fail "the editor did not get the focus"
}

# save_editor: Ctrl+S in the editor window, so its file holds what the editor shows.
save_editor() {
    local window
    window=$(xdotool search --onlyvisible --name 'query.sql' | head -1)
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    wait_for 5 active_is '*query.sql*' || return 1
    xdotool key --clearmodifiers ctrl+s
    # The editor marks unsaved text with "*" before the file name in its caption.
    wait_for 5 active_is_none_of '\**' || true
}

# editor_holds TEXT: saved now, the editor's file is exactly TEXT (without a final newline).
editor_holds() {
    save_editor
    [ "$(cat "$editor_file")" = "$1" ]
}

# expect_editor TEXT: waits until the editor holds exactly TEXT. A paste arrives some time after
# the editor is active (Ctrl+V, then the editor asks the program for the clipboard), so every step
# that follows a paste waits here for the text itself before it types on.
expect_editor() {
    wait_for 5 editor_holds "$1" || fail "the editor holds '$(cat "$editor_file")', expected '$1'"
}

key() { xdotool key --clearmodifiers "$@"; }
type_text() { xdotool type --delay 30 "$1"; }

# log_on [PASSWORD] [save]: the first logon of a copy with nothing stored, typed into the connect
# window; "save" ticks "save connection". Waits for the main window.
log_on() {
    wait_for 20 visible_window '^Connect to MS SQL Server' || fail "no connect window"
    wait_for 10 active_is 'Connect to MS SQL Server' || fail "the connect window is not active"
    type_text "$server"; key Tab; type_text Orders; key Tab; type_text demo; key Tab
    type_text "${1:-demo}"
    [ "${2:-}" != save ] || key Tab Tab space
    key Return
    wait_for 20 visible_window '^Quillon 1.7' || fail "no main window after OK"
    wait_for 10 active_is 'Quillon 1.7' || fail "the main window is not active after logon"
}

# bring_forward: Win+Space until Quillon has the keyboard.
bring_forward() {
    active_is 'Quillon 1.7' && return 0
    key super+space
    wait_for 5 active_is 'Quillon 1.7' || fail "Win+Space did not bring Quillon forward: $(active_name)"
}

# insert_field TABLE: finds TABLE with typed letters and types its first field into the editor.
insert_field() {
    bring_forward
    sleep 1.1  # typed text starts afresh after a second
    type_text "$1"
    key Tab Return
    wait_for 5 active_is '*query.sql*' || fail "Enter on a field did not go to the editor: $(active_name)"
}

quillon_alive() { kill -0 "$quillon_pid" 2>/dev/null; }

# set_alias TABLE ALIAS: finds TABLE in the active main window and gives it ALIAS with Alt+A.
set_alias() {
    sleep 1.1  # typed text starts afresh after a second
    type_text "$1"
    key alt+a
    wait_for 5 active_is 'Set table alias*' || fail "Alt+A did not open the alias window: $(active_name)"
    type_text "$2"
    key Return
    wait_for 5 active_is 'Quillon 1.7' || fail "the alias window did not return to the main window"
}

# close_with_alt_f4 PID: Alt+F4 on the active main window ends the program PID.
close_with_alt_f4() {
    key alt+F4
    wait_for 10 ended "$1" || fail "Alt+F4 did not end the program"
}
