#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix, so nothing of the user's ~/.wine is
# used or changed:  wine-run.sh --prefix=DIR PROGRAM.exe [ARG...]
# The toolchain file (cmake/mingw-w64.cmake) gives the build folder's wine-prefix. The first run
# creates the prefix (some seconds); later runs start in a fraction of a second.
set -euo pipefail
case "${1:-}" in
    --prefix=*) export WINEPREFIX=${1#--prefix=}; shift ;;
    *) echo "usage: wine-run.sh --prefix=DIR PROGRAM.exe [ARG...]" >&2; exit 2 ;;
esac
[ $# -ge 1 ] || { echo "wine-run.sh: no program given" >&2; exit 2; }

export WINEDEBUG=${WINEDEBUG:--all}
# Console programs only: no menu entries on the host, no Mono or Gecko installers.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe,mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
# The prefix is made once, by whichever program comes first; programs started meanwhile (CTest
# runs them in parallel) wait for it instead of each updating a half-made prefix.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            wine wineboot --init </dev/null >/dev/null 2>&1
            wineserver -w
        fi
    ) 9>"$WINEPREFIX.lock"
fi
# One wineserver stays a minute after the last program ends, so each test program starts in a
# fraction of a second instead of starting Wine anew.
wineserver -p60 </dev/null >/dev/null 2>&1 || true
# No standard input: a Windows console program may otherwise wait on the terminal.
exec wine "$@" </dev/null
