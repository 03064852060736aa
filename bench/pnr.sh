#!/usr/bin/env bash
# One design through an FPGA's flow, for bench/explore.sh: Yosys synth_ice40
# of rtl/srtdiv_pnr.v (srtdiv inside ports that fit the pins) with the
# table's parameters, then nextpnr-ice40 on the largest iCE40 it knows, the
# HX8K (7680 logic cells; the LP8K has as many, slower), in its CT256
# package, pins placed freely, its default seed. Prints one line:
#   LUTS FFS LCS FMAX      placed and routed: SB_LUT4s and flip-flops of the
#                          synthesis, logic cells used, and the fmax (MHz)
#                          of nextpnr's report after routing
#   LUTS FFS LCS nofit     did not fit: the synthesis figures, and the logic
#                          cells nextpnr's packer asked for (- if not said)
#   bench/pnr.sh BUILD_DIR TABLE XLEN K DIR [--constant-time]
#   bench/pnr.sh --device      the device, as the bench names it
# DIR (made if missing) keeps the logs, the netlist and the report;
# --constant-time builds the design with CONST_TIME=1, as srtdiv
# --constant-time --params gives it.
set -euo pipefail
device=(--hx8k --package ct256)
if [ "${1:-}" = --device ]; then
    echo "iCE40 HX8K, CT256 package (7680 logic cells, the most of nextpnr-ice40's devices)"
    exit 0
fi
. "$(dirname "$0")/lib.sh"
usage="usage: bench/pnr.sh BUILD_DIR TABLE XLEN K DIR [--constant-time]"
[ $# -eq 5 ] || { [ $# -eq 6 ] && [ "$6" = --constant-time ]; } || { echo "$usage" >&2; exit 2; }
builddir "$1" srtdiv
table=$2 xlen=$3 k=$4 dir=$5 ct=(${6:+"$6"})
rtl=$(cd "$(dirname "$0")/../rtl" && pwd)
mkdir -p "$dir"
cp "$table" "$dir/qsel_case.vh"
params=$("$bin/srtdiv" -t "$table" -k "$k" --xlen "$xlen" "${ct[@]}" --params | sed 's/^/-chparam /; s/=/ /' | paste -sd ' ')

yosys -q -l "$dir/synth.log" -p "read_verilog -I$dir $rtl/srtdiv_pnr.v $rtl/srtdiv.v $rtl/srt_iter.v $rtl/srt_qsel.v
    hierarchy -top srtdiv_pnr $params
    synth_ice40 -top srtdiv_pnr -json $dir/netlist.json; tee -q -o $dir/synth.stat stat" >/dev/null 2>&1 ||
    { echo "yosys synth_ice40 failed:"; tail -20 "$dir/synth.log"; exit 1; } >&2
read -r luts ffs < <(awk '$1 == "SB_LUT4" { luts = $2 } $1 ~ /^SB_DFF/ { ffs += $2 }
                          END { if (luts) print luts, ffs + 0 }' "$dir/synth.stat") ||
    { echo "$dir/synth.stat: no SB_LUT4 count" >&2; exit 1; }
# The netlist must be of the timing asked for: srtdiv.v's CONST_TIME block,
# "constant", holds the clocks since the start, and a wrapper that did not
# pass the parameter on would route the default design in its place.
if grep -q '"divider\.constant\.age"' "$dir/netlist.json"; then
    [ ${#ct[@]} -gt 0 ] || { echo "$dir/netlist.json: CONST_TIME's registers, not asked for" >&2; exit 1; }
else
    [ ${#ct[@]} -eq 0 ] || { echo "$dir/netlist.json: no CONST_TIME registers, though asked for" >&2; exit 1; }
fi

# One thread: explore.sh runs as many of these side by side as there are
# cores.
if nextpnr-ice40 "${device[@]}" --threads 1 --json "$dir/netlist.json" --top srtdiv_pnr \
    --report "$dir/report.json" -q -l "$dir/pnr.log" >/dev/null 2>&1; then
    # The report is one line of JSON: the clock's achieved fmax and the
    # logic cells under "utilization".
    fmax=$(grep -o '"fmax": {"[^"]*": {"achieved": [0-9.e+-]*' "$dir/report.json" | sed 's/.*"achieved": //')
    lcs=$(grep -o '"ICESTORM_LC": {"available": [0-9]*, "used": [0-9]*' "$dir/report.json" | sed 's/.*"used": //')
    [ -n "$fmax" ] && [ -n "$lcs" ] || { echo "$dir/report.json: no fmax or no logic cells" >&2; exit 1; }
    printf '%s %s %s %.2f\n' "$luts" "$ffs" "$lcs" "$fmax"
elif grep -q 'ICESTORM_LC.*but device has\|Unable to place cell\|failed to place\|no BELs remaining' "$dir/pnr.log"; then
    need=$(sed -n 's/.*Design uses \([0-9]*\) ICESTORM_LC.*/\1/p; s/.*ICESTORM_LC: *\([0-9]*\)\/ *[0-9]*.*/\1/p' \
        "$dir/pnr.log" | tail -n 1)
    echo "$luts $ffs ${need:--} nofit"
else
    { echo "nextpnr-ice40 failed:"; tail -20 "$dir/pnr.log"; } >&2
    exit 1
fi
