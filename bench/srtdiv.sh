#!/usr/bin/env bash
# Model throughput: srtdiv --bench divides N pseudo-random pairs with log-uniform
# magnitudes, signed and then unsigned; median of 5 wall-clock runs, startup
# included. Iterations per second over 33 bounds the rate of the longest
# divisions (33 iterations each) from below.
#   bench/srtdiv.sh [BUILD_DIR] [N]      (defaults: build, 5000000)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}" srtdiv
n=${2:-5000000}
exe=$bin/srtdiv
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

now() { date +%s%N; }

for mode in signed unsigned; do
    flags=()
    [ "$mode" = unsigned ] && flags=(-u)
    : >"$tmp/times"
    for _ in 1 2 3 4 5; do
        t0=$(now)
        "$exe" "${flags[@]}" --bench "$n" >"$tmp/out"
        t1=$(now)
        echo $((t1 - t0)) >>"$tmp/times"
    done
    t=$(sort -n "$tmp/times" | sed -n 3p)
    iters=$(awk '{ print $3 }' "$tmp/out")
    awk -v m="$mode" -v n="$n" -v i="$iters" -v t="$t" 'BEGIN {
        s = t / 1e9
        printf "%-8s %d pairs, %.2f iterations each: %6.1f ms, %5.2f M divisions/s, %5.1f M iterations/s, >= %4.2f M divisions/s at 33 iterations\n",
            m, n, i / n, t / 1e6, n / s / 1e6, i / s / 1e6, i / s / 33e6 }'
done
