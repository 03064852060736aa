#!/usr/bin/env bash
# srtcheck's speed: plagen's 1024-key table, and a radix-8 table of 2^16 keys
# in both forms (median of 5 runs each); then the README's diagram of an
# edited table, drawn afresh into docs/srtcheck.svg and docs/srtcheck.png.
#   bench/srtcheck.sh [BUILD_DIR]                  (default: build)
#   bench/srtcheck.sh --diagram DIR [BUILD_DIR]    the diagram alone, into DIR/srtcheck.svg
set -euo pipefail
. "$(dirname "$0")/lib.sh"
only=
if [ "${1:-}" = --diagram ]; then
    only=${2:?"--diagram needs a folder"}
    shift 2
elif ! command -v rsvg-convert >/dev/null; then
    echo "bench/srtcheck.sh: rsvg-convert is needed to draw docs/srtcheck.png" >&2
    exit 2
fi
builddir "${1:-}" srtcheck plagen
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# diagram SVG: plagen's table with row 0's bound for +2 lowered from 12 to
# 11 and the topmost entry of the last row set to 0, as the README edits it,
# drawn into SVG; srtcheck must find it not admissible.
diagram() {
    "$bin/plagen" | sed -e '/000_0001011/s/0100;/1000;/' -e '/111_0101010/s/1000;/0000;/' >"$tmp/edited.v"
    local status=0
    "$bin/srtcheck" --svg "$1" "$tmp/edited.v" >"$tmp/edited.out" || status=$?
    if [ "$status" -ne 1 ]; then
        echo "the edited table: srtcheck exits $status, not 1" >&2
        exit 1
    fi
}

if [ -n "$only" ]; then
    diagram "$only/srtcheck.svg"
    exit 0
fi

now() { date +%s%N; }

median() { sort -n | sed -n 3p; }

# time NAME CMD...: the median wall time of CMD, which must exit 0
time_it() {
    local name=$1
    shift
    : >"$tmp/t"
    for _ in 1 2 3 4 5; do
        t0=$(now)
        "$@" >/dev/null
        t1=$(now)
        echo $((t1 - t0)) >>"$tmp/t"
    done
    awk -v n="$name" -v t="$(median <"$tmp/t")" 'BEGIN { printf "%-44s %8.1f ms\n", n, t / 1e6 }'
}

machine cc
check=$bin/srtcheck
radix8=(-r 8 -a 4 -d 5 -w 11 -f 7)
"$bin/plagen" >"$tmp/plagen.v"

# The radix-8 thresholds as a case statement with two's-complement codes,
# 65536 arms in key order.
awk 'BEGIN { rows = 0 }
     !/^#/ && NF { for (i = 1; i <= NF; i++) th[rows, i] = $i + 0; rows++ }
     function bits(x, n,   s) { s = ""; if (x < 0) x += 2 ^ n
                                for (; n > 0; n--) { s = (x % 2) s; x = int(x / 2) } return s }
     END { print "case (key)"
           for (r = 0; r < rows; r++)
               for (u = 0; u < 2048; u++) {
                   e = u < 1024 ? u : u - 2048
                   k = 4; while (k > -4 && e < th[r, 5 - k]) k--
                   printf "  16\047b%s_%s: q = 4\047b%s;\n", bits(r, 5), bits(u, 11), bits(k, 4)
               }
           print "endcase" }' "$here/srtcheck_radix8.txt" >"$tmp/radix8.v"

# both forms of the radix-8 table must be the same admissible table
"$check" "${radix8[@]}" "$tmp/radix8.v" >"$tmp/case.out" || { echo "radix-8 case statement: not admissible"; exit 1; }
head -1 "$tmp/case.out" | cmp -s - <("$check" "${radix8[@]}" "$here/srtcheck_radix8.txt" | head -1) ||
    { echo "radix-8 forms disagree"; exit 1; }

time_it "plagen's table (1024 keys)" "$check" "$tmp/plagen.v"
time_it "plagen's table with --margins --svg" "$check" --margins --svg "$tmp/p.svg" "$tmp/plagen.v"
time_it "radix 8, 2^16 keys, thresholds" "$check" "${radix8[@]}" "$here/srtcheck_radix8.txt"
time_it "radix 8, 2^16 keys, case statement" "$check" "${radix8[@]}" "$tmp/radix8.v"
time_it "radix 8, 2^16 keys, --margins --svg" "$check" "${radix8[@]}" --margins --svg "$tmp/r.svg" "$tmp/radix8.v"

diagram "$here/../docs/srtcheck.svg"
rsvg-convert -o "$here/../docs/srtcheck.png" "$here/../docs/srtcheck.svg"
echo "drawn: docs/srtcheck.svg, docs/srtcheck.png"
