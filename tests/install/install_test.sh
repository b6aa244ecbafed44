#!/usr/bin/env bash
# The installed program: `cmake --install` puts every file in its place, the .deb made by cpack is
# lintian-clean (no errors, no warnings), and `dpkg -i` / `dpkg -r` install and remove it cleanly.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

files=(
    bin/quillon
    share/quillon/quillon.chm
    share/applications/quillon.desktop
    share/icons/hicolor/scalable/apps/quillon.svg
    share/doc/quillon/copyright
    share/doc/quillon/changelog.gz
    share/man/man1/quillon.1.gz
    share/gnome-shell/extensions/quillon-windows@brackwell/metadata.json
    share/gnome-shell/extensions/quillon-windows@brackwell/extension.js
)
for size in 16 24 32 48 64 128 256; do
    files+=("share/icons/hicolor/${size}x${size}/apps/quillon.png")
done

echo "== cmake --install"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in "${files[@]}"; do
    [ -s "$work/prefix/$file" ] || fail "cmake --install left out $file"
done
for size in 16 256; do
    identify -format '%wx%h' "$work/prefix/share/icons/hicolor/${size}x${size}/apps/quillon.png" |
        grep -qx "${size}x${size}" || fail "the ${size}px icon has the wrong size"
done
desktop-file-validate "$work/prefix/share/applications/quillon.desktop" || fail "desktop file"
# KDE Plasma finds the program's rights by the full path in its desktop file.
grep -qx "Exec=$work/prefix/bin/quillon" "$work/prefix/share/applications/quillon.desktop" ||
    fail "the desktop file does not name the installed program"
help=$("$work/prefix/bin/quillon" --help)
grep -q 'Brackwell/Quillon' <<<"$help" || fail "--help does not say where the data files live"

echo "== cpack"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/quillon_*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in "${files[@]}"; do
    grep -qx "./usr/$file" <<<"$listing" || fail "the package lacks /usr/$file"
done
dpkg-deb -f "$deb" Depends | grep -q tdsodbc || fail "the package does not depend on the ODBC driver"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/quillon.desktop |
    grep -qx 'Exec=/usr/bin/quillon' || fail "the package's desktop file does not name /usr/bin/quillon"
complaints=$(lintian --suppress-tags hardening-no-bindnow,hardening-no-fortify-functions "$deb" 2>&1 |
    grep -E '^[EW]: ' || true)
[ -z "$complaints" ] || fail "lintian: $complaints"

echo "== dpkg -i / dpkg -r"
if [ "$(id -u)" -ne 0 ]; then
    echo "not root: dpkg -i and -r skipped"
    exit 77
fi
if dpkg-query -W -f='${db:Status-Status}' quillon 2>/dev/null | grep -q installed; then
    echo "a quillon package is installed on this machine already: dpkg -i and -r skipped"
    exit 77
fi
dpkg -i "$deb" >/dev/null || fail "dpkg -i"
installed_ok=1
for file in "${files[@]}"; do
    [ -s "/usr/$file" ] || { echo "dpkg -i left out /usr/$file" >&2; installed_ok=0; }
done
/usr/bin/quillon --version | grep -q '^quillon ' || installed_ok=0
dpkg -r quillon >/dev/null || fail "dpkg -r"
[ "$installed_ok" -eq 1 ] || fail "the installed package was incomplete"
for file in "${files[@]}"; do
    [ ! -e "/usr/$file" ] || fail "dpkg -r left /usr/$file"
done
[ ! -e /usr/share/quillon ] || fail "dpkg -r left /usr/share/quillon"
status=$(dpkg-query -W -f='${db:Status-Status}' quillon 2>/dev/null || true)
[ "$status" != "installed" ] || fail "still installed after dpkg -r"
echo "installed and removed cleanly"
