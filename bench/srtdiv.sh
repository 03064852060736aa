#!/usr/bin/env bash
# Model throughput: srtdiv --bench divides N pseudo-random pairs with log-uniform
# magnitudes, signed and then unsigned; median of 5 wall-clock runs, startup
# included. Iterations per second over 33 bounds the rate of the longest
# radix-4 divisions (33 iterations each) from below. With OTHER, the srtdiv
# of another build (an older one, say), both run in turns in the same loop
# and the ratio of their rates is printed. Last, the iterations that radix 2
# and radix 8 tables take on the same pairs.
#   bench/srtdiv.sh [BUILD_DIR] [N] [OTHER]      (defaults: build, 5000000)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}" srtdiv srtgen
n=${2:-5000000}
other=${3:-}
exe=$bin/srtdiv
if [ -n "$other" ] && [ ! -x "$other" ]; then
    echo "$other: not a program" >&2
    exit 2
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

now() { date +%s%N; }

# run NAME PROG ARGS...: one timed run, its nanoseconds appended to $tmp/NAME.
run() {
    local name=$1 t0 t1
    shift
    t0=$(now)
    "$@" >"$tmp/$name.out"
    t1=$(now)
    echo $((t1 - t0)) >>"$tmp/$name.times"
}

median() { sort -n "$tmp/$1.times" | sed -n 3p; }

report() { # NAME LABEL [LONGEST]: LONGEST, the iterations of the longest division (default 33)
    local t iters
    t=$(median "$1")
    iters=$(awk '{ print $3 }' "$tmp/$1.out")
    awk -v m="$2" -v n="$n" -v i="$iters" -v t="$t" -v l="${3:-33}" 'BEGIN {
        s = t / 1e9
        printf "%-8s %d pairs, %.2f iterations each: %6.1f ms, %5.2f M divisions/s, %5.1f M iterations/s, >= %4.2f M divisions/s at %d iterations\n",
            m, n, i / n, t / 1e6, n / s / 1e6, i / s / 1e6, i / s / l / 1e6, l }'
}

machine cc
for mode in signed unsigned; do
    flags=()
    [ "$mode" = unsigned ] && flags=(-u)
    for _ in 1 2 3 4 5; do
        run "$mode" "$exe" "${flags[@]}" --bench "$n"
        [ -z "$other" ] || run "$mode.other" "$other" "${flags[@]}" --bench "$n"
    done
    report "$mode" "$mode"
    if [ -n "$other" ]; then
        report "$mode.other" "(other)"
        awk -v a="$(median "$mode")" -v b="$(median "$mode.other")" -v m="$mode" \
            'BEGIN { printf "%-8s this build / other: %.2f of its speed\n", m, b / a }'
    fi
done

# The same pairs on other radices: fewer iterations at radix 8, more at 2.
# The longest divisions at 64 bits: radix 2 64 iterations, radix 8 22.
for entry in "64 -r 2 -d 0 -f 1 -w 4" "22 -r 8 -a 7 -d 3 -f 3 -w 8" "22 -r 8 -a 4 -d 5 -f 7 -w 11"; do
    longest=${entry%% *}
    model=${entry#* }
    # shellcheck disable=SC2086
    "$bin/srtgen" $model >"$tmp/t.vh"
    : >"$tmp/r.times"
    for _ in 1 2 3 4 5; do run r "$exe" -t "$tmp/t.vh" --bench "$n"; done
    printf '%s\n' "srtgen $model:"
    report r signed "$longest"
done
