#!/usr/bin/env bash
# The divider's design on every table of the grid, Verilated, against the
# bit-true model: every 8-bit pair and COUNT pseudo-random 64-bit pairs for
# K = 1 and 2 (the suite runs 11,200), each division's trace, results and
# latency checked, with each design's time.
#   bench/rtl.sh [BUILD_DIR [COUNT [DESIGN...]]]      (default: build 1000000)
# BUILD_DIR is a build with the tests: it holds plagen's and srtgen's tables.
# DESIGN names a row (plagen, r2_nonredundant, r8a7d3f3w8, ...), to run only those.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}"
count=${2:-1000000}
shift 2 || shift $#
choose "$@"
command -v verilator >/dev/null || { echo "verilator not installed" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
recipe=$build/rtl/srtdiv_sim.sh # how the build Verilates the bench

# name, table, model options
designs=$(grid_tables)

machine verilator cc
while IFS='|' read -r name table model; do
    chosen "$name" || continue
    t0=$(date +%s%N)
    out=$(bash "$src/tests/rtl_test.sh" verilator "$table" "$model" "$recipe" "$count") ||
        { echo "$name: failed"; echo "$out"; exit 1; }
    t1=$(date +%s%N)
    awk -v name="$name" -v ns=$((t1 - t0)) -v n=$((2 * count + 4 * 131072)) \
        'BEGIN { printf "%-16s %d divisions in %.1f s, build included\n", name, n, ns / 1e9 }'
done <<<"$designs"
all_chosen
