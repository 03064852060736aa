#!/usr/bin/env bash
# srtprove on every design of the grid at XLEN 64 (or N), K = 1 and 2, with
# each proof's time (the step, the registers, the first residual and the
# whole divider, start to done); then faults in plagen's design, each made
# in a copy of its sources (--rtl), which must each fail with a
# counterexample: five in the iteration and its slots (a wrong estimate
# bit, a swapped multiple, a dropped carry-in, a wrong QM update, 2 d formed
# as 4 d), ten that only the whole divider's part sees or that a
# designer makes in the control and the preparation (a start lost in the
# cycle done rises, a start taken while busy, the first residual not
# aligned, B not normalised, K = 2's second slot fed from the register,
# srt_iter given another F, FINISH a clock early, no final correction, the
# divisor's shift too narrow for 64 bits, C not cleared); and two in the
# odd multiples, on the radix-4 design with digits -3..3: the 3 B register
# not built, 3 B formed from |b| instead of B.
#   bench/prove.sh [BUILD_DIR [--xlen N] [NAME...]]    (default: build, 64, every row)
# BUILD_DIR is a build with the tests: it holds srtgen's tables of the grid.
# NAME names a design of the grid by its model options run together
# (plagen, r2nd0f0w2, r8a7d3f3w8, ...) or a fault (estimate, multiple,
# carry-in, QM, slot, start-at-done, start-while-busy, unaligned,
# unnormalised, second-slot, another-F, early-finish, no-correction,
# narrow-shift, carry-kept, unbuilt, odd-from-b) as the rows print them, to
# run only those.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}" srtprove
shift || true
xlen=64
if [ "${1:-}" = --xlen ]; then
    case ${2:-} in 8 | 16 | 32 | 64) xlen=$2 ;; *) echo "--xlen takes 8, 16, 32 or 64, not '${2:-}'" >&2; exit 2 ;; esac
    shift 2
fi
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
    out=$("$bin/srtprove" "${args[@]}" --xlen "$xlen" -k "$k" "$@" 2>&1) || true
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

# The faults: the file, the line's old text, its new text; the K they
# are proven with (K = 2's second slot is none with K = 1).
faults="estimate|1 2|srt_iter.v|assign Wmsbs = Sy[F-FBITS +: WBITS] + Cy[F-FBITS +: WBITS];|assign Wmsbs = (Sy[F-FBITS +: WBITS] + Cy[F-FBITS +: WBITS]) ^ 1'b1;
multiple|1 2|srt_iter.v|M = mult[(k-1)*W +: W];|M = mult[(A-k)*W +: W];
carry-in|1 2|srt_iter.v|assign C_n = {maj[W-2:0], positive};|assign C_n = {maj[W-2:0], 1'b0};
QM|1 2|srt_iter.v|assign QM_n = {positive ?|assign QM_n = {digit >= 0 ?
slot|1 2|srtdiv.v|, {G{1'b0}}} << SHIFT;|, {G{1'b0}}} << (SHIFT == 1 ? 2 : SHIFT);
start-at-done|1 2|srtdiv.v|if (start) begin|if (start && !done) begin
start-while-busy|1 2|srtdiv.v|                ITER: begin|                ITER: begin if (start) a_r <= a;
unaligned|1 2|srtdiv.v|<< (SHIFT_G - t_p)|<< SHIFT_G
unnormalised|1 2|srtdiv.v|B <= B_p;|B <= abs_b;
second-slot|2|srtdiv.v|.S(S_ch[k*W +: W]), .C(C_ch[k*W +: W])|.S(S_ch[0 +: W]), .C(C_ch[k*W +: W])
another-F|1 2|srtdiv.v|.XLEN(XLEN), .W(W), .F(F))|.XLEN(XLEN), .W(W), .F(F - 1))
early-finish|1 2|srtdiv.v|wire last = left <= PER_CLOCK;|wire last = left <= PER_CLOCK + 1'b1;
no-correction|1 2|srtdiv.v|wire [XLEN-1:0] q_mag = w[W-1] ? QM : Q;|wire [XLEN-1:0] q_mag = Q;
narrow-shift|1 2|srtdiv.v|reg [LZW-1:0]    sb;|reg [3:0]        sb;
carry-kept|1 2|srtdiv.v|                        C <= {W{1'b0}};|
unbuilt|1 2|srtdiv.v|if (M_ <= A) begin : held|if (M_ < A) begin : held|r4a3d2f2w6
odd-from-b|1 2|srtdiv.v|x <= {3'b0, B_p} * M;|x <= {3'b0, abs_b} * M;|r4a3d2f2w6"
while IFS='|' read -r fault ks file old new on; do
    chosen "$fault" || continue
    # A 4-bit shift holds every shift of a 16-bit divisor: wrong from 32 on.
    if [ "$fault" = narrow-shift ] && [ "$xlen" -lt 32 ]; then
        printf '%-12s %2s %-11s\n' "$fault" - "(XLEN $xlen: no fault)"
        continue
    fi
    dir=$tmp/$fault
    mkdir "$dir"
    # every file of the design: srtprove --rtl reads those it proves
    cp "$rtl"/*.v "$rtl"/*.vh "$dir"
    # fixed strings: every character as itself
    OLD=$old NEW=$new perl -0pi -e 's/\Q$ENV{OLD}\E/$ENV{NEW}/ or die "no such line\n"' "$dir/$file"
    # plagen's design, or the grid's design named last (digits to 3 and
    # more, for the odd multiples)
    table="" model=""
    [ -z "$on" ] || IFS='|' read -r _ table model < <(grep "^$on|" <<<"$designs")
    for k in $ks; do
        run "$fault" "$table" "$model" "not proven" "$k" --rtl "$dir"
    done
done <<<"$faults"
all_chosen
