#!/usr/bin/env bash
# Tracer throughput: a long trace against cat of its own saved output (median
# of 5 side-by-side pairs), and instructions per step under callgrind.
#   bench/bench.sh [BUILD_DIR]      (default: build)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}" quadtrace duotrace
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

now() { date +%s%N; }

median() { sort -n | sed -n 3p; }

if command -v valgrind >/dev/null 2>&1; then machine cc valgrind; else machine cc; fi
for prog in quadtrace duotrace; do
    exe=$bin/$prog
    args=(0.3 0.9 200000 52)
    "$exe" "${args[@]}" >"$tmp/out"
    : >"$tmp/t_prog"
    : >"$tmp/t_cat"
    for _ in 1 2 3 4 5; do
        t0=$(now)
        "$exe" "${args[@]}" >/dev/null
        t1=$(now)
        cat "$tmp/out" >/dev/null
        t2=$(now)
        echo $((t1 - t0)) >>"$tmp/t_prog"
        echo $((t2 - t1)) >>"$tmp/t_cat"
    done
    tp=$(median <"$tmp/t_prog")
    tc=$(median <"$tmp/t_cat")
    awk -v p="$prog" -v a="${args[*]}" -v tp="$tp" -v tc="$tc" -v mb=$(($(stat -c %s "$tmp/out") / 1000000)) \
        'BEGIN { printf "%-9s %s >/dev/null: %6.1f ms, cat of its %d MB: %5.1f ms, ratio %.2f\n", p, a, tp / 1e6, mb, tc / 1e6, tp / tc }'
    if command -v valgrind >/dev/null 2>&1; then
        valgrind --tool=callgrind --callgrind-out-file="$tmp/cg" "$exe" 0.3 0.9 5000 52 \
            >/dev/null 2>"$tmp/cg.err"
        total=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$tmp/cg.err")
        printf '%-9s 0.3 0.9 5000 52: %d instructions per step (callgrind, whole run / 5000)\n' \
            "$prog" $((total / 5000))
    fi
done
