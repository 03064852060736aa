#!/usr/bin/env bash
# srtprove --run with the real Yosys: its exact output and exit status.
#   prove_run_test.sh broken SRTPROVE RADIX2 RTL
#       srtgen's radix-2 table (RADIX2) with 0001 turned from +1 to 0 is not
#       proven, the table at fault; nor the table unbroken on a copy of the
#       design (RTL) that loses a start that comes as done rises, the design
#       at fault (a compressor that drops its carry-in, the model right, is
#       bench/run_proof.sh's carry-in)
#   prove_run_test.sh proof SRTPROVE RADIX2
#       the table unbroken is proven at XLEN 8, K 2
#   prove_run_test.sh const SRTPROVE RADIX2 RTL
#       with --constant-time: not proven on a copy of the design whose
#       special case ends without the wait, nor on one whose special case
#       writes its remainder before done
#   prove_run_test.sh const_proof SRTPROVE RADIX2
#       with --constant-time: proven at XLEN 8, K 2
# Exits 77 (skipped) without Yosys, except under CI=true, where that fails.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
need yosys
scratch
mode=$1 srtprove=$2 radix2=$3
model=(-r 2 -a 1 -d 0 -f 1 -w 4)
status=0 want_status=0
case $mode in
broken)
    break_table "$radix2" 0001 00 broken.vh
    want_status=2 # 1 for each
    "$srtprove" --run "${model[@]}" -t broken.vh >out 2>err || status=$?
    # a start lost in the cycle done rises, which no single run from a reset meets
    cp -r "$4" lost
    sed -i 's/^\( *\)if (start) begin$/\1if (start \&\& !done) begin/' lost/srtdiv.v
    cmp -s "$4/srtdiv.v" lost/srtdiv.v && { echo "srtdiv.v: no start to lose"; exit 1; }
    "$srtprove" --run --rtl lost "${model[@]}" -t "$radix2" >>out 2>>err || status=$((status + $?))
    want="signed 0x84 / 0x78: the design gives quotient 0x00 remainder 0x84 after 3 cycles; RISC-V's is quotient 0xff remainder 0xfc
the model divides so too: the table is at fault
not proven
unsigned 0x88 / 0x8f: the design, not busy, does not take the start in the cycle done rises; RISC-V's is quotient 0x00 remainder 0x88
not proven"
    ;;
const)
    rtl=$4
    # slip NAME SED: a copy of the design changed by SED, which must change it.
    slip() {
        cp -r "$rtl" "$1"
        sed -i "$2" "$1/srtdiv.v"
        cmp -s "$rtl/srtdiv.v" "$1/srtdiv.v" && { echo "srtdiv.v: $1 did not apply"; exit 1; }
        "$srtprove" --run --constant-time --rtl "$1" "${model[@]}" -t "$radix2" >>out 2>>err || status=$((status + $?))
    }
    : >out
    : >err
    slip early "s/^\( *\)if (CONST_TIME != 0 \&\& (b_r == /\1if (1'b0 \&\& (b_r == /"
    slip leaky "s/^\( *\)n <= {NW{1'b0}};\$/&\n\1remainder <= a_r;/"
    want_status=2 # 1 for each
    want="signed 0xfd / 0x00: the design gives quotient 0xff remainder 0xfd after 1 cycle, not 10; RISC-V's is quotient 0xff remainder 0xfd
not proven
unsigned 0x10 / 0xe8: the design gives quotient 0x00 remainder 0x10 after 10 cycles, but they change after 1 cycle, before done; RISC-V's is quotient 0x00 remainder 0x10
not proven"
    ;;
const_proof)
    "$srtprove" --run --constant-time -k 2 "${model[@]}" -t "$radix2" >out 2>err || status=$?
    want="whole run (XLEN 8, K 2): RISC-V's quotient and remainder for every operand pair, signed and unsigned, when done rises, 6 cycles after every start (constant time), the results held till then, from a reset or any idle state
proven"
    ;;
proof)
    "$srtprove" --run -k 2 "${model[@]}" -t "$radix2" >out 2>err || status=$?
    want="whole run (XLEN 8, K 2): RISC-V's quotient and remainder for every operand pair, signed and unsigned, when done rises, ceil(n/K) + 2 cycles after the start (1 for a special case), from a reset or any idle state
proven"
    ;;
esac
expect "$(cat err)" ""
expect "$(cat out)" "$want"
expect "$status" "$want_status"
echo ok
