#!/usr/bin/env bash
# What each design of the grid costs, K = 1 and 2 iterations a clock, each
# also built with CONST_TIME=1 (every division the worst case's clocks):
# - at XLEN 64 in Yosys's generic cells: the table's cells (yosys-cells), the
#   divider's cells and flip-flops (synth of rtl/srtdiv.v, hierarchy kept,
#   stat), the gates on the longest path through the K chained iterations
#   (ltp -noff), the iterations and clocks per division over N unsigned
#   log-uniform pairs (bench/clocks.cpp, most and mean; the constant-time
#   design's are its constant), and the model's divisions per second
#   (srtdiv -u --bench N, the fastest of 5 runs);
# - at XLEN 32 and 64 on an iCE40 HX8K (bench/pnr.sh, as many designs side
#   by side as there are cores, at most 8): LUTs, flip-flops, logic cells, the fmax of
#   nextpnr-ice40's report, and the ns per division, worst and mean: the
#   clocks over fmax; or "does not fit" with the synthesis figures;
# - the clocks by the quotient's length and for the special cases, over N
#   signed pairs at XLEN 64, one table for the designs that agree, and
#   the constant-time design's clocks;
# then draws time per division against LUTs (XLEN 64) into docs/explore.svg
# and docs/explore.png (bench/explore_plot.awk).
#   bench/explore.sh [BUILD_DIR] [N] [DESIGN...] [--short]   (defaults: build, 1000000)
# DESIGN names a design of the grid as the picture labels it (plagen,
# r2a1d0f1w4, ...), to measure only those; the picture of fewer than all
# goes into BUILD_DIR (explore.svg, explore.png), not docs/. --short places
# and routes at XLEN 32, K = 1 only (both timings): the suite's form.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
lengths=(32 64) ks=(1 2)
args=()
for a in "$@"; do
    if [ "$a" = --short ]; then lengths=(32) ks=(1); else args+=("$a"); fi
done
set -- "${args[@]}"
builddir "${1:-}" srtgen plagen srtdiv yosys-cells
n=${2:-1000000}
case $n in '' | *[!0-9]* | 0*) echo "N: a count of pairs, not '$n'" >&2; exit 2 ;; esac
shift 2 || shift $#
choose "$@"
for tool in yosys nextpnr-ice40 rsvg-convert; do
    command -v "$tool" >/dev/null || { echo "$tool not installed" >&2; exit 2; }
done
src=$(cd "$(dirname "$0")/.." && pwd)
rtl=$src/rtl
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT


# The counting program, which the build makes.
counter=$build/bench/clocks
[ -x "$counter" ] || { echo "$counter: not built; build first: cmake --build $build -j" >&2; exit 2; }

# Each design is measured twice: as built by default, its clocks as the
# operands take them ("var" in the tables), and with CONST_TIME=1, every
# division the worst case's clocks ("const"). ct_flag TIMING: srtdiv's and
# bench/pnr.sh's option for it; ct_suffix TIMING: the suffix of its files.
timings=(var const)
ct_flag() { [ "$1" = var ] || echo --constant-time; }
ct_suffix() { [ "$1" = var ] || echo c; }

# chparams TABLE K TIMING: srtdiv.v's parameters for the table at XLEN 64,
# K iterations a clock, as srtdiv --params prints them and Yosys's -chparam
# takes them.
chparams() {
    # shellcheck disable=SC2046
    "$bin/srtdiv" -t "$1" -k "$2" $(ct_flag "$3") --params | sed 's/^/-chparam /; s/=/ /' | paste -sd ' '
}

# synth DIR K TIMING: the design on DIR/qsel_case.vh, K iterations a clock,
# into DIR/F.stat (stat of the hierarchy) and DIR/F.ltp (the longest path
# through the K chained srt_iter instances, moved into a module of their
# own, srtdiv_chain, whose inputs are the registers and the multiples),
# F being K and the timing's suffix.
synth() {
    local dir=$1 k=$2 params f
    f=$k$(ct_suffix "$3")
    params=$(chparams "$dir/qsel_case.vh" "$k" "$3") || return 1
    yosys -q -l "$dir/$f.log" -p "read_verilog -I$dir $rtl/srtdiv.v $rtl/srt_iter.v $rtl/srt_qsel.v
        hierarchy -top srtdiv $params
        synth -top srtdiv; tee -q -o $dir/$f.stat stat
        setattr -mod -set keep_hierarchy 1 *srt_iter*; flatten
        setattr -set submod \"chain\" srtdiv/t:*srt_iter*; submod
        setattr -mod -unset keep_hierarchy *srt_iter*; flatten srtdiv_chain
        tee -q -o $dir/$f.ltp ltp -noff srtdiv_chain" \
        >/dev/null 2>&1 || { echo "yosys failed, K = $k, $3:"; tail -20 "$dir/$f.log"; return 1; } >&2
}

