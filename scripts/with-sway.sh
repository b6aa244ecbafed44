#!/usr/bin/env bash
# Runs a command in a private Wayland session: sway headless (no screen, no input devices) with
# its own runtime folder and its own D-Bus session. Sway refuses to run as root, so as root the
# session and the command run as the unprivileged user quillon-sway, made here when missing.
# Usage: scripts/with-sway.sh COMMAND [ARGS...]
# The command gets WAYLAND_DISPLAY, SWAYSOCK, XDG_RUNTIME_DIR and a HOME of its own, and whatever
# QUILLON_* variables were set. Sway is stopped when the command ends, fails or this script is
# killed (a watchdog covers SIGKILL). QUILLON_SWAY_DEBUG=1 makes sway log at its debug level
# (into the session's folder, kept only while the session runs).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
user=quillon-sway

if [ "${1:-}" = "--inside" ]; then
    # Second stage: as the session's user, inside its D-Bus session.
    shift
    work=$1
    shift
    sway ${QUILLON_SWAY_DEBUG:+-d} -c "$work/sway.config" >"$work/sway.log" 2>&1 &
    sway_pid=$!
    parent=$$
    (
        trap - EXIT HUP INT TERM
        while kill -0 "$parent" 2>/dev/null; do sleep 1; done
        kill "$sway_pid" 2>/dev/null
    ) </dev/null >/dev/null 2>&1 &
    trap 'kill "$sway_pid" 2>/dev/null; wait "$sway_pid" 2>/dev/null' EXIT
    for _ in $(seq 1 200); do
        socket=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -1)
        [ -n "$socket" ] && [ -S "$XDG_RUNTIME_DIR/wayland-1" ] && break
        if ! kill -0 "$sway_pid" 2>/dev/null; then
            echo "with-sway: sway exited" >&2
            cat "$work/sway.log" >&2
            exit 1
        fi
        sleep 0.05
    done
    if [ -z "${socket:-}" ]; then
        echo "with-sway: sway did not start" >&2
        cat "$work/sway.log" >&2
        exit 1
    fi
    export SWAYSOCK=$socket WAYLAND_DISPLAY=wayland-1
    swaymsg -t get_version >/dev/null || exit 1
    "$@"
    exit $?
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quillon-sway.XXXXXX")
chmod 755 "$work"
mkdir -m 700 "$work/runtime"
mkdir -m 755 "$work/home"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# One output, no Xwayland, and nothing else: bindings and windows are the command's.
cat >"$work/sway.config" <<'CONFIG'
output HEADLESS-1 resolution 1280x800
xwayland disable
CONFIG

# A session bus that starts no services by itself: the desktop portals installed on the machine
# would otherwise be started for the first application that asks, for nothing in this session.
cat >"$work/session-bus.conf" <<'CONFIG'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG

run_as=()
if [ "$(id -u)" -eq 0 ]; then
    id "$user" >/dev/null 2>&1 ||
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" ||
        { echo "with-sway: cannot make the user $user" >&2; exit 1; }
    chown -R "$user" "$work"
    run_as=(setpriv --reuid="$user" --regid="$user" --init-groups)
fi

# A clean environment: the caller's desktop must not leak in.
environment=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8
    XDG_RUNTIME_DIR="$work/runtime" XDG_SESSION_TYPE=wayland
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman)
while IFS='=' read -r name value; do
    environment+=("$name=$value")
done < <(env | grep -E '^(QUILLON_[A-Z_]*|E2E_KEEP)=')

"${run_as[@]}" env -i "${environment[@]}" \
    dbus-run-session --config-file="$work/session-bus.conf" -- bash "$here/with-sway.sh" --inside "$work" "$@"
