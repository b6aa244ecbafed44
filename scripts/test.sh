#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite: the Linux build, then
# the Windows build (cross-built with mingw-w64) with its tests under Wine.
# Usage: scripts/test.sh [--linux-only] [extra ctest arguments, e.g. -R Registry]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

windows=yes
if [ "${1:-}" = "--linux-only" ]; then
    windows=no
    shift
fi
label=$([ "$windows" = yes ] && echo "linux+windows" || echo "linux")

"$root/scripts/install-deps.sh" || { echo "$label: 0 passed, 1 failed, 0 skipped"; exit 1; }

passed=0
failed=0
skipped=0
status=0

# run_suite NAME BUILD_FOLDER [cmake configure arguments...]: configures, builds and runs CTest
# there; adds its counts to the totals.
run_suite() {
    local name=$1 build=$2
    shift 2
    echo "== $name build: $build"
    if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUILLON_WERROR=ON "$@" >/dev/null; then
        echo "$name: configure failed"; failed=$((failed + 1)); status=1; return
    fi
    if ! cmake --build "$build" -j "$(nproc)"; then
        echo "$name: build failed"; failed=$((failed + 1)); status=1; return
    fi
    local log
    log=$(mktemp)
    (cd "$build" && ctest --output-on-failure -j "$(nproc)" "${ctest_arguments[@]}") 2>&1 | tee "$log"
    local code=${PIPESTATUS[0]}
    # CTest counts a skipped test as passed in its summary ("N% tests passed, M tests failed out
    # of T") and lists it as "(Skipped)" under "The following tests did not run:", below it.
    local summary total suite_failed suite_skipped
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -z "$summary" ]; then
        echo "$name: no tests ran"
        rm -f "$log"; failed=$((failed + 1)); status=1; return
    fi
    suite_failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
    total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$summary")
    suite_skipped=$(awk '/^[0-9]+% tests passed, / { n = 0; after = 1; next }
                         after && /^[[:space:]]+[0-9]+ - .* \(Skipped\)$/ { n++ }
                         END { print n + 0 }' "$log")
    rm -f "$log"
    # A failure CTest does not count (it could not run at all) still counts as one.
    [ "$code" -eq 0 ] || [ "$suite_failed" -gt 0 ] || suite_failed=1
    [ "$code" -eq 0 ] || status=1
    echo "$name: $((total - suite_failed - suite_skipped)) passed, $suite_failed failed, $suite_skipped skipped"
    passed=$((passed + total - suite_failed - suite_skipped))
    failed=$((failed + suite_failed))
    skipped=$((skipped + suite_skipped))
}

ctest_arguments=("$@")
linux_build=${QUILLON_BUILD_DIR:-$root/build}
run_suite linux "$linux_build"
if [ "$windows" = yes ]; then
    # The Windows tests start the Linux build's catalog-server and exchange data files with it.
    run_suite windows "${QUILLON_WINDOWS_BUILD_DIR:-$root/build-windows}" \
        --toolchain "$root/cmake/mingw-w64.cmake" -DQUILLON_LINUX_BUILD_DIR="$linux_build"
fi
echo "$label: $passed passed, $failed failed, $skipped skipped"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