# clocks_of FILE K TIMING: the total and the most clocks over the pairs
# that the counter's FILE counts, K iterations a clock; with constant time,
# N times the constant and the constant.
clocks_of() {
    awk -v k="K=$2" -v t="$3" -v n="$n" '
        t == "var" && $1 == "clocks" && $2 == k { print $3, $5; found = 1 }
        t == "const" && $1 == "constant" {
            for (i = 2; i < NF; i++) if ($i == k) { printf "%.0f %d\n", n * $(i + 1), $(i + 1); found = 1 }
        }
        END { exit !found }' "$1"
}

# yosys_row DIR F: the cells, flip-flops and iteration gates in synth's files.
yosys_row() {
    local cells gates
    cells=$(awk '/=== design hierarchy ===/ { total = 1 }
                 total && /Number of cells:/ { cells = $4 }
                 total && $1 ~ /^\$_.*DFF/ { ffs += $2 }
                 END { if (!cells) exit 1; print cells, ffs }' "$1/$2.stat") || return 1
    gates=$(awk '/^Longest topological path in / { n++; g = $NF; gsub(/[^0-9]/, "", g) }
                 END { if (n != 1 || g == "") exit 1; print g }' "$1/$2.ltp") || return 1
    echo "$cells $gates"
}

now() { date +%s%N; }
# mean TOTAL: TOTAL over the N pairs, two decimals.
mean() { awk -v t="$1" -v n="$n" 'BEGIN { printf "%.2f", t / n }'; }

# ns TOTAL_CLOCKS PAIRS MHZ: the time of TOTAL_CLOCKS / PAIRS clocks at MHZ, ns.
ns() { awk -v c="$1" -v p="$2" -v f="$3" 'BEGIN { printf "%.1f", c / p * 1000 / f }'; }

machine yosys nextpnr-ice40 cc
echo "XLEN 64 and 32, $n unsigned log-uniform pairs; place and route on the $(bash "$src/bench/pnr.sh" --device)"
echo
echo "Yosys synth, generic cells, XLEN 64 (path gates: the longest path through the K iterations of a clock):"
row_format='%-26s %2s %5s %6s %8s %6s %6s %5s %6s %5s %6s %7s\n'
# shellcheck disable=SC2059
{
    printf "$row_format" "" "" "" table divider "" path iterations "" clocks "" "model"
    printf "$row_format" design K time cells cells FFs gates most mean most mean "Mdiv/s"
}
names=()
dirs=()
for model in "${grid_designs[@]}"; do
    chosen "$(tr -cd 'a-z0-9' <<<"$model")" || continue
    dir=$tmp/$(tr -cd 'a-z0-9' <<<"$model")
    mkdir "$dir"
    table=$dir/qsel_case.vh
    if [ "$model" = plagen ]; then
        "$bin/plagen" >"$table"
        name=plagen
        model=
    else
        # shellcheck disable=SC2086
        "$bin/srtgen" $model >"$table"
        name=$model
    fi
    names+=("$name")
    dirs+=("$dir")
    pids=()
    for timing in "${timings[@]}"; do
        for k in 1 2; do
            synth "$dir" $k "$timing" &
            pids+=($!)
        done
    done
    table_cells=$("$bin/yosys-cells" "$table")
    "$counter" -u -t "$table" "$n" >"$dir/clocks"
    "$counter" -u -t "$table" --xlen 32 "$n" >"$dir/clocks32"
    "$counter" -t "$table" --lengths "$n" >"$dir/lengths"
    for pid in "${pids[@]}"; do wait "$pid"; done
    # Timed alone, once Yosys is done; the fastest of five, the one that
    # the machine's other work slowed least.
    : >"$dir/times"
    for _ in 1 2 3 4 5; do
        t0=$(now)
        "$bin/srtdiv" -u -t "$table" --bench "$n" >"$dir/bench"
        t1=$(now)
        echo $((t1 - t0)) >>"$dir/times"
    done
    rate=$(sort -n "$dir/times" | awk -v n="$n" 'NR == 1 { printf "%.2f", n / ($1 / 1e9) / 1e6 }')
    # Both count the same pairs: their iterations must agree.
    read -r iters iters_most < <(awk '$1 == "iterations" { print $2, $4 }' "$dir/clocks")
    read -r _ _ bench_iters _ <"$dir/bench"
    [ "$iters" = "$bench_iters" ] ||
        { echo "$name: clocks counts $iters iterations, srtdiv --bench $bench_iters" >&2; exit 1; }
    for timing in "${timings[@]}"; do
        for k in 1 2; do
            row=$(yosys_row "$dir" "$k$(ct_suffix "$timing")") ||
                { echo "$name, K = $k, $timing: no cell count or not one longest path in Yosys's output" >&2; exit 1; }
            read -r cells ffs gates <<<"$row"
            c_row=$(clocks_of "$dir/clocks" $k "$timing") ||
                { echo "$name, K = $k, $timing: no clocks in $counter's output" >&2; exit 1; }
            read -r clocks clocks_most <<<"$c_row"
            # The model has no constant-time form: its rate is the default's.
            r=$rate; [ "$timing" = var ] || r=-
            # shellcheck disable=SC2059
            printf "$row_format" "$name" $k "$timing" "$table_cells" "$cells" "$ffs" "$gates" "$iters_most" \
                "$(mean "$iters")" "$clocks_most" "$(mean "$clocks")" "$r"
        done
    done
done

all_chosen

# Place and route, every design at both lengths and K in both timings, as
# many side by side as there are cores, 8 at most on a shared machine (one
# thread each); Yosys's runs above are done, so the model's rates were
# timed without them. The router's figures do not depend on the load. The
# longest runs, XLEN 64 and K = 2, go first, so that none starts last.
jobs=$tmp/pnr.jobs
: >"$jobs"
for xlen in $(printf '%s\n' "${lengths[@]}" | sort -rn); do
    for k in $(printf '%s\n' "${ks[@]}" | sort -rn); do
        for dir in "${dirs[@]}"; do
            for timing in "${timings[@]}"; do
                job="$dir/qsel_case.vh $xlen $k $dir/pnr$xlen-$k$(ct_suffix "$timing")"
                # No blank at the end: xargs -L would join the next line to it.
                [ "$timing" = var ] || job+=" $(ct_flag "$timing")"
                echo "$job" >>"$jobs"
            done
        done
    done
done
cores=$(nproc)
[ "$cores" -le 8 ] || cores=8
# shellcheck disable=SC2016
xargs -P "$cores" -L 1 bash -c 'bash "$0" "$@" >"$5.out"' "$src/bench/pnr.sh" "$build" <"$jobs" ||
    { echo "place and route failed for a design: $(grep -L . "$tmp"/*/pnr*.out | paste -sd ' ')" >&2; exit 1; }

data=$tmp/rows
: >"$data"
echo
echo "iCE40 HX8K, synth_ice40 and nextpnr-ice40 (LUTs and FFs of the synthesis, the wrapper's 2 XLEN + 8 FFs included; ns: clocks / fmax):"
pnr_format='%-26s %2s %5s %4s %6s %6s %6s %7s %7s %7s %5s %6s\n'
# shellcheck disable=SC2059
{
    printf "$pnr_format" "" "" "" "" "" "" "logic" "fmax" "ns" "ns" clocks ""
    printf "$pnr_format" design K time XLEN LUTs FFs cells MHz worst mean most mean
}
for i in "${!dirs[@]}"; do
    dir=${dirs[$i]} name=${names[$i]}
    for timing in "${timings[@]}"; do
        for k in "${ks[@]}"; do
            for xlen in "${lengths[@]}"; do
                c=$dir/clocks; [ "$xlen" = 64 ] || c=$dir/clocks32
                c_row=$(clocks_of "$c" "$k" "$timing") ||
                    { echo "$name, K = $k, $timing, XLEN $xlen: no clocks in $counter's output" >&2; exit 1; }
                read -r clocks clocks_most <<<"$c_row"
                read -r luts ffs lcs fmax <"$dir/pnr$xlen-$k$(ct_suffix "$timing").out"
                for f in "$luts" "$ffs" "$lcs" "$fmax"; do
                    [[ $f =~ ^([0-9]+(\.[0-9]+)?|nofit|-)$ ]] ||
                        { echo "$name, K = $k, $timing, XLEN $xlen: no figure read from place and route: '$f'" >&2; exit 1; }
                done
                if [ "$fmax" = nofit ]; then
                    # shellcheck disable=SC2059
                    printf "$pnr_format" "$name" "$k" "$timing" "$xlen" "$luts" "$ffs" "$lcs" "does not fit" "" "" "$clocks_most" "$(mean "$clocks")"
                    continue
                fi
                worst=$(ns "$clocks_most" 1 "$fmax") avg=$(ns "$clocks" "$n" "$fmax")
                # shellcheck disable=SC2059
                printf "$pnr_format" "$name" "$k" "$timing" "$xlen" "$luts" "$ffs" "$lcs" "$fmax" "$worst" "$avg" "$clocks_most" "$(mean "$clocks")"
                # The picture's points: XLEN 64, or the one length placed.
                [ "$xlen" != 32 ] || [ ${#lengths[@]} = 1 ] || continue
                echo "$name|$k|$luts|$avg|$worst|$timing" >>"$data"
            done
        done
    done
done

# The clocks by operand class, signed pairs at XLEN 64: designs of the same
# radix and t_min take the same clocks for the same pairs, and share a
# table; the constant-time design's, the same for every pair, close it.
echo
echo "Clocks by the quotient's length in bits, XLEN 64, $n signed log-uniform pairs (K=1 and K=2: least..most mean):"
for i in "${!dirs[@]}"; do
    sed -n '/^quotient bits\|^dividend\|^divisor\|^overflow\|^constant/p' "${dirs[$i]}/lengths" >"${dirs[$i]}/classes"
done
shared=" "
for i in "${!dirs[@]}"; do
    [[ $shared == *" $i "* ]] && continue
    same=${names[$i]}
    for j in "${!dirs[@]}"; do
        if [ "$j" -gt "$i" ] && cmp -s "${dirs[$i]}/classes" "${dirs[$j]}/classes"; then
            shared+="$j "
            same+=", ${names[$j]}"
        fi
    done
    echo "$same:"
    # Lengths in eighths of XLEN, the special cases apart.
    awk -v n="$n" '
    function flush(what) {
        if (!p) return
        printf "    %-32s %8d pairs   K=1 %2d..%-2d %6.2f   K=2 %2d..%-2d %6.2f\n", what, p, lo1, hi1, t1 / p, lo2, hi2, t2 / p
        p = t1 = t2 = 0
    }
    function add(pairs, l1, h1, m1, l2, h2, m2) {
        if (!p || l1 < lo1) lo1 = l1; if (!p || h1 > hi1) hi1 = h1
        if (!p || l2 < lo2) lo2 = l2; if (!p || h2 > hi2) hi2 = h2
        p += pairs; t1 += pairs * m1; t2 += pairs * m2
    }
    # "constant K=1 A K=2 B": the constant-time design, last.
    $1 == "constant" { c1 = $3; c2 = $5; next }
    # "WHAT: P pairs, K=1 A..B mean M, K=2 C..D mean E"
    {
        what = $0; sub(/:.*/, "", what); sub(/, the most negative by -1 .*/, ", the most negative / -1", what)
        rest = $0; sub(/^[^:]*: /, "", rest); gsub(/[,.]+ |\.\.|K=[12] |mean |pairs/, " ", rest)
        split(rest, v, " ")
        if (what ~ /^quotient bits/) {
            bits = what; sub(/.* /, "", bits)
            bin = bits == 0 ? "0" : int((bits - 1) / 8) * 8 + 1 "-" int((bits - 1) / 8) * 8 + 8
            if (bin != last) flush("quotient bits " last)
            last = bin
        } else {
            flush("quotient bits " last); last = ""
        }
        add(v[1], v[2], v[3], v[4], v[5], v[6], v[7])
        if (what !~ /^quotient bits/) flush(what)
    }
    END { if (c1) { add(n, c1, c1, c1, c2, c2, c2); flush("constant time, every pair") } }' "${dirs[$i]}/classes"
done

# The whole grid's picture is the one docs/ shows.
out=$src/docs
[ $# -eq 0 ] || out=$build
mkdir -p "$out"
note="XLEN ${lengths[-1]}, $n unsigned log-uniform pairs; $(yosys -V | awk '{ print $1, $2 }') synth_ice40,"
note+=" nextpnr-ice40 $(nextpnr-ice40 --version 2>&1 | sed -n 's/.*(Version \([^)]*\)).*/\1/p' | head -n 1), iCE40 HX8K"
awk -v note="$note" -f "$src/bench/explore_plot.awk" "$data" >"$out/explore.svg"
rsvg-convert -o "$out/explore.png" "$out/explore.svg"
echo
echo "drawn: $out/explore.svg, $out/explore.png"
