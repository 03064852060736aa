#!/usr/bin/env bash
# srtprove --run with the real Yosys: its exact output and exit status.
#   prove_run_test.sh broken SRTPROVE RADIX2 RTL
#       srtgen's radix-2 table (RADIX2) with 0001 turned from +1 to 0 is not
#       proven, the table at fault; nor the table unbroken on a copy of the
#       design (RTL) whose compressor drops its carry-in, the design at fault
#   prove_run_test.sh proof SRTPROVE RADIX2
#       the table unbroken is proven at XLEN 8, K 2
# Exits 77 (skipped) without Yosys, except under CI=true, where that fails.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
need yosys
scratch
mode=$1 srtprove=$2 radix2=$3
model=(-r 2 -a 1 -d 0 -f 1 -w 4)
status=0
case $mode in
broken)
    break_table "$radix2" 0001 00 broken.vh
    "$srtprove" --run "${model[@]}" -t broken.vh >out 2>err || status=$?
    cp -r "$4" rtl
    sed -i "s/assign C_n = {maj\[W-2:0\], positive};/assign C_n = {maj[W-2:0], 1'b0};/" rtl/srt_iter.v
    cmp -s "$4/srt_iter.v" rtl/srt_iter.v && { echo "srt_iter.v: no carry-in to drop"; exit 1; }
    "$srtprove" --run --rtl rtl "${model[@]}" -t "$radix2" >>out 2>>err || status=$((status + $?))
    want="signed 0xc8 / 0xc9: the design gives quotient 0x00 remainder 0xc8 after 3 cycles; RISC-V's is quotient 0x01 remainder 0xff
the model divides so too: the table is at fault
not proven
signed 0xc0 / 0x01: the design gives quotient 0xc1 remainder 0x00 after 9 cycles; RISC-V's is quotient 0xc0 remainder 0x00
the model gives quotient 0xc0 remainder 0x00: the design differs from the model
not proven"
    ;;
proof)
    "$srtprove" --run -k 2 "${model[@]}" -t "$radix2" >out 2>err || status=$?
    want="whole run (XLEN 8, K 2): RISC-V's quotient and remainder for every operand pair, signed and unsigned, when done rises, ceil(n/K) + 2 cycles after the start (1 for a special case)
proven"
    ;;
esac
expect "$(cat err)" ""
expect "$(cat out)" "$want"
expect "$status" "$([ "$mode" = proof ] && echo 0 || echo 2)"
echo ok
