#!/usr/bin/env bash
# srtprove on every design of the grid at XLEN 64, K = 1 and 2, with each
# proof's time; then five faults in plagen's design, each made in a copy of
# its sources (--rtl), which must each fail with a counterexample: a wrong
# estimate bit, a swapped multiple, a dropped carry-in, a wrong QM update,
# and 2 d formed as 4 d in srtdiv's slots.
#   bench/prove.sh [BUILD_DIR [NAME...]]    (default: build, every row)
# BUILD_DIR is a build with the tests: it holds srtgen's tables of the grid.
# NAME names a design of the grid by its model options run together
# (plagen, r2nd0f0w2, r8a7d3f3w8, ...) or a fault
# (estimate, multiple, carry-in, QM, slot) as the rows print them, to run
# only those.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}" srtprove
shift || true
command -v yosys >/dev/null || { echo "yosys not installed" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
rtl=$src/rtl
tmp=$(mktemp -d "${TMPDIR:-/tmp}/prove-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# The grid's designs (tests/grid.txt): name, table, model options, each
# named as the other benches name it, by its model options run together
# (plagen for plagen's).
designs=$(grid_tables | while IFS='|' read -r name table model; do
    [ "$name" = plagen ] || name=$(tr -cd 'a-z0-9' <<<"$model")
    echo "$name|$table|$model"
done)
choose "$@"

# run NAME TABLE MODEL WANT K ARGS...: srtprove's last line, its time and
# the first line of what it printed, one row; fails unless the last line is WANT.
run() {
    local name=$1 table=$2 model=$3 want=$4 k=$5 t0 t1 out last
    shift 5
    local args=()
    [ -n "$table" ] && args=(-t "$table")
    # shellcheck disable=SC2206
    [ -n "$model" ] && args+=($model)
    t0=$(date +%s%N)
    out=$("$bin/srtprove" "${args[@]}" -k "$k" "$@" 2>&1) || true
    t1=$(date +%s%N)
    last=$(tail -n 1 <<<"$out")
    printf '%-12s %2s %-11s %7.1f s  %s\n' "$name" "$k" "$last" "$(awk -v ns=$((t1 - t0)) 'BEGIN { print ns / 1e9 }')" \
        "$([ "$want" = proven ] || head -n 1 <<<"$out" | cut -c1-110)"
    if [ "$last" != "$want" ]; then
        echo "$name -k $k $*: expected $want"
        echo "$out"
        exit 1
    fi
}

machine yosys
printf '%-12s %2s %-11s %9s  %s\n' design K verdict time counterexample
while IFS='|' read -r name table model; do
    chosen "$name" || continue
    for k in 1 2; do
        run "$name" "$table" "$model" proven "$k"
    done
done <<<"$designs"

# The faults, as sed makes them: the file, the line's old text, its new text.
faults="estimate|srt_iter.v|assign Wmsbs = Sy[F-FBITS +: WBITS] + Cy[F-FBITS +: WBITS];|assign Wmsbs = (Sy[F-FBITS +: WBITS] + Cy[F-FBITS +: WBITS]) ^ 1'b1;
multiple|srt_iter.v|M = mult[(k-1)*W +: W];|M = mult[(A-k)*W +: W];
carry-in|srt_iter.v|assign C_n = {maj[W-2:0], positive};|assign C_n = {maj[W-2:0], 1'b0};
QM|srt_iter.v|assign QM_n = {positive ?|assign QM_n = {digit >= 0 ?
slot|srtdiv.v|, {G{1'b0}}} << SHIFT;|, {G{1'b0}}} << (SHIFT == 1 ? 2 : SHIFT);"
while IFS='|' read -r fault file old new; do
    chosen "$fault" || continue
    dir=$tmp/$fault
    mkdir "$dir"
    # every file of the design: srtprove --rtl reads those it proves
    cp "$rtl"/*.v "$dir"
    # fixed strings: every character as itself
    OLD=$old NEW=$new perl -0pi -e 's/\Q$ENV{OLD}\E/$ENV{NEW}/ or die "no such line\n"' "$dir/$file"
    for k in 1 2; do
        run "$fault" "" "" "not proven" "$k" --rtl "$dir"
    done
done <<<"$faults"
all_chosen
