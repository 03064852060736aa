#!/usr/bin/env bash
# Feeds a program's output to a real HDL tool, unchanged.
#   hdl_test.sh plagen-sim  PLAGEN        plagen's case in qsel, simulated over all keys
#   hdl_test.sh plagen-lint PLAGEN        the same module under verilator --lint-only -Wall
#   hdl_test.sh vectors     PROGRAM FILE REM   PROGRAM's FILE read by a $readmemh test bench
# Exits 77 (skipped) when the tool is missing, except under CI=true, where that fails.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")/hdl" && pwd)
what=$1
prog=$2

tools=(iverilog vvp)
[ "$what" = plagen-lint ] && tools=(verilator)
need "${tools[@]}"

scratch

case $what in
plagen-sim)
    "$prog" >qsel_case.vh
    quiet iverilog -Wall -g2005 -I. -o sim "$here/qsel.v" "$here/qsel_tb.v"
    expect "$(vvp -n sim)" "1024 keys, 0 mismatches"
    ;;
plagen-lint)
    "$prog" >qsel_case.vh
    quiet verilator --lint-only -Wall -I. "$here/qsel.v"
    ;;
vectors)
    "$prog"
    quiet iverilog -Wall -g2005 -o sim "$here/vectors_tb.v"
    expect "$(vvp -n sim "+file=$3" "+rem=$4")" "100 words, 0 mismatches"
    ;;
esac
echo ok
