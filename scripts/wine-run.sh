#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix, so nothing of the user's ~/.wine is
# used or changed:  wine-run.sh --prefix=DIR PROGRAM.exe [ARG...]
#                   wine-run.sh --prefix=DIR --init     (makes the prefix, runs nothing)
# The toolchain file (cmake/mingw-w64.cmake) gives the build folder's wine-prefix; the build makes
# it before the first test program runs (some seconds); programs start in a fraction of a second.
set -euo pipefail
case "${1:-}" in
    --prefix=*) export WINEPREFIX=${1#--prefix=}; shift ;;
    *) echo "usage: wine-run.sh --prefix=DIR PROGRAM.exe [ARG...] | --init" >&2; exit 2 ;;
esac
[ $# -ge 1 ] || { echo "wine-run.sh: no program given" >&2; exit 2; }

export WINEDEBUG=${WINEDEBUG:--all}
# Console programs only: no menu entries on the host, no Mono or Gecko installers.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe,mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
# The prefix is made once, by whichever program comes first; programs started meanwhile wait for
# it instead of each updating a half-made prefix. Wine writes its registry files early, so a
# marker of our own says the prefix is whole.
ready=$WINEPREFIX/.quillon-prefix-ready
if [ ! -f "$ready" ]; then
    (
        flock 9
        if [ ! -f "$ready" ]; then
            wine wineboot --init </dev/null >/dev/null 2>&1
            wineserver -w
            touch "$ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi
[ "$1" != "--init" ] || exit 0
# One wineserver stays a minute after the last program ends, so each test program starts in a
# fraction of a second instead of starting Wine anew.
wineserver -p60 </dev/null >/dev/null 2>&1 || true
# The program's output goes through a file: Wine's own background processes (started by the first
# program, living on with the wineserver) would otherwise hold a pipe of the caller open, and a
# caller that reads the output to its end (CTest listing the tests) would wait for a minute.
# No standard input: a Windows console program may otherwise wait on the terminal.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
wine "$@" </dev/null >"$output" 2>&1 || status=$?
cat "$output"
exit "$status"
