#!/usr/bin/env bash
# Runs a Windows program with windows under Wine, on an X server of its own with a window
# manager (scripts/with-x11.sh), in a private prefix:  wine-x11-run.sh --prefix=DIR PROGRAM.exe ...
# The prefix's wineserver ends with the program, so the next program's Wine starts on its own X
# server: Wine's desktop process would otherwise stay on the display of the first one.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case "${1:-}" in
    --prefix=*) prefix=${1#--prefix=}; shift ;;
    *) echo "usage: wine-x11-run.sh --prefix=DIR PROGRAM.exe [ARG...]" >&2; exit 2 ;;
esac
for arg in "$@"; do
    if [ "$arg" = "--gtest_list_tests" ]; then
        exec "$here/wine-run.sh" "--prefix=$prefix" "$@"
    fi
done
export WINEPREFIX=$prefix
"$here/with-x11.sh" "$here/wine-run.sh" "--prefix=$prefix" "$@"
status=$?
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
exit "$status"
