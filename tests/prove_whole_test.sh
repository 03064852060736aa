#!/usr/bin/env bash
# The whole divider's proof (srtdiv_whole.vh) with the real Yosys and CaDiCaL,
# and the facts it leaves to z3.
#   prove_whole_test.sh slip SRTPROVE GRID RTL XLEN NAME...
#       a copy of RTL with the one-line slip NAME (a designer's kind, below:
#       each gives wrong results in the Icarus bench) is not proven at XLEN,
#       and the counterexample names the clause it breaks
#   prove_whole_test.sh vacuous SRTPROVE RTL
#       a copy whose step contract contradicts itself is not proven: no
#       clock that iterates meets the assumptions
#   prove_whole_test.sh const SRTPROVE TABLE
#       the constant-time design of TABLE (a radix-2 table, digits -1..1) is
#       proven at XLEN 8 with K 2, its latency constant
#   prove_whole_test.sh facts SMT2
#       z3 answers unsat to every check of SMT2; copies of it with one fact
#       slipped get sat, so that the checks are not empty
# Exits 77 (skipped) without the tools, except under CI=true, where that fails.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
mode=$1
status=0

# slipped RTL FILE OLD NEW: rtl, a copy of RTL whose FILE has its first OLD
# (a line or lines, exactly) as NEW.
slipped() {
    rm -rf rtl
    cp -r "$1" rtl
    python3 - "rtl/$2" "$3" "$4" <<'EOF'
import sys
path, old, new = sys.argv[1:4]
text = open(path).read()
if old not in text:
    sys.exit(path + ": no such text: " + old)
open(path, "w").write(text.replace(old, new, 1))
EOF
}

case $mode in
slip)
    need yosys cadical python3
    srtprove=$2 grid=$3 src=$4 xlen=$5
    shift 5
    scratch
    for name in "$@"; do
        # name|table (grid name, "" for plagen's)|K|file|old|new|the clause's words
        found=
        while IFS='|' read -r n table k file old new words; do
            [ "$n" = "$name" ] || continue
            found=1
            slipped "$src" "$file" "$(printf '%b' "$old")" "$(printf '%b' "$new")"
            s=0
            "$srtprove" --rtl rtl ${table:+-t "$grid/$table.vh"} --xlen "$xlen" -k "$k" >out 2>err || s=$?
            # shellcheck disable=SC2053
            if [ "$s" != 1 ] || [ -s err ] || [ "$(tail -1 out)" != "not proven" ] || [[ $(head -1 out) != *"$words"* ]]; then
                echo "$name at XLEN $xlen: exit $s, want 1 and a line with: $words"
                cat out err
                status=1
            fi
        done <<'EOF'
start_at_done||1|srtdiv.v|if (start) begin|if (start && !done) begin|the state is IDLE, not PREP after a start in the cycle done rises
start_while_busy||1|srtdiv.v|ITER: begin\n|ITER: begin\n                    if (start) a_r <= a;\n|the operand registers hold
s_unaligned||1|srtdiv.v|<< (SHIFT_G - t_p)|<< SHIFT_G|first residual: 
b_unnormalised||1|srtdiv.v|B <= B_p;|B <= abs_b;|is not normalised
carry_kept|r4nd3f3w6|1|srtdiv.v|C <= {W{1'b0}};||the carry word C is
odd_from_abs_b|r4a3d2f2w6|1|srtdiv.v|x <= {3'b0, B_p} * M;|x <= {3'b0, abs_b} * M;|the 3 B register holds
odd_unbuilt|r4a3d2f2w6|1|srtdiv.v|if (M_ <= A) begin : held|if (M_ < A) begin : held|the 3 B register holds 0x000
second_slot_from_register||2|srtdiv.v|.S(S_ch[k*W +: W]), .C(C_ch[k*W +: W])|.S(S_ch[0 +: W]), .C(C_ch[k*W +: W])|the residual S + C
another_f||1|srtdiv.v|.XLEN(XLEN), .W(W), .F(F))|.XLEN(XLEN), .W(W), .F(F - 1))|is beyond |w| <= rho d
sb_too_narrow||1|srtdiv.v|reg [LZW-1:0]    sb;|reg [3:0]        sb;|sb = 
finish_without_correction||1|srtdiv.v|wire [XLEN-1:0] q_mag = w[W-1] ? QM : Q;|wire [XLEN-1:0] q_mag = Q;|the design gives quotient
done_a_clock_early||1|srtdiv.v|wire last = left <= PER_CLOCK;|wire last = left <= PER_CLOCK + 1'b1;|the state is FINISH, not ITER
EOF
        [ -n "$found" ] || { echo "no slip $name"; exit 1; }
    done
    exit $status
    ;;
vacuous)
    need yosys cadical python3
    srtprove=$2 src=$3
    scratch
    slipped "$src" srt_iter.v "            assume (bounded(S_n, C_n));" "            assume (bounded(S_n, C_n) && !bounded(S_n, C_n));"
    "$srtprove" --rtl rtl --xlen 8 >out 2>err || status=$?
    expect "$(cat err)" ""
    expect "$(cat out)" "the proof of the whole divider over a clock (srtdiv.v, srtdiv_whole.vh) holds only vacuously
not proven: the premise a clock that iterates cannot be met"
    expect "$status" 1
    ;;
const)
    need yosys cadical
    scratch
    "$2" -t "$3" --constant-time --xlen 8 -k 2 >out 2>err || status=$?
    expect "$(cat err)" ""
    expect "$(cat out)" "iteration (XLEN 8, K 2): |w| <= d and w < d kept, w' = r w - q d, Q' = r Q + q, QM' = Q' - 1
first residual: |w| <= d for every operand
whole divider (XLEN 8, K 2): from a reset, for every sequence of starts and every operand pair, signed and unsigned, each start in a cycle not busy is taken and gives RISC-V's quotient and remainder when done rises, 6 cycles after every start (constant time), the results changing only as done rises
proven"
    expect "$status" 0
    ;;
facts)
    need z3
    smt=$2
    scratch
    checks=$(grep -c '^(check-sat)' "$smt")
    expect "$(z3 -T:60 "$smt" | sort | uniq -c | sed 's/^ *//')" "$checks unsat"
    # One fact slipped a copy: each must be seen false.
    while IFS='|' read -r old new; do
        sed "s/$old/$new/" "$smt" >slipped.smt2
        cmp -s "$smt" slipped.smt2 && { echo "the slip $old changes nothing"; exit 1; }
        answers=$(z3 -T:60 slipped.smt2 || true)
        grep -qx sat <<<"$answers" || { echo "z3 finds no fault with $old as $new"; status=1; }
    done <<'EOF'
(\* qi D))|(* qi (+ D 1)))
(assert (and (<= 0 rm) (< rm b)))|(assert (and (<= 0 rm) (<= rm b)))
(ite (< a 0) (- (mod (mag a) (mag b)))|(ite (< b 0) (- (mod (mag a) (mag b)))
EOF
    exit $status
    ;;
esac
