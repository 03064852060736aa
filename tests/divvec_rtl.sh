#!/usr/bin/env bash
# The divider design (divider/rtl) under Icarus Verilog on divvec --set all,
# for each operation it has: div, divu, rem and remu.
#   divvec_rtl.sh CASE DIVVEC      CASE: plagen's qsel_case.vh as the build makes it
# Exits 77 (skipped) when Icarus is missing, except under CI=true, where that fails.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
rtl=$(cd "$(dirname "$0")/../divider/rtl" && pwd)
case_file=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
divvec=$2

need iverilog vvp

scratch
mkdir table
cp "$case_file" table/qsel_case.vh
quiet iverilog -Wall -g2005 -Itable -o sim "$rtl/srtdiv.v" "$rtl/srt_iter.v" "$rtl/srt_qsel.v" "$rtl/srtdiv_tb.v"

# op, +signed, +rem; the four simulations run side by side.
ops='div 1 0
divu 0 0
rem 1 1
remu 0 1'
while read -r op signed rem; do
    "$divvec" --op "$op" -o "$op.vec" 2>/dev/null
    vvp -n sim "+file=$op.vec" "+signed=$signed" "+rem=$rem" >"$op.out" 2>&1 &
done <<<"$ops"
wait
status=0
while read -r op _; do
    want="$op: $(wc -l <"$op.vec") words, 0 mismatches"
    got="$op: $(cat "$op.out")"
    if [ "$got" != "$want" ]; then
        printf 'got:  %s\nwant: %s\n' "$got" "$want"
        status=1
    fi
done <<<"$ops"
[ $status = 0 ] && echo ok
exit $status
