#!/usr/bin/env bash
# Logic of the selection tables: Yosys's cell count of plagen's table and of
# srtgen's for the default model, radix 2 and radix 8, and srtgen's run time;
# then the default model again with srtgen climbing on Yosys's count.
#   bench/srtgen.sh [BUILD_DIR]      (default: build)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}" srtgen plagen yosys-cells
cells=$bin/yosys-cells
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$bin/plagen" >"$tmp/plagen.vh"
printf '%-40s %5s cells\n' plagen "$("$cells" "$tmp/plagen.vh")"
for args in "" "-r 2 -d 0 -f 1 -w 4" "-r 2 -d 0 -f 1 -w 3 -n" "-r 8 -d 5 -f 7 -w 11" "-r 8 -d 7 -f 5 -w 9" \
    "-r 8 -a 7 -d 3 -f 3 -w 8" "--cost yosys-cells"; do
    t0=$(date +%s%N)
    # shellcheck disable=SC2086
    "$bin/srtgen" ${args/yosys-cells/$cells} >"$tmp/srtgen.vh"
    t1=$(date +%s%N)
    printf '%-40s %5s cells  (srtgen: %d ms)\n' "srtgen $args" "$("$cells" "$tmp/srtgen.vh")" \
        $(((t1 - t0) / 1000000))
done
