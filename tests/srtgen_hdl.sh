#!/usr/bin/env bash
# srtgen's tables in real HDL tools, unchanged.
#   srtgen_hdl.sh sim SRTGEN PLAGEN ALLOWED   the default table (and plagen's) in qsel over every key,
#                                             against the admissible digits that ALLOWED writes
#   srtgen_hdl.sh compile SRTGEN              the case form of a grid of models compiles cleanly
#   srtgen_hdl.sh smaller SRTGEN PLAGEN       the default table synthesises to fewer cells than plagen's
#   srtgen_hdl.sh cells FILE                  the cell count of the case statement in FILE
# Exits 77 (skipped) when the tool is missing, except under CI=true, where that fails.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")/hdl" && pwd)
what=$1
shift

tools=(iverilog vvp)
case $what in smaller | cells) tools=(yosys) ;; esac
need "${tools[@]}"

case $what in cells) file=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") ;; esac
scratch

# wrap TABLE MODULE: qsel around the case statement in TABLE, its port widths
# read from the header (D[5:L], or no divisor bits) and the first arm (key and
# code widths).
wrap() {
    local head d w c
    head=$(sed -n 1p "$1")
    d=$(printf '%s\n' "$head" | sed -n 's/^\tcase({D\[\([^]]*\)\],Wmsbs})$/\1/p')
    w=$(sed -n "2s/.*'b\([01]*_\)\{0,1\}\([01]*\): .*/\2/p" "$1")
    c=$(sed -n "2s/.*q = \([0-9]*\)'b.*/\1/p" "$1")
    if { [ -z "$d" ] && [ "$head" != "$(printf '\tcase(Wmsbs)')" ]; } || [ -z "$w" ] || [ -z "$c" ]; then
        echo "$1: not a case statement as srtgen prints it"
        exit 1
    fi
    {
        echo "module qsel ("
        [ -z "$d" ] || echo "    input  wire [$d] D,"
        cat <<VERILOG
    input  wire [$((${#w} - 1)):0] Wmsbs,
    output reg  [$((c - 1)):0] q
);
    always @* begin
\`include "$1"
    end
endmodule
VERILOG
    } >"$2"
}

# cells TABLE: Yosys's cell count of qsel around TABLE.
cells() {
    wrap "$1" qsel_cells.v
    yosys -q -p "read_verilog qsel_cells.v; synth -top qsel; abc -g AND,NAND,OR,NOR,XOR,XNOR,ANDNOT,ORNOT; opt_clean; tee -q -o stat.txt stat" >yosys.out 2>&1 ||
        { cat yosys.out; exit 1; }
    sed -n 's/^ *Number of cells: *\([0-9]*\)$/\1/p' stat.txt
}

case $what in
sim)
    "$3" >allowed.hex
    for prog in "$1" "$2"; do
        "$prog" >qsel_case.vh
        quiet iverilog -Wall -g2005 -I. -o sim "$here/qsel.v" "$here/srtgen_tb.v"
        expect "$(vvp -n sim)" "1024 keys, 546 reachable, 0 errors"
    done
    # the bench itself: a table with one reachable key on a wrong digit fails
    "$1" | sed "s/^\(\t\t10'b000_0001100: q = 4'b\)1000;/\10000;/" >qsel_case.vh
    cmp -s qsel_case.vh <("$1") && { echo "the edit did not apply"; exit 1; }
    quiet iverilog -Wall -g2005 -I. -o sim "$here/qsel.v" "$here/srtgen_tb.v"
    expect "$(vvp -n sim | tail -1)" "1024 keys, 546 reachable, 1 errors"
    ;;
compile)
    n=0
    for args in "-r 2 -d 0 -f 1 -w 4" "-r 2 -d 2 -f 1 -w 3 -n" "" "-d 4 -f 5 -w 8 --code signed" \
        "-a 3 -d 2 -f 2 -w 6" "-r 8 -a 7 -d 3 -f 3 -w 8" "-r 8 -a 6 -d 5 -f 3 -w 7" "-d 4 -f 4 -w 7 --fill safe"; do
        # shellcheck disable=SC2086
        "$1" $args >table.vh
        wrap table.vh "qsel$n.v"
        quiet iverilog -Wall -g2005 -I. -o "sim$n" "qsel$n.v"
        n=$((n + 1))
    done
    ;;
smaller)
    "$1" >srtgen.vh
    "$2" >plagen.vh
    ours=$(cells srtgen.vh)
    theirs=$(cells plagen.vh)
    echo "srtgen $ours cells, plagen $theirs cells"
    expect "$theirs" 80
    [ "$ours" -lt "$theirs" ] || { echo "not smaller"; exit 1; }
    ;;
cells)
    cp "$file" table.vh
    cells table.vh
    exit 0
    ;;
esac
echo ok
