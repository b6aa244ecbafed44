#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGUMENTS...]: runs a Windows program under Wine in the private
# prefix PREFIX (made on first use), as CTest's emulator for the Windows build. Nothing of the
# user's own Wine setup is read or changed.
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
# One wineserver stays for a minute after the last program ends, so each test program starts in
# a fraction of a second instead of starting Wine anew.
wineserver -p60 </dev/null >/dev/null 2>&1
exec wine "$@" </dev/null
