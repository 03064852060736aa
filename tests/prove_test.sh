#!/usr/bin/env bash
# srtprove with the real Yosys: its exact output and exit status.
#   prove_test.sh proof SRTPROVE          plagen's design at XLEN 64, K 1 is proven
#   prove_test.sh broken SRTPROVE TABLE RADIX2
#                                         plagen's table with 110_0001100 turned to 0
#                                         (TABLE) is not, at that key, as srtcheck
#                                         finds; nor srtgen's radix-2 table (RADIX2)
#                                         with 0001 turned from +1 to 0, at 8 bits
#   prove_test.sh vacuous SRTPROVE TABLE RTL
#                                         a copy of RTL whose 3 B register is not
#                                         built, for TABLE (digits -3..3): its
#                                         assumptions contradict, so it is not
#                                         proven, at 8 bits
# Exits 77 (skipped) without Yosys, except under CI=true, where that fails.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
need yosys
scratch
mode=$1
srtprove=$2
status=0
case $mode in
proof)
    "$srtprove" >out 2>err || status=$?
    want="iteration (XLEN 64, K 1): |w| <= 2/3 d kept, w' = r w - q d, Q' = r Q + q, QM' = Q' - 1
first residual: |w| <= 2/3 d for every operand
proven"
    ;;
broken)
    "$srtprove" -t "$3" >out 2>err || status=$?
    break_table "$4" 0001 00 radix2.vh
    "$srtprove" -t radix2.vh --xlen 8 >>out 2>>err || status=$((status + $?))
    want="110_0001100: digit 0 at d = 7/8, y = 13/16: the next residual 13/16 is above rho d = 7/12 by 11/48
the model's iteration from the same words leaves the bound too: the table is at fault, and srtcheck rejects digit 0 at 110_0001100
not proven
0001: digit 0 at d = 3/4, y = 13/16: the next residual 13/16 is above rho d = 3/4 by 1/16
the model's iteration from the same words leaves the bound too: the table is at fault, and srtcheck rejects digit 0 at 0001
not proven"
    ;;
vacuous)
    cp -r "$4" rtl
    sed -i 's/if (M_ <= A) begin : held/if (M_ < A) begin : held/' rtl/srtdiv.v
    cmp -s "$4/srtdiv.v" rtl/srtdiv.v && { echo "srtdiv.v: no odd multiple's register to leave out"; exit 1; }
    "$srtprove" --rtl rtl -t "$3" --xlen 8 >out 2>err || status=$?
    want="the proof of the multiples and the first residual (srtdiv.v) holds only vacuously
not proven: the assumptions contradict each other"
    ;;
esac
expect "$(cat err)" ""
expect "$(cat out)" "$want"
expect "$status" "$(case $mode in proof) echo 0 ;; vacuous) echo 1 ;; *) echo 2 ;; esac)"
