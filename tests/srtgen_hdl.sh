#!/usr/bin/env bash
# srtgen's tables in real HDL tools, unchanged.
#   srtgen_hdl.sh sim SRTGEN PLAGEN ALLOWED   the default table (and plagen's) in qsel over every key,
#                                             against the admissible digits that ALLOWED writes
#   srtgen_hdl.sh compile SRTGEN              the case form of a grid of models compiles cleanly
#   srtgen_hdl.sh smaller SRTGEN PLAGEN       the default table synthesises to fewer cells than plagen's
#   srtgen_hdl.sh cost SRTGEN                 the climb on Yosys's count reaches 64 cells or fewer
# Exits 77 (skipped) when the tool is missing, except under CI=true, where that fails.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")/hdl" && pwd)
cells=${YOSYS_CELLS:?the path of yosys-cells}
what=$1
shift

tools=(iverilog vvp)
case $what in smaller | cost) tools=(yosys) ;; esac
need "${tools[@]}"
scratch

case $what in
sim)
    "$3" >allowed.hex
    for prog in "$1" "$2"; do
        "$prog" >qsel_case.vh
        quiet iverilog -Wall -g2005 -I. -o sim "$here/qsel.v" "$here/srtgen_tb.v"
        expect "$(vvp -n sim)" "1024 keys, 546 reachable, 0 errors"
    done
    # the bench itself: a table with one reachable key on a wrong digit fails
    "$1" >qsel_case.vh
    break_table qsel_case.vh 000_0001100 0000 qsel_case.vh
    quiet iverilog -Wall -g2005 -I. -o sim "$here/qsel.v" "$here/srtgen_tb.v"
    expect "$(vvp -n sim | tail -1)" "1024 keys, 546 reachable, 1 errors"
    ;;
compile)
    n=0
    for args in "-r 2 -d 0 -f 1 -w 4" "-r 2 -d 2 -f 1 -w 3 -n" "-r 2 -d 0 -f 0 -w 2 -n" "" "-d 4 -f 5 -w 8 --code signed" \
        "-a 3 -d 2 -f 2 -w 6" "-r 8 -a 7 -d 3 -f 3 -w 8" "-r 8 -a 6 -d 5 -f 3 -w 7" "-d 4 -f 4 -w 7"; do
        # shellcheck disable=SC2086
        "$1" $args >table.vh
        "$cells" --wrap table.vh >"qsel$n.v"
        quiet iverilog -Wall -g2005 -I. -o "sim$n" "qsel$n.v"
        n=$((n + 1))
    done
    ;;
smaller)
    "$1" >srtgen.vh
    "$2" >plagen.vh
    ours=$("$cells" srtgen.vh)
    theirs=$("$cells" plagen.vh)
    echo "srtgen $ours cells, plagen $theirs cells"
    expect "$theirs" 80
    [ "$ours" -lt "$theirs" ] || { echo "not smaller"; exit 1; }
    ;;
cost)
    # A short climb: 30 tries reach 61 cells with Yosys 0.23, from 65.
    "$1" --cost "$cells" --tries 30 >srtgen.vh
    n=$("$cells" srtgen.vh)
    echo "srtgen --cost: $n cells"
    [ "$n" -le 64 ] || { echo "more than 64 cells"; exit 1; }
    ;;
esac
echo ok
