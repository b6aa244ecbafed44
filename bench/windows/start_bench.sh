#!/usr/bin/env bash
# The Windows program under Wine, on a private X server in a Wine virtual desktop: the time from
# starting quillon.exe to its connect window on screen, RUNS times (median), the first of them
# also starting Wine's own processes; and the sizes of quillon.exe and the packages.
#   bench/windows/start_bench.sh [RUNS]
# Needs the Windows build (QUILLON_WINDOWS_BUILD_DIR, else build-windows, with the target
# quillon_packages built) and the Linux build's catalog-server (QUILLON_BUILD_DIR, else build).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
linux_build=${QUILLON_BUILD_DIR:-$root/build}
export QUILLON_NATIVE_CATALOG_SERVER=${QUILLON_NATIVE_CATALOG_SERVER:-$linux_build/bin/catalog-server}
export QUILLON_BUILD_DIR=${QUILLON_WINDOWS_BUILD_DIR:-$root/build-windows} QUILLON_SOURCE_DIR=$root
export QUILLON_WINE_E2E_PREFIX=$QUILLON_BUILD_DIR/wine-prefix-bench
# On a private X server, through the steps of the end-to-end tests.
source "$root/tests/e2e/windows/lib.sh"
runs=${1:-7}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# As wait_for, polled every 5 ms: the poll is the resolution of the figure.
until_window() {
    local deadline=$(($(now_ms) + 30000))
    until xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "timed out waiting for $1"
        sleep 0.005
    done
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The portable copy; Wine is not running yet, so the first start also starts it.
app=$work/app
mkdir -p "$app"
cp "$build/bin/quillon.exe" "$build/bin/quillon.chm" "$app/"
connect_ms=()
for _ in $(seq 1 "$runs"); do
    start=$(now_ms)
    start_quillon
    until_window '^Connect to MS SQL Server'
    connect_ms+=($(($(now_ms) - start)))
    # Esc leaves the connect window, and the program ends.
    focus "$(xdotool search --onlyvisible --name '^Connect to MS SQL Server' | head -1)"
    key Escape
    wait_for 10 ended "$quillon_pid" || fail "Esc in the connect window did not end the program"
done

size() {
    if [ -f "$1" ]; then stat -c %s "$1"; else echo "(missing: $1)"; fi
}
stripped=$work/quillon-stripped.exe
x86_64-w64-mingw32-strip --strip-all -o "$stripped" "$build/bin/quillon.exe"
version=$(sed -nE 's/^CMAKE_PROJECT_VERSION:STATIC=(.*)/\1/p' "$build/CMakeCache.txt")
echo "start to the connect window: $(printf '%s\n' "${connect_ms[@]:1}" | median) ms" \
    "(median of $((runs - 1)) with Wine running), first start with Wine's own start:" \
    "${connect_ms[0]} ms; all: ${connect_ms[*]} ms"
echo "quillon.exe: $(size "$build/bin/quillon.exe") bytes as built (with debugging information)," \
    "$(size "$stripped") bytes stripped"
packages=$build/packages
echo "installer quillon-$version-setup.exe: $(size "$packages/quillon-$version-setup.exe") bytes"
echo "portable zip quillon-$version-portable.zip:" \
    "$(size "$packages/quillon-$version-portable.zip") bytes"
