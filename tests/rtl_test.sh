#!/usr/bin/env bash
# The divider's Verilog design (divider/rtl) in real HDL tools; CASE is plagen's
# qsel_case.vh as the build generates it.
#   rtl_test.sh lint CASE         verilator --lint-only -Wall, with and without TRACE
#   rtl_test.sh synth CASE        yosys synthesis, check -assert and no latch
#   rtl_test.sh vectors CASE QUOTVEC REMVEC RTL_VECTORS
#                                 Icarus on the files of quotvec, remvec and
#                                 rtl_vectors, signed and unsigned
#   rtl_test.sh trace CASE SRTDIV the TRACE lines equal srtdiv -v's, pair by pair
#   rtl_test.sh broken CASE SRTDIV BROKEN_CASE
#                                 a broken table entry gives the wrong result,
#                                 the model's on the same table
#   rtl_test.sh verilator CASE MODEL COUNT
#                                 COUNT random pairs, Verilated, against the
#                                 model cycle by cycle; MODEL is one word: the
#                                 model's archives and link flags
# Exits 77 (skipped) when a tool is missing, except under CI=true, where that fails.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
rtl=$(cd "$(dirname "$0")/../divider/rtl" && pwd)
what=$1
case_file=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

case $what in
lint | verilator) tools=(verilator) ;;
synth) tools=(yosys) ;;
*) tools=(iverilog vvp) ;;
esac
need "${tools[@]}"

scratch
mkdir table
cp "$case_file" table/qsel_case.vh

# A build's chatter is shown only when it fails.
loud_on_failure() {
    "$@" >build.out 2>&1 || { cat build.out; exit 1; }
}

# sim [DEFINE...]: the design and its bench, on the case file in table/.
sim() {
    quiet iverilog -Wall -g2005 "$@" -Itable -o sim "$rtl/srtdiv.v" "$rtl/srt_iter.v" "$rtl/srtdiv_tb.v"
}

# The pairs of the trace test: signed or unsigned, dividend, divisor.
trace_pairs='
s 0000000000000064 0000000000000007  100 / 7
s ffffffffffffff9c 0000000000000007  negative quotient and remainder
s 0000000000000064 fffffffffffffff9  negative quotient
s ffffffffffffff9c fffffffffffffff9  negative remainder
s 0000000000000005 0000000000000003  corrected: the last residual is negative
s fffffffffffffffb 0000000000000003  corrected, negative results
u 000000000000000a 0000000000000004  corrected, unsigned
s 0000000000000002 0000000000000003  corrected to quotient 0
s 7fffffffffffffff 0000000000000003  corrected after 32 iterations
s 0000000000000000 0000000000000005  zero dividend
s 0000000000000000 0000000000000000  zero by zero
s 0000000000000005 0000000000000000  by zero
s fffffffffffffffb 0000000000000000  negative by zero
u fffffffffffffffb 0000000000000000  by zero, unsigned
s 8000000000000000 ffffffffffffffff  overflow
u 8000000000000000 ffffffffffffffff  the same bits, unsigned
s 8000000000000000 0000000000000001  33 iterations, signed
u ffffffffffffffff 0000000000000001  33 iterations, unsigned
u ffffffffffffffff 0000000000000003  33 iterations, odd divisor
s 0000000000000003 0000000000000007  dividend shorter than divisor
s fffffffffffffffd 0000000000000007  shorter and negative
u 0000000000000007 fffffffffffffff9  shorter, unsigned
s 0000000000000007 fffffffffffffff9  quotient -1
s 8000000000000000 8000000000000000  most negative by itself
s 8000000000000000 0000000000000002  most negative by 2
u aaaaaaaaaaaaaaaa 5555555555555555  alternating bits
s 5555555555555555 aaaaaaaaaaaaaaaa  alternating bits, signed
u 7fffffffffffffff 8000000000000000  equal lengths, quotient 0
u 0000000100000000 00000000ffffffff  2^32 by 2^32 - 1
u 0123456789abcdef 0000000000fedcba  random-looking
s fedcba9876543210 0000000000012345  random-looking, signed
s 0000000000003039 0000000000000043  12345 / 67
s 0000000000000001 0000000000000001  one iteration
'

# divide SRTDIV FLAG A B [-t TABLE]: srtdiv -v's output for the pair.
divide() {
    local prog=$1 flag=$2 a=$3 b=$4
    shift 4
    local opts=(-v "$@")
    [ "$flag" = u ] && opts+=(-u)
    "$prog" "${opts[@]}" "0x$a" "0x$b"
}

