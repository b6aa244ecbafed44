# Shared steps of the end-to-end tests of the Windows program under Wine: catalog-server (the
# native Linux one), a portable copy of quillon.exe and Wine's notepad as the editor, in one Wine
# virtual desktop on a private X server, driven only from outside with xdotool, as a user would.
#
# Wine hands keys to the Win32 window that has the X keyboard focus, but it does not move that
# focus from one program to another when a window of another program becomes the foreground
# window. So before the harness types, it moves the X focus itself to the window it types into,
# as a user's click would; what the program does by itself (the hot keys, the paste into the
# editor) goes through Wine's own foreground window and input queue.
#
# Needs QUILLON_BUILD_DIR (the Windows build), QUILLON_SOURCE_DIR and QUILLON_NATIVE_CATALOG_SERVER
# (set by the test registration). A script sourcing this file re-runs itself on a private X server
# in the prefix QUILLON_WINE_E2E_PREFIX (scripts/with-wine-x11.sh --host).
set -euo pipefail

build=${QUILLON_BUILD_DIR:?}
source_dir=${QUILLON_SOURCE_DIR:?}
catalog_server=${QUILLON_NATIVE_CATALOG_SERVER:?}

if [ -z "${QUILLON_WINE_E2E_DISPLAY:-}" ]; then
    for tool in wine wineserver Xvfb xdotool xwininfo; do
        command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
    done
    [ -x "$catalog_server" ] ||
        { echo "FAIL: no catalog-server at $catalog_server (build the Linux build's catalog-server)"; exit 1; }
    export QUILLON_WINE_E2E_DISPLAY=1
    exec "$source_dir/scripts/with-wine-x11.sh" --prefix="${QUILLON_WINE_E2E_PREFIX:?}" --host \
        bash "$0" "$@"
fi

export WINEDEBUG=-all
# No menu entries on the host, no Mono or Gecko installers asking on screen.
export WINEDLLOVERRIDES=winemenubuilder.exe,mscoree,mshtml=
work=$(mktemp -d "${TMPDIR:-/tmp}/quillon-wine-e2e.XXXXXX")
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
    echo "X focus: $(xdotool getwindowfocus getwindowname 2>/dev/null)" >&2
    [ ! -s "$work/quillon.log" ] || { echo "program output:" >&2; tail -20 "$work/quillon.log" >&2; }
    [ ! -f "${editor_file:-}" ] || echo "editor file: '$(tr -d '\r' <"$editor_file")'" >&2
    xwininfo -root -tree 2>/dev/null | grep -F '"' | grep -v 'has no name' | sed 's/^/  /' >&2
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

# window_named SECONDS PATTERN: waits for a window whose title matches PATTERN (a regular
# expression) and prints its X id.
window_named() {
    timeout "$1" xdotool search --sync --onlyvisible --name "$2" 2>/dev/null | head -1
}
no_window_named() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
window_height() { xdotool getwindowgeometry "$1" | sed -nE 's/.*Geometry: [0-9]+x([0-9]+).*/\1/p'; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# focus WINDOW: the X keyboard focus to WINDOW, for the keys typed next.
focus() {
    xdotool windowfocus --sync "$1" 2>/dev/null || fail "the focus could not be moved to $1"
}
key() { xdotool key --clearmodifiers "$@"; }
type_text() { xdotool type --delay 30 "$1"; }

# start_server [catalog-server arguments...]: sets server (HOST,PORT).
start_server() {
    local log=$work/server.log
    "$catalog_server" --port 0 --database Orders --script "$source_dir/samples/orders.sql" "$@" \
        >"$log" 2>&1 &
    started+=("$!")
    wait_for 20 grep -q '^listening on ' "$log" || fail "catalog-server did not start: $(cat "$log")"
    server=$(sed -nE 's/^listening on ([^:]+):([0-9]+)$/\1,\2/p' "$log")
}

# A portable copy of the program: its folder is writable, so its data files live there. The
# settings are the prefix's registry key of the current user: cleared, so this is a first start.
install_portable_copy() {
    app=$work/app
    mkdir -p "$app"
    cp "$build/bin/quillon.exe" "$build/bin/quillon.chm" "$app/"
    wine reg delete 'HKCU\Software\Brackwell' /f >/dev/null 2>&1 || true
}

# start_quillon: the copy, through Wine's ODBC and unixODBC to FreeTDS (the build's driver list
# names FreeTDS "SQL Server"); sets quillon_pid.
start_quillon() {
    wine "$app/quillon.exe" >>"$work/quillon.log" 2>&1 &
    quillon_pid=$!
    started+=("$quillon_pid")
}

# start_editor: Wine's notepad, its empty text saved once as $work/query.sql, so that each Ctrl+S
# from here on writes that file; sets editor and editor_file.
start_editor() {
    editor_file=$work/query.sql
    wine notepad >"$work/editor.log" 2>&1 &
    started+=("$!")
    editor=$(window_named 20 '^Untitled - Notepad$') && [ -n "$editor" ] ||
        fail "notepad did not come up"
    focus "$editor"
    key ctrl+s
    local save_as
    save_as=$(window_named 10 '^Save As$') && [ -n "$save_as" ] || fail "no Save As window in notepad"
    focus "$save_as"
    type_text "Z:${editor_file//\//\\}"
    key Return
    editor=$(window_named 10 '^query.sql - Notepad$') && [ -n "$editor" ] ||
        fail "notepad did not save query.sql"
    wait_for 5 test -f "$editor_file" || fail "notepad did not write $editor_file"
}

# editor_holds TEXT: saved now, the editor's file is exactly TEXT (lines end in CR LF in the file).
editor_holds() {
    focus "$editor"
    key ctrl+s
    [ "$(tr -d '\r' <"$editor_file")" = "$1" ]
}

# expect_editor TEXT: waits until the editor holds exactly TEXT. A paste arrives some time after
# the program gave the editor the foreground, so every step that follows a paste waits here.
expect_editor() {
    wait_for 5 editor_holds "$1" || fail "the editor holds '$(tr -d '\r' <"$editor_file")', expected '$1'"
}

# log_on PASSWORD: types the logon into the connect window of a first start and presses OK;
# sets connect.
log_on() {
    connect=$(window_named 20 '^Connect to MS SQL Server') && [ -n "$connect" ] || fail "no connect window"
    focus "$connect"
    type_text "$server"; key Tab; type_text Orders; key Tab; type_text demo; key Tab
    type_text "$1"
    key Return
}

# main_window: waits for the main window; sets main.
main_window() {
    main=$(window_named 20 '^Quillon 1.7') && [ -n "$main" ] || fail "no main window after OK"
}
