#!/usr/bin/env bash
# installer_test.sh BUILD_DIR QUILLON_EXE QUILLON_CHM PACKAGE_SCRIPT VERSION STRIP
# Makes the installer and the portable zip of the program (stripped) and its help file, installs
# them silently into a folder of their own in the build's Wine prefix, runs the program there,
# and uninstalls it silently.
set -euo pipefail
build=$1
program=$2
help=$3
package=$4
version=$5
strip=$6
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
run="$here/../../scripts/wine-run.sh --prefix=$build/wine-prefix"
makensis=$(command -v makensis || true)
[ -n "$makensis" ] || { echo "makensis not found (Debian nsis): skipped"; exit 77; }

out=$(mktemp -d "${TMPDIR:-/tmp}/quillon-installer.XXXXXX")
folder="quillon-install-test-$$"
drive_c=$build/wine-prefix/drive_c
trap 'rm -rf "$out" "${drive_c:?}/$folder"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake -DMAKENSIS="$makensis" -DPROGRAM="$program" -DHELP="$help" -DVERSION="$version" \
    -DSTRIP="$strip" -DOUT="$out" -P "$package"
stripped=$out/stage/Quillon/quillon.exe
[ "$(stat -c %s "$stripped")" -lt "$(stat -c %s "$program")" ] || fail "quillon.exe was not stripped"

listing=$(cd "$out" && cmake -E tar tf "quillon-$version-portable.zip" | sort | tr '\n' ' ')
[ "$listing" = "Quillon/ Quillon/quillon.chm Quillon/quillon.exe " ] ||
    [ "$listing" = "Quillon/quillon.chm Quillon/quillon.exe " ] ||
    fail "the portable zip holds: $listing"

$run "$out/quillon-$version-setup.exe" /S "/D=C:\\$folder"
installed=$drive_c/$folder
cmp "$stripped" "$installed/quillon.exe" || fail "quillon.exe was not installed"
cmp "$help" "$installed/quillon.chm" || fail "quillon.chm was not installed"
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillon.lnk"
[ -f "$shortcut" ] || fail "no Start-menu entry"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillon'
$run reg query "$key" /v DisplayVersion | grep -qF "$version" || fail "no uninstall entry"
# The installed program runs (it needs no DLL beside it) and is the one just built.
ran=$($run "C:\\$folder\\quillon.exe" --version) || fail "the installed program does not run"
[ "$(tr -d '\r' <<<"$ran")" = "quillon $version" ] || fail "the installed program says: $ran"

# The uninstaller runs on from a copy of itself once the started one has ended: wait for what it
# removes to be gone.
$run "C:\\$folder\\uninstall.exe" /S
for _ in $(seq 1 600); do
    [ -e "$installed" ] || [ -e "$shortcut" ] || break
    sleep 0.1
done
[ ! -e "$installed" ] || fail "the installation folder is left: $(ls "$installed")"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
if $run reg query "$key" >/dev/null 2>&1; then
    fail "the uninstall entry is left"
fi
echo "installed and uninstalled silently"
