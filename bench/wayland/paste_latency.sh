#!/usr/bin/env bash
# The time from Enter in Quillon's list to the name in a Wayland editor, on headless GNOME Shell
# or KWin, the program and the desktop as in the end-to-end tests (tests/wayland_kde_gnome):
#   bench/wayland/paste_latency.sh gnome|kde [INSERTS]
# Each insert: the hot key brings Quillon forward, Enter types the table's name; measured from
# the moment the driver hands Enter to the compositor to the editor's change (median and mean).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
desktop=${1:?gnome or kde}
inserts=${2:-10}
export QUILLON_BUILD_DIR=${QUILLON_BUILD_DIR:-$root/build} QUILLON_SOURCE_DIR=$root
source "$root/tests/wayland_kde_gnome/${desktop}_lib.sh"

start_server
install_portable_copy
"start_$desktop"
[ "$desktop" != gnome ] ||
    gsettings set org.gnome.desktop.wm.keybindings switch-input-source "['XF86Keyboard']"
start_quillon
[ "$desktop" != gnome ] || { wait_for 20 focus_is 'Quillon' && press $KEY_ENTER; }
log_on_wayland

stamps=$work/stamps.txt
"$build/bench/stamp_editor" "$stamps" >"$work/editor.log" 2>&1 &
started+=("$!")
wait_for 20 focus_is 'stamp editor' || fail "the editor did not come up"
press $KEY_LEFTMETA+$KEY_SPACE
wait_for 5 focus_is 'Quillon 1.7' || fail "Win+Space did not bring Quillon forward"
type_text ord

latencies=()
for insert in $(seq 1 "$inserts"); do
    [ "$insert" -eq 1 ] || {
        press $KEY_LEFTMETA+$KEY_SPACE
        wait_for 5 focus_is 'Quillon 1.7' || fail "Win+Space did not bring Quillon forward"
    }
    before=$(wc -l <"$stamps")
    press $KEY_ENTER
    sent=$(sed -nE "s/^done $driver_commands ([0-9]+)$/\1/p" "$work/driver.log")
    wait_for 5 test "$(wc -l <"$stamps")" -gt "$before" || fail "no text arrived"
    arrived=$(sed -n "$((before + 1))p" "$stamps" | cut -d' ' -f1)
    latencies+=($(((arrived - sent / 1000))))
    wait_for 5 focus_is 'stamp editor' || fail "the editor did not get the keyboard back"
done
printf '%s\n' "${latencies[@]}" | sort -n | awk -v desktop="$desktop" '
    { v[NR] = $1; sum += $1 }
    END { printf "%s: Enter to the text in the editor: median %.1f ms, mean %.1f ms, %d inserts (%.1f to %.1f ms)\n",
                 desktop, v[int((NR + 1) / 2)] / 1000, sum / NR / 1000, NR, v[1] / 1000, v[NR] / 1000 }'
