#!/usr/bin/env bash
# Logic of the selection tables: Yosys's cell count of plagen's table and of
# srtgen's for the default model, radix 2 and radix 8, and srtgen's run time;
# then the default model again with srtgen climbing on Yosys's count.
#   bench/srtgen.sh [BUILD_DIR [OPTIONS...]]      (default: build)
# OPTIONS, each one word, are srtgen's options for a table, measured
# instead of those above (plagen's table comes first all the same).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}" srtgen plagen yosys-cells
shift || true
command -v yosys >/dev/null || { echo "yosys not installed" >&2; exit 2; }
cells=$bin/yosys-cells
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
tables=("" "-r 2 -d 0 -f 1 -w 4" "-r 2 -d 0 -f 1 -w 3 -n" "-r 8 -d 5 -f 7 -w 11" "-r 8 -d 7 -f 5 -w 9"
    "-r 8 -a 7 -d 3 -f 3 -w 8" "--cost yosys-cells")
[ $# -eq 0 ] || tables=("$@")

machine yosys
"$bin/plagen" >"$tmp/plagen.vh"
printf '%-40s %5s cells\n' plagen "$("$cells" "$tmp/plagen.vh")"
for args in "${tables[@]}"; do
    t0=$(date +%s%N)
    # shellcheck disable=SC2086
    "$bin/srtgen" ${args/yosys-cells/$cells} >"$tmp/srtgen.vh"
    t1=$(date +%s%N)
    printf '%-40s %5s cells  (srtgen: %d ms)\n' "srtgen $args" "$("$cells" "$tmp/srtgen.vh")" \
        $(((t1 - t0) / 1000000))
done
