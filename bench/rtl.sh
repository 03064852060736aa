#!/usr/bin/env bash
# The divider's design, Verilated, against the bit-true model on a million
# pseudo-random pairs (the suite runs 200,000), with the run's time.
#   bench/rtl.sh [BUILD_DIR [COUNT]]      (default: build 1000000)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}"
count=${2:-1000000}
rtl=$(cd "$(dirname "$0")/../divider/rtl" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

verilator --cc --exe --build -j 2 --public-flat-rw -I"$build/divider" --Mdir "$tmp/obj" \
    -CFLAGS "-std=c++17 -I$rtl/.. -I$rtl" \
    -LDFLAGS "$build/divider/libsrt_divider.a $build/table/libsrt_table.a" \
    "$rtl/srtdiv.v" "$rtl/srtdiv_sim.cpp" >"$tmp/build.out" 2>&1 || { cat "$tmp/build.out"; exit 1; }
t0=$(date +%s%N)
"$tmp/obj/Vsrtdiv" "$count"
t1=$(date +%s%N)
awk -v n="$count" -v ns=$((t1 - t0)) \
    'BEGIN { printf "%.2f s, %.0f divisions per second, each checked step by step\n", ns / 1e9, n / (ns / 1e9) }'
