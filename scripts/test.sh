#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# Usage: scripts/test.sh [extra ctest arguments, e.g. -R Registry]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/scripts/install-deps.sh" || { echo "tests: 0 passed, 1 failed, 0 skipped"; exit 1; }

build=${QUILLON_BUILD_DIR:-$root/build}
if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_WERROR=ON >/dev/null; then
    echo "configure failed"; echo "tests: 0 passed, 1 failed, 0 skipped"; exit 1
fi
if ! cmake --build "$build" -j "$(nproc)"; then
    echo "build failed"; echo "tests: 0 passed, 1 failed, 0 skipped"; exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
(cd "$build" && ctest --output-on-failure -j "$(nproc)" "$@") 2>&1 | tee "$log"
status=${PIPESTATUS[0]}

# CTest counts a skipped test as passed in its summary ("N% tests passed, M tests failed out of T")
# and lists it as "(Skipped)" under "The following tests did not run:", below the summary.
passed=0
failed=0
skipped=0
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
if [ -n "$summary" ]; then
    failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
    total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$summary")
    skipped=$(awk '/^[0-9]+% tests passed, / { n = 0; after = 1; next }
                   after && /^[[:space:]]+[0-9]+ - .* \(Skipped\)$/ { n++ }
                   END { print n + 0 }' "$log")
    passed=$((total - failed - skipped))
else
    echo "no tests ran"
    [ "$status" -ne 0 ] || status=1
fi
# A failure CTest does not count (it could not run at all) still counts as one.
[ "$status" -eq 0 ] || [ "$failed" -gt 0 ] || [ -z "$summary" ] || failed=1
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
