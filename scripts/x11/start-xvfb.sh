# Sourced by the scripts that run a program on a private X server:  start_xvfb NAME
# Starts Xvfb on a free display (it names the display itself), sets xvfb_pid and exports DISPLAY;
# its log is $work/xvfb.log. NAME prefixes the message when it does not start.
start_xvfb() {
    mkfifo "$work/displayfd"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/displayfd" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local display=""
    read -r -t 20 display <"$work/displayfd"
    if [ -z "$display" ]; then
        echo "$1: Xvfb did not start" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$display"
    unset WAYLAND_DISPLAY
}
