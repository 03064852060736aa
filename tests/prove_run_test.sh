#!/usr/bin/env bash
# srtprove --run with the real Yosys: its exact output and exit status.
#   prove_run_test.sh broken SRTPROVE RADIX2 RTL
#       srtgen's radix-2 table (RADIX2) with 0001 turned from +1 to 0 is not
#       proven, the table at fault; nor the table unbroken on a copy of the
#       design (RTL) whose compressor drops its carry-in, the design at fault;
#       nor on one that loses a start that comes as done rises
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
    # a start lost in the cycle done rises, which no single run from a reset meets
    cp -r "$4" lost
    sed -i 's/^\( *\)if (start) begin$/\1if (start \&\& !done) begin/' lost/srtdiv.v
    cmp -s "$4/srtdiv.v" lost/srtdiv.v && { echo "srtdiv.v: no start to lose"; exit 1; }
    "$srtprove" --run --rtl lost "${model[@]}" -t "$radix2" >>out 2>>err || status=$((status + $?))
    want="unsigned 0xc8 / 0xc0: the design gives quotient 0x00 remainder 0xc8 after 3 cycles; RISC-V's is quotient 0x01 remainder 0x08
the model divides so too: the table is at fault
not proven
signed 0x40 / 0xc0: the design gives quotient 0x00 remainder 0x3f after 3 cycles; RISC-V's is quotient 0xff remainder 0x00
the model gives quotient 0xff remainder 0x00: the design differs from the model
not proven
signed 0xf0 / 0x06: the design, not busy, does not take the start in the cycle done rises; RISC-V's is quotient 0xfe remainder 0xfc
not proven"
    ;;
proof)
    "$srtprove" --run -k 2 "${model[@]}" -t "$radix2" >out 2>err || status=$?
    want="whole run (XLEN 8, K 2): RISC-V's quotient and remainder for every operand pair, signed and unsigned, when done rises, ceil(n/K) + 2 cycles after the start (1 for a special case), from a reset or any idle state
proven"
    ;;
esac
expect "$(cat err)" ""
expect "$(cat out)" "$want"
expect "$status" "$([ "$mode" = proof ] && echo 0 || echo 3)"
echo ok