# same_trace SRTDIV FLAG A B [-t TABLE]: the design's lines (sim built with
# TRACE) equal the model's, and so does its quotient.
same_trace() {
    local prog=$1 flag=$2 a=$3 b=$4
    local model q
    model=$(divide "$@")
    q=$(sed -n 's/^quotient  0x\([0-9a-f]*\) .*/\1/p' <<<"$model")
    echo "${a}_${b}_$q" >pair
    vvp -n sim +file=pair "+signed=$([ "$flag" = s ] && echo 1 || echo 0)" >tool.out 2>&1 ||
        { cat tool.out; exit 1; }
    if [ "$(grep -v '^iter ' tool.out)" != "1 words, 0 mismatches" ] ||
        [ "$(grep '^iter ' tool.out)" != "$(grep '^iter ' <<<"$model")" ]; then
        echo "$flag $a / $b: design and srtdiv -v ${*:5} differ"
        diff <(grep '^iter ' <<<"$model") tool.out || true
        exit 1
    fi
}

case $what in
lint)
    quiet verilator --lint-only -Wall -Itable "$rtl/srtdiv.v" "$rtl/srt_iter.v"
    quiet verilator --lint-only -Wall -DTRACE -Itable "$rtl/srtdiv.v" "$rtl/srt_iter.v"
    ;;
synth)
    # check -assert passes a latch: look for latch cells as well.
    quiet yosys -q -p "read_verilog -Itable $rtl/srtdiv.v $rtl/srt_iter.v; synth -top srtdiv; check -assert;
        select -assert-none t:\$_DLATCH* t:\$*dlatch*"
    ;;
vectors)
    sim
    "$3"
    "$4"
    "$5" 2000
    n=$(wc -l <signed_quot)
    # Four simulations side by side; each reports into its own file.
    run() { vvp -n sim "+file=$1" "+signed=$2" "+rem=$3" >"$1.out" 2>&1; }
    run inttestvectors 1 0 &
    run modtestvectors 1 1 &
    run signed_quot 1 0 &
    run signed_rem 1 1 &
    wait
    run unsigned_quot 0 0 &
    run unsigned_rem 0 1 &
    wait
    for f in inttestvectors modtestvectors; do
        expect "$f: $(cat $f.out)" "$f: 100 words, 0 mismatches"
    done
    for f in signed_quot signed_rem unsigned_quot unsigned_rem; do
        expect "$f: $(cat $f.out)" "$f: $n words, 0 mismatches"
    done
    ;;
trace)
    sim -DTRACE
    count=0
    while read -r flag a b _; do
        [ -n "$flag" ] || continue
        same_trace "$3" "$flag" "$a" "$b"
        count=$((count + 1))
    done <<<"$trace_pairs"
    expect "$count pairs" "33 pairs"
    ;;
broken)
    # 100 / 7 reaches the broken entry 110_0001100 at its first iteration
    # and ends as 5 remainder 1.
    sim
    echo 0000000000000064_0000000000000007_000000000000000e >quot
    echo 0000000000000064_0000000000000007_0000000000000002 >rem
    expect "$(vvp -n sim +file=quot)" "1 words, 0 mismatches"
    expect "$(vvp -n sim +file=rem +rem=1)" "1 words, 0 mismatches"
    cp "$4" table/qsel_case.vh
    sim
    expect "$(vvp -n sim +file=quot)" "line 1: 0000000000000064 / 0000000000000007 gives 0000000000000005, want 000000000000000e
1 words, 1 mismatches"
    expect "$(vvp -n sim +file=rem +rem=1)" "line 1: 0000000000000064 / 0000000000000007 gives 0000000000000001, want 0000000000000002
1 words, 1 mismatches"
    # Wrong in the same way as the model on the same table, step by step.
    sim -DTRACE
    same_trace "$3" s 0000000000000064 0000000000000007 -t "$4"
    ;;
verilator)
    loud_on_failure verilator --cc --exe --build -j 2 --public-flat-rw -Itable --Mdir obj \
        -CFLAGS "-std=c++17 -I$rtl/.. -I$rtl" -LDFLAGS "$3" \
        "$rtl/srtdiv.v" "$rtl/srtdiv_sim.cpp"
    expect "$(obj/Vsrtdiv "$4")" "$4 pairs, 0 mismatches"
    ;;
esac
echo ok
