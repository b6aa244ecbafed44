# shellcheck shell=bash
# Shared steps of the end-to-end tests of the Windows program under Wine: catalog-server (the
# native Linux one), a portable copy of quillon.exe and Wine's notepad as the editor, in one Wine
# virtual desktop on a private X server, driven only from outside with xdotool, as a user would.
#
# Wine hands keys to the Win32 window that has the X keyboard focus, and it does not always move
# that focus when the foreground passes from one program to another. So before the harness types,
# it moves the X focus itself to the window it types into, as a user's click would. Where the
# program moves the foreground by itself (Win+Space, Win+Z, the paste into the editor), the
# harness waits for the X focus to follow: Wine moves it when its Win32 focus window changes, and
# that is how the change shows outside Wine.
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
        { echo "FAIL: no catalog-server at $catalog_server (the Linux build's)"; exit 1; }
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
    [ ! -s "$work/quillon.log" ] ||
        { echo "program output:" >&2; tail -20 "$work/quillon.log" >&2; }
    [ ! -f "${editor_file:-}" ] || echo "notepad's file: '$(tr -d '\r' <"$editor_file")'" >&2
    [ -z "${quillon_pid:-}" ] || ended "$quillon_pid" || echo "quillon.exe is running" >&2
    # Every named window: whether it is on screen (mapped), and where.
    local window info
    for window in $(xwininfo -root -tree 2>/dev/null | sed -nE 's/^ +(0x[0-9a-f]+) ".*/\1/p'); do
        info=$(xwininfo -id "$window")
        echo "  $(xdotool getwindowname "$window"):" \
            "$(sed -nE 's/.*Map State: (.*)/\1/p' <<<"$info")" \
            "$(sed -nE 's/.*-geometry (.*)/\1/p' <<<"$info")" >&2
    done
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

# window_named SECONDS PATTERN: waits for a window on screen whose title matches PATTERN (a
# regular expression) and prints its X id; false when none came. (Polled, not xdotool's --sync:
# a window that goes while xdotool looks at it ends that search with an X error.)
found_window=""
find_window() {
    found_window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$found_window" ]
}
window_named() { wait_for "$1" find_window "$2" && echo "$found_window"; }
no_window_named() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
x_focus_on() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
window_height() { xdotool getwindowgeometry "$1" | sed -nE 's/.*Geometry: [0-9]+x([0-9]+).*/\1/p'; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# focus WINDOW: the X keyboard focus to WINDOW, for the keys typed next.
focus() {
    xdotool windowfocus --sync "$1" 2>/dev/null || fail "the focus could not be moved to $1"
}
key() { xdotool key --clearmodifiers "$@"; }
type_text() { xdotool type --delay 30 "$1"; }

# type_ahead TEXT: letters for a list's type-ahead, which starts its text afresh after an idle
# second (or on the release of Enter, which the editor gets once a name has been typed into it).
# So this waits until a second has passed since the last letters it typed: a rule of the
# program, not a guess at how long something takes.
last_type_ahead=0
type_ahead_idle() { [ "$(date +%s%N)" -ge $((last_type_ahead + 1100000000)) ]; }
type_ahead() {
    wait_for 2 type_ahead_idle
    type_text "$1"
    last_type_ahead=$(date +%s%N)
}

# start_server [catalog-server arguments...]: sets server (HOST,PORT).
start_server() {
    local log=$work/server.log
    "$catalog_server" --port 0 --database Orders --script "$source_dir/samples/orders.sql" "$@" \
        >"$log" 2>&1 &
    started+=("$!")
    wait_for 20 grep -q '^listening on ' "$log" ||
        fail "catalog-server did not start: $(cat "$log")"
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
    editor=$(window_named 20 '^Untitled - Notepad$') ||
        fail "notepad did not come up"
    focus "$editor"
    key ctrl+s
    local save_as
    save_as=$(window_named 10 '^Save As$') ||
        fail "no Save As window in notepad"
    focus "$save_as"
    type_text "Z:${editor_file//\//\\}"
    key Return
    editor=$(window_named 10 '^query.sql - Notepad$') ||
        fail "notepad did not save query.sql"
    wait_for 5 test -f "$editor_file" || fail "notepad did not write $editor_file"
}

# window_texts TITLE: the texts of the entries of the window named TITLE, a line each, line
# breaks inside a text written "\n" (a Windows helper of this build reads them).
window_texts() {
    wine "$build/tests/e2e_window_texts.exe" "$1" 2>/dev/null | tr -d '\r'
}
editor_shows() { [ "$(window_texts "$(xdotool getwindowname "$editor")")" = "${1//$'\n'/\\n}" ]; }
file_holds() { [ "$(tr -d '\r' <"$editor_file")" = "$1" ]; }

# expect_editor TEXT: waits until notepad shows exactly TEXT, then saves it with Ctrl+S and finds
# exactly TEXT in its file (where lines end in CR LF). A paste arrives some time after the
# program gave notepad the foreground, and its keys (Ctrl+V) must not mix with the harness's
# Ctrl+S, so the harness waits for the text before it types.
expect_editor() {
    wait_for 5 editor_shows "$1" ||
        fail "notepad shows '$(window_texts "$(xdotool getwindowname "$editor")")', expected '$1'"
    focus "$editor"
    key ctrl+s
    wait_for 5 file_holds "$1" ||
        fail "notepad saved '$(tr -d '\r' <"$editor_file")', expected '$1'"
}

# log_on PASSWORD: types the logon into the connect window of a first start and presses OK;
# sets connect.
log_on() {
    connect=$(window_named 20 '^Connect to MS SQL Server') ||
        fail "no connect window"
    focus "$connect"
    type_text "$server"; key Tab; type_text Orders; key Tab; type_text demo; key Tab
    type_text "$1"
    key Return
}

# main_window: waits for the main window, opened and with the keyboard; sets main.
main_window() {
    main=$(window_named 20 '^Quillon 1.7') || fail "no main window after OK"
    wait_for 10 x_focus_on "$main" || fail "the main window does not have the keyboard after OK"
}

# to_editor: the user clicks into the editor's text, below and right of the main window, which
# makes it the foreground window.
to_editor() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$editor" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    xdotool mousemove $((X + WIDTH - 80)) $((Y + HEIGHT - 60)) click 1
    wait_for 5 x_focus_on "$editor" || fail "a click did not give notepad the keyboard"
}

# bring_forward: Win+Space in the editor brings Quillon to the front, and with it the keyboard.
bring_forward() {
    key super+space
    wait_for 5 x_focus_on "$main" || fail "Win+Space did not bring Quillon forward"
}

# settings_hold NAME: the program's registry key of the current user has the value NAME.
settings_hold() {
    wine reg query 'HKCU\Software\Brackwell\Quillon' /v "$1" 2>/dev/null | grep -qiF "$1"
}
