#!/usr/bin/env bash
# The keys proven unreachable on every design of the grid at 8, 16, 32 and
# 64 bits, against the keys that divisions reach: every pair at 8 bits, and
# above 8 bits COUNT log-uniform pairs (half of each sign, a million by
# default) and the edge pairs; with THREADS, every pair at 16 bits instead,
# on that many threads (some minutes). Of the reachable keys (those whose
# cell meets |y| <= r rho d, as srtcheck counts them) the gap, neither
# proven unreachable nor reached, bounds the keys left undecided; with
# every pair divided it is exact, at 8 bits always and at 16 with THREADS.
#   bench/reach.sh [BUILD_DIR [COUNT [THREADS]]]      (default: build 1000000 0)
# BUILD_DIR is a build with the tests: reach_test runs the long form.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}"
count=${2:-1000000}
threads=${3:-0}
test=$build/tests/reach_test
if [ ! -x "$test" ]; then
    echo "$test: not built; build first: cmake --build $build -j" >&2
    exit 2
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

t0=$(date +%s%N)
REACH_PAIRS=$((count / 2)) REACH_EVERY16=$threads REACH_REPORT=1 "$test" --gtest_filter='Designs/Soundness.*' >"$tmp/out" ||
    { cat "$tmp/out"; exit 1; }
t1=$(date +%s%N)
machine cc
echo "| design | XLEN | reachable keys | proven unreachable | reached | gap | proof ms |"
echo "|---|---|---|---|---|---|---|"
sed -n 's/^reach: //p' "$tmp/out" | awk -F'|' '{ printf "| `%s` | %d | %d | %d | %d | %d | %s |\n", $1, $2, $3, $4, $5, $6, $7 }'
echo
if [ "$threads" -gt 0 ]; then
    divided="every pair at 8 and 16 bits, $count pairs at 32 and 64"
else
    divided="every pair at 8 bits, $count pairs at 16, 32 and 64"
fi
echo "$(((t1 - t0) / 1000000)) ms: the proofs, and $divided bits per design"
