#!/usr/bin/env bash
# The whole divider proven by Yosys's SAT solver (tests/run_proof.sh) on every
# design of the grid at XLEN 8, K 1 and 2 (over an hour in all: radix 8 with
# 65,536 keys takes most), and on plagen's and the smallest at XLEN 16 within
# LIMIT seconds each; first, faults that must fail it, each with its
# counterexample: broken tables and faults in a copy of the Verilog. Each
# line gives the time.
#   bench/run_proof.sh [BUILD_DIR [LIMIT [NAME...]]]      (default: build 600)
# BUILD_DIR is a build with the tests: it holds plagen's and srtgen's tables.
# NAME names a design of the grid (its broken table, if it has one, and its
# proofs) or a fault (carry-in, estimate, multiples, QM, iterations,
# remainder, results, busy, equal, lost), to run only those.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}" srtdiv
limit=${2:-600}
shift 2 || shift $#
choose "$@"
command -v yosys >/dev/null || { echo "yosys not installed" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
proof=$src/tests/run_proof.sh
plagen_model="-r 4 -a 2 -d 3 -f 4 -w 7"

# name, table, model options
designs=$(grid_tables)

# run LABEL ARGS...: one proof, its outcome on one line; a proof that
# fails where it should hold, or holds where it should fail, stops the bench.
run() {
    local label=$1 out
    shift
    out=$(bash "$proof" "$@") || { printf '%-32s failed\n%s\n' "$label" "$out"; exit 1; }
    printf '%-32s %s\n' "$label" "$(grep -v '^sat \|^ok$' <<<"$out" | paste -sd ' ')"
}

machine yosys

# Tables that srtcheck rejects, at keys that 8-bit divisions reach; the
# counterexample divided by srtdiv on the same table.
while IFS='|' read -r name key code model; do
    chosen "$name" || continue
    for k in 1 2; do
        run "$name broken $key K $k" table "$build/tests/grid/$name.vh" "$model" 8 "$k" "$key" "$code" "$bin/srtdiv"
    done
done <<EOT
r2a1d0f1w4|0001|00|-r 2 -a 1 -d 0 -f 1 -w 4
r8a7d3f3w8|000_00011011|0110|-r 8 -a 7 -d 3 -f 3 -w 8
EOT
if chosen plagen; then
    for k in 1 2; do
        run "plagen broken 110_0001100 K $k" table "$build/divider/qsel_case.vh" "$plagen_model" 8 "$k" \
            110_0001100 0000 "$bin/srtdiv"
    done
fi

# Faults in the design, on plagen's table: the name, what it is, the file,
# the text, the fault, @ between.
while IFS=@ read -r fault what file from to; do
    chosen "$fault" || continue
    for k in 1 2; do
        run "$what K $k" design "$build/divider/qsel_case.vh" "$plagen_model" 8 "$k" "$file" "$from" "$to"
    done
done <<'EOT'
carry-in@carry-in dropped@srt_iter.v@assign C_n = {maj[W-2:0], positive};@assign C_n = {maj[W-2:0], 1'b0};
estimate@estimate read one bit low@srt_iter.v@Sy[F-FBITS +: WBITS] + Cy[F-FBITS +: WBITS];@Sy[F-FBITS-1 +: WBITS] + Cy[F-FBITS-1 +: WBITS];
multiples@multiples 1 d and 2 d swapped@srt_iter.v@M = mult[(k-1)*W +: W];@M = mult[(A-k)*W +: W];
QM@QM after a zero digit from Q@srt_iter.v@assign QM_n = {positive ?@assign QM_n = {digit >= 0 ?
iterations@one iteration too many@srtdiv.v@wire last = left <= PER_CLOCK;@wire last = left < PER_CLOCK;
remainder@remainder shifted one too far@srtdiv.v@w_c >> (SHIFT_G +@w_c >> (SHIFT_G + 1'b1 +
results@results changed after done@srtdiv.v@done <= 1'b0;@done <= 1'b0; quotient <= quotient + 1'b1;
busy@a start taken while busy@srtdiv.v@j <= j + PER_CLOCK;@j <= j + PER_CLOCK; if (start) state <= PREP;
equal@equal lengths taken as special@srtdiv.v@b_r == {XLEN{1'b0}} || sb_p < sa_p)@b_r == {XLEN{1'b0}} || sb_p <= sa_p)
lost@a start lost as done rises@srtdiv.v@if (start) begin@if (start && !done) begin
EOT

# The proofs, the longest last.
for k in 1 2; do
    while IFS='|' read -r name table model; do
        chosen "$name" || continue
        run "$name xlen 8 K $k" prove "$table" "$model" 8 "$k"
    done <<<"$designs"
done
# Within the limit or not: both are measurements (neither was decided in
# 25 minutes when this was written).
while IFS='|' read -r name table model; do
    chosen "$name" || continue
    out=$(RUN_PROOF_LIMIT=$limit bash "$proof" prove "$table" "$model" 16 1 || true)
    printf '%-32s %s\n' "$name xlen 16 K 1" "$(grep -v '^sat \|^ok$' <<<"$out" | paste -sd ' ')"
done < <(grep '^plagen|\|^r2_nonredundant|' <<<"$designs")
all_chosen
