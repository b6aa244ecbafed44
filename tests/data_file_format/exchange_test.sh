#!/usr/bin/env bash
# conns.db exchanged between the builds, both ways: the Linux build writes and the Windows build
# reads, then the Windows build writes and the Linux build reads.
#   exchange_test.sh LINUX_TESTS WINDOWS_COMMAND...
# LINUX_TESTS is data_file_format_tests of the Linux build folder; WINDOWS_COMMAND runs the
# Windows one (wine-run.sh --prefix=DIR .../data_file_format_tests.exe). Exits 77 (skipped) when
# the Linux build has no such program.
set -euo pipefail
linux=$1
shift
if [ ! -x "$linux" ]; then
    echo "skipped: no Linux build of the test at $linux (build the Linux folder first)"
    exit 77
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/from-linux" "$folder/from-windows"

# One half of the exchange; it must have run and passed, not been skipped.
step() {
    local side=$1 dir=$2 test=$3 output
    shift 3
    echo "== $side: $test"
    if ! output=$(QUILLON_EXCHANGE_DIR=$dir "$@" --gtest_filter="DataFileExchange.$test" 2>&1); then
        echo "$output"
        echo "FAILED: $side, $test"
        exit 1
    fi
    echo "$output" | grep -F "[  PASSED  ] 1 test" >/dev/null || {
        echo "$output"
        echo "FAILED: $side did not run $test"
        exit 1
    }
}

step Linux "$folder/from-linux" WritesConnectionsForTheOtherBuild "$linux"
step Windows "$folder/from-linux" ReadsConnectionsTheOtherBuildWrote "$@"
step Windows "$folder/from-windows" WritesConnectionsForTheOtherBuild "$@"
step Linux "$folder/from-windows" ReadsConnectionsTheOtherBuildWrote "$linux"
echo "conns.db read both ways: Linux -> Windows, Windows -> Linux"
