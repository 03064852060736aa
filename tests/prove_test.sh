#!/usr/bin/env bash
# srtprove with the real Yosys: its exact output and exit status.
#   prove_test.sh proof SRTPROVE          plagen's design at XLEN 16, K 1 is proven,
#                                         the whole divider too
#   prove_test.sh broken SRTPROVE TABLE RADIX2
#                                         plagen's table with 110_0001100 turned to 0
#                                         (TABLE) is not, at that key, as srtcheck
#                                         finds; nor srtgen's radix-2 table (RADIX2)
#                                         with 0001 turned from +1 to 0; both at 8 bits
#   prove_test.sh vacuous SRTPROVE TABLE RTL
#                                         a copy of RTL whose 3 B register is not
#                                         built, for TABLE (digits -3..3), is not
#                                         proven: the registers' part finds it;
#                                         nor one that never iterates (PREP goes
#                                         to FINISH), whose registers' proof
#                                         holds only vacuously; at 8 bits
#   prove_test.sh slip SRTPROVE GRID RTL NAME
#                                         a copy of RTL with the one-line slip
#                                         NAME in srtdiv.v's registers (a table
#                                         below), which the proof before the
#                                         registers' part called proven, is not,
#                                         at 8 bits, with plagen's table or one
#                                         of GRID's
# Exits 77 (skipped) without Yosys, except under CI=true, where that fails.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
need yosys
scratch
mode=$1
srtprove=$2
status=0

# slipped RTL EDIT: rtl, a copy of RTL whose srtdiv.v the sed EDIT changes.
slipped() {
    cp -r "$1" rtl
    sed -i "$2" rtl/srtdiv.v
    cmp -s "$1/srtdiv.v" rtl/srtdiv.v && { echo "srtdiv.v: the edit $2 changes nothing"; exit 1; }
    return 0
}
case $mode in
proof)
    "$srtprove" --xlen 16 >out 2>err || status=$?
    want="iteration (XLEN 16, K 1): |w| <= 2/3 d kept, w' = r w - q d, Q' = r Q + q, QM' = Q' - 1
first residual: |w| <= 2/3 d for every operand
whole divider (XLEN 16, K 1): from a reset, for every sequence of starts and every operand pair, signed and unsigned, each start in a cycle not busy is taken and gives RISC-V's quotient and remainder when done rises, ceil(n/K) + 2 cycles after the start (1 for a special case), held until the next start
proven"
    ;;
broken)
    "$srtprove" -t "$3" --xlen 8 >out 2>err || status=$?
    break_table "$4" 0001 00 radix2.vh
    "$srtprove" -t radix2.vh --xlen 8 >>out 2>>err || status=$((status + $?))
    want="110_0001100: digit 0 at d = 115/128, y = 25/32: the next residual 25/32 is above rho d = 115/192 by 35/192
the model's iteration from the same words leaves the bound too: the table is at fault, and srtcheck rejects digit 0 at 110_0001100
not proven
0001: digit 0 at d = 3/4, y = 3/4: the next residual is d, which a residual below d may not reach (it ends in a remainder of |b|)
the model's iteration from the same words reaches d too: the table is at fault
not proven"
    ;;
vacuous)
    slipped "$4" 's/if (M_ <= A) begin : held/if (M_ < A) begin : held/'
    "$srtprove" --rtl rtl -t "$3" --xlen 8 >out 2>err || status=$?
    rm -r rtl
    slipped "$4" '/PREP: begin/,/ITER: begin/s/state <= ITER;/state <= FINISH;/'
    "$srtprove" --rtl rtl --xlen 8 >>out 2>>err || status=$((status + $?))
    first="after PREP, in ITER: the 3 B register holds 0x000, not 3 B = 0x* for B = 0x* (b = 0x* *signed, B_p = 0x*)"
    # shellcheck disable=SC2053
    [[ $(head -1 out) == $first ]] || { printf 'got:  %s\nwant: %s\n' "$(head -1 out)" "$first"; exit 1; }
    want="$(head -1 out)
not proven
the proof of the registers over a clock (srtdiv.v) holds only vacuously
not proven: the premise a clock from PREP into ITER cannot be met"
    ;;
slip)
    # name, table ("" for plagen's), the edit, the first line srtprove prints
    while IFS='|' read -r name table edit line; do
        [ "$name" = "$5" ] || continue
        slipped "$4" "$edit"
        "$srtprove" --rtl rtl ${table:+-t "$3/$table"} --xlen 8 >out 2>err || status=$?
        # the values are the solver's choice: the line's words are checked
        # shellcheck disable=SC2053
        [[ $(head -1 out) == $line ]] || { printf 'got:  %s\nwant: %s\n' "$(head -1 out)" "$line"; exit 1; }
        want="$(head -1 out)
not proven"
    done <<'EOF'
odd_from_old_b|r4a3d2f2w6.vh|s/x <= {3'b0, B_p} \* M;/x <= {3'b0, B} * M;/|after PREP, in ITER: the 3 B register holds 0x*, not 3 B = 0x* for B = 0x* (b = 0x* *signed, B_p = 0x*)
b_shifted||s/B <= B_p;/B <= B_p << 1;/|after PREP, in ITER: B = 0x* is not normalised (b = 0x* *signed, B_p = 0x*)
b_in_iter||s/j <= j + PER_CLOCK;/j <= j + PER_CLOCK; B <= b_r;/|after ITER, in I*: B = 0x* is not normalised: it was 0x* in ITER, which writes no B
carry_kept|r4nd3f3w6.vh|/C <= {W{1'b0}};/d|after PREP, in ITER: the carry word C is 0x*, not zero without carry-save
reset_kept||/if (rst) begin/{n;d}|reset: the state is * after a reset, not IDLE
idle_to_iter||/IDLE:/,/PREP: begin/s/state <= PREP;/state <= ITER;/|IDLE: the state goes from IDLE to ITER, not to PREP
EOF
    [ -n "${want:-}" ] || { echo "no slip $5"; exit 1; }
    ;;
esac
expect "$(cat err)" ""
expect "$(cat out)" "$want"
expect "$status" "$(case $mode in proof) echo 0 ;; slip) echo 1 ;; *) echo 2 ;; esac)"
