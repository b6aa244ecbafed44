#!/usr/bin/env bash
# Builds and runs every benchmark of the project, one after the other, and writes their output to
# the terminal and to build/bench-results.txt. Nothing else should run on the machine meanwhile.
# Usage: scripts/bench.sh [--quick]   (--quick: the shorter variants, a few minutes in all)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLON_BUILD_DIR:-$root/build}
quick=""
[ "${1:-}" != "--quick" ] || quick=1

"$root/scripts/install-deps.sh" >/dev/null
[ -f "$build/build.ninja" ] ||
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target quillon quillon_help catalog-server catalog_load catalog_server_bench \
    logon_bench desktop_tick_bench desktop_idle_tick locator_type_ahead_bench main_window_bench \
    virtual_key \
    main_window_event_loop_bench >/dev/null

results=$build/bench-results.txt
x11=("$root/scripts/with-x11.sh")
seconds=10
[ -z "$quick" ] || seconds=5
run() {
    echo
    echo "## $*"
    "$@" 2>&1 || echo "(failed: exit $?)"
}
{
    echo "# Quillon benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$root" rev-parse --short HEAD)"
    echo "# $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(sed -nE 's/^model name\s*: //p' /proc/cpuinfo | head -1)"
    run "$build/bin/catalog_load" ${quick:+--quick}
    run "$build/bin/catalog_server_bench"
    run "$build/bin/logon_bench" $([ -z "$quick" ] && echo 200 || echo 50)
    run "${x11[@]}" "$build/bin/desktop_tick_bench"
    run "${x11[@]}" "$build/bin/desktop_idle_tick" "$seconds"
    run "$build/bin/locator_type_ahead_bench"
    run "${x11[@]}" "$build/bin/main_window_bench" "$seconds"
    run "${x11[@]}" "$build/bin/main_window_event_loop_bench" 3
    run "${x11[@]}" "$root/bench/program/program_bench.sh" 5 "$seconds"
    run env QUILLON_BUILD_DIR="$build" QUILLON_SOURCE_DIR="$root" "$root/scripts/with-sway.sh" \
        "$root/bench/desktop/sway_paste_bench.sh" 10
    # The Windows program under Wine, when the Windows build is there (scripts/test.sh makes it).
    if [ -f "${QUILLON_WINDOWS_BUILD_DIR:-$root/build-windows}/bin/quillon.exe" ]; then
        run env QUILLON_BUILD_DIR="$build" "$root/bench/windows/start_bench.sh" \
            $([ -z "$quick" ] && echo 7 || echo 3)
    fi
    echo
    echo "## the Debian package"
    (cd "$build" && rm -f quillon_*.deb && cpack >/dev/null && ls -l quillon_*.deb | awk '{ print $5 " bytes " $9 }')
} | tee "$results"
echo "written to $results"
