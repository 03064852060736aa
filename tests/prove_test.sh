#!/usr/bin/env bash
# srtprove with the real Yosys: its exact output and exit status.
#   prove_test.sh proof SRTPROVE          plagen's design at XLEN 64, K 1 is proven
#   prove_test.sh broken SRTPROVE TABLE RADIX2
#                                         plagen's table with 110_0001100 turned to 0
#                                         (TABLE) is not, at that key, as srtcheck
#                                         finds; nor srtgen's radix-2 table (RADIX2)
#                                         with 0001 turned from +1 to 0, at 8 bits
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
    want="110_0001100: digit 0 at d = 59/64, y = 25/32: the next residual 25/32 is above rho d = 59/96 by 1/6
the model's iteration from the same words leaves the bound too: the table is at fault, and srtcheck rejects digit 0 at 110_0001100
not proven
0001: digit 0 at d = 11/16, y = 11/8: the next residual 11/8 is above rho d = 11/16 by 11/16
the model's iteration from the same words leaves the bound too: the table is at fault, and srtcheck rejects digit 0 at 0001
not proven"
    ;;
esac
expect "$(cat err)" ""
expect "$(cat out)" "$want"
expect "$status" "$([ "$mode" = proof ] && echo 0 || echo 2)"
