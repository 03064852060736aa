#!/usr/bin/env bash
# What each design of the grid costs at XLEN 64, K = 1 and 2: the table's
# cells (yosys-cells), the divider's cells and flip-flops (Yosys synth of
# rtl/srtdiv.v, hierarchy kept, stat), the gates on the longest path
# of one iteration (ltp -noff on srt_iter, the table flattened into it), the
# iterations and clocks per division over N unsigned log-uniform pairs
# (bench/clocks.cpp, most and mean), and the model's divisions per second
# (srtdiv -u --bench N, the fastest of 5 runs). Prints the table as it
# measures, then draws cells against mean clocks into docs/explore.svg and
# docs/explore.png.
#   bench/explore.sh [BUILD_DIR] [N]      (defaults: build, 1000000)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}" srtgen plagen srtdiv yosys-cells
n=${2:-1000000}
case $n in '' | *[!0-9]* | 0*) echo "N: a count of pairs, not '$n'" >&2; exit 2 ;; esac
for tool in yosys rsvg-convert; do
    command -v "$tool" >/dev/null || { echo "$tool not installed" >&2; exit 2; }
done
src=$(cd "$(dirname "$0")/.." && pwd)
rtl=$src/rtl
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT


# The counting program, which the build makes.
clocks=$build/bench/clocks
[ -x "$clocks" ] || { echo "$clocks: not built; build first: cmake --build $build -j" >&2; exit 2; }

# chparams MODEL: srtdiv.v's parameters for srtgen's options MODEL (plagen's
# model when empty), as Yosys's -chparam takes them.
chparams() {
    local -A p=([-r]=4 [-d]=3 [-w]=7 [-f]=4)
    local cs=1 words
    read -ra words <<<"$1"
    set -- "${words[@]}"
    while [ $# -gt 0 ]; do
        case $1 in
        -n) cs=0 ;;
        *) p[$1]=$2; shift ;;
        esac
        shift
    done
    local a=${p[-a]:-$((p[-r] / 2))}
    # plagen's codes are one-hot, and srtgen's for radix 4 with digits -2..2.
    local hot=0
    [ "${p[-r]}" != 4 ] || [ "$a" != 2 ] || hot=1
    echo "-chparam RADIX ${p[-r]} -chparam A $a -chparam DBITS ${p[-d]} -chparam WBITS ${p[-w]}" \
        "-chparam FBITS ${p[-f]} -chparam CARRY_SAVE $cs -chparam ONE_HOT $hot"
}

# synth DIR K: the design on DIR/qsel_case.vh, K iterations a clock, into
# DIR/K.stat (stat of the hierarchy) and DIR/K.ltp (srt_iter's longest path).
synth() {
    local dir=$1 k=$2
    yosys -q -l "$dir/$k.log" -p "read_verilog -I$dir $rtl/srtdiv.v $rtl/srt_iter.v $rtl/srt_qsel.v
        hierarchy -top srtdiv $(chparams "$model") -chparam XLEN 64 -chparam K $k
        synth -top srtdiv; tee -q -o $dir/$k.stat stat
        setattr -mod -set keep_hierarchy 1 *srt_iter*; flatten; tee -q -o $dir/$k.ltp ltp -noff *srt_iter*" \
        >/dev/null 2>&1 || { echo "yosys failed, K = $k:"; tail -20 "$dir/$k.log"; return 1; } >&2
}

# yosys_row DIR K: the cells, flip-flops and iteration gates in synth's files.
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

# draw ROWS NOTE: the SVG of ROWS (NAME|K|CELLS|MEAN_CLOCKS lines) on
# standard output, NOTE under its title.
draw() {
    awk -v note="$2" '
    function nice_step(span,   raw, mag, s) {
        raw = span / 6
        mag = 10 ^ int(log(raw) / log(10) + (raw < 1 ? -1 : 0))
        for (s = 1; s * mag < raw; )
            s = s == 1 ? 2 : s == 2 ? 5 : 10
        return s * mag
    }
    function floor_(x) { return x == int(x) ? x : x < 0 ? int(x) - 1 : int(x) }
    function ceil_(x) { return -floor_(-x) }
    function sx(v) { return L + (v - x0) / (x1 - x0) * PW }
    function sy(v) { return T + PH - (v - y0) / (y1 - y0) * PH }
    # A box free of every box placed so far and inside the plot.
    function box_free(bx, by, bw, bh,   i) {
        if (bx < L + 2 || by < T + 2 || bx + bw > L + PW - 2 || by + bh > T + PH - 2) return 0
        for (i = 1; i <= nb; i++)
            if (bx < BX[i] + BW[i] && BX[i] < bx + bw && by < BY[i] + BH[i] && BY[i] < by + bh) return 0
        return 1
    }
    function add_box(bx, by, bw, bh) { nb++; BX[nb] = bx; BY[nb] = by; BW[nb] = bw; BH[nb] = bh }
    BEGIN { FS = "|"; W = 900; H = 680; L = 78; T = 58; PW = W - L - 24; PH = H - T - 62; CH = 6.8; LH = 12 }
    {
        n++; name[n] = $1; k[n] = $2; cells[n] = $3; clocks[n] = $4
        radix[n] = $1 == "plagen" ? 4 : $1 ~ /^-r 2/ ? 2 : $1 ~ /^-r 8/ ? 8 : 4
        label[n] = $1; gsub(/[ -]/, "", label[n])
        if (n == 1 || $3 < cmin) cmin = $3; if (n == 1 || $3 > cmax) cmax = $3
        if (n == 1 || $4 < kmin) kmin = $4; if (n == 1 || $4 > kmax) kmax = $4
    }
    END {
        xs = nice_step(kmax - kmin); x0 = floor_(kmin / xs) * xs; x1 = ceil_(kmax / xs) * xs
        if (x0 == kmin) x0 -= xs; if (x1 == kmax) x1 += xs
        ys = nice_step(cmax - cmin); y0 = floor_(cmin / ys) * ys; y1 = ceil_(cmax / ys) * ys
        if (y0 == cmin) y0 -= ys; if (y1 == cmax) y1 += ys
        colour[2] = "#1f77b4"; colour[4] = "#2ca02c"; colour[8] = "#d62728"
        ink[2] = "#155a8a"; ink[4] = "#1c6e1c"; ink[8] = "#a01d1e"
        printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" ", W, H, W, H
        printf "font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"13\">\n"
        printf "<rect width=\"%d\" height=\"%d\" fill=\"white\"/>\n", W, H
        printf "<text x=\"%d\" y=\"24\" text-anchor=\"middle\" font-size=\"15\" font-weight=\"bold\">" \
            "Divider cells against clocks per division</text>\n", W / 2
        printf "<text x=\"%d\" y=\"43\" text-anchor=\"middle\" font-size=\"12\">%s</text>\n", W / 2, note
        printf "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"black\"/>\n", L, T, PW, PH
        for (v = x0; v <= x1 + xs / 2; v += xs) {
            printf "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"#ddd\"/>\n", sx(v), T, sx(v), T + PH
            printf "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"black\"/>\n", sx(v), T + PH, sx(v), T + PH + 5
            printf "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%g</text>\n", sx(v), T + PH + 20, v
        }
        for (v = y0; v <= y1 + ys / 2; v += ys) {
            printf "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"#ddd\"/>\n", L, sy(v), L + PW, sy(v)
            printf "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"black\"/>\n", L - 5, sy(v), L, sy(v)
            printf "<text x=\"%d\" y=\"%.1f\" text-anchor=\"end\">%g</text>\n", L - 8, sy(v) + 4, v
        }
        printf "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">mean clocks per division, start to done</text>\n", L + PW / 2, H - 16
        printf "<text transform=\"translate(18 %.1f) rotate(-90)\" text-anchor=\"middle\">" \
            "divider cells (Yosys)</text>\n", T + PH / 2
        # The legend, top right, where the cheap and slow designs leave room.
        lw = 250; lh = 86; lx = L + PW - lw - 10; ly = T + 10
        add_box(lx, ly, lw, lh)
        printf "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"white\" stroke=\"#999\"/>\n", lx, ly, lw, lh
        for (r = 2; r <= 8; r *= 2) {
            i = r == 2 ? 0 : r == 4 ? 1 : 2
            printf "<rect x=\"%d\" y=\"%d\" width=\"10\" height=\"10\" fill=\"%s\"/>\n", lx + 10, ly + 10 + 18 * i, colour[r]
            printf "<text x=\"%d\" y=\"%d\">radix %d</text>\n", lx + 26, ly + 20 + 18 * i, r
        }
        printf "<circle cx=\"%d\" cy=\"%d\" r=\"5\" fill=\"#555\"/>\n", lx + 120, ly + 15
        printf "<text x=\"%d\" y=\"%d\">K = 1</text>\n", lx + 132, ly + 20
        printf "<rect x=\"%d\" y=\"%d\" width=\"9\" height=\"9\" fill=\"#555\"/>\n", lx + 115.5, ly + 28.5
        printf "<text x=\"%d\" y=\"%d\">K = 2</text>\n", lx + 132, ly + 38
        printf "<text x=\"%d\" y=\"%d\" font-size=\"11\">labels: the srtgen options, run together</text>\n", lx + 10, ly + 76
        # The pairs of one design, K = 1 to K = 2, then the points.
        for (i = 1; i <= n; i++)
            for (j = i + 1; j <= n; j++)
                if (name[j] == name[i])
                    printf "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-opacity=\"0.35\"/>\n",
                        sx(clocks[i]), sy(cells[i]), sx(clocks[j]), sy(cells[j]), colour[radix[i]]
        for (i = 1; i <= n; i++) {
            px[i] = sx(clocks[i]); py[i] = sy(cells[i])
            add_box(px[i] - 6, py[i] - 6, 12, 12)
            if (k[i] == 1)
                printf "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"%s\"/>\n", px[i], py[i], colour[radix[i]]
            else
                printf "<rect x=\"%.1f\" y=\"%.1f\" width=\"9\" height=\"9\" fill=\"%s\"/>\n", px[i] - 4.5, py[i] - 4.5,
                    colour[radix[i]]
        }
        # Each label at the first free place on rings around its point; a line
        # leads to it when it had to move away.
        # The most crowded first, so that they take the nearest places.
        pi = atan2(0, -1)
        for (i = 1; i <= n; i++) {
            crowd[i] = 0
            for (j = 1; j <= n; j++)
                crowd[i] += (px[i] - px[j]) ^ 2 + (py[i] - py[j]) ^ 2 < 1600
            order[i] = i
            for (j = i; j > 1 && crowd[order[j - 1]] < crowd[i]; j--)
                order[j] = order[j - 1]
            order[j] = i
        }
        for (o = 1; o <= n; o++) {
            i = order[o]
            bw = length(label[i]) * CH; placed = 0
            for (ring = 0; ring < 12 && !placed; ring++) {
                dist = 8 + ring * 13
                for (a = 0; a < 16 && !placed; a++) {
                    ang = (a % 2 ? -1 : 1) * int((a + 1) / 2) * pi / 8
                    cx = px[i] + cos(ang) * (dist + bw / 2); cy = py[i] - sin(ang) * (dist + LH / 2)
                    bx = cx - bw / 2; by = cy - LH / 2
                    if (box_free(bx - 1, by - 1, bw + 2, LH + 2)) placed = 1
                }
            }
            if (!placed) { bx = px[i] + 8; by = py[i] - LH / 2 }
            add_box(bx - 1, by - 1, bw + 2, LH + 2)
            if (ring > 1 || (ring == 1 && crowd[i] > 1)) {
                ex = px[i] < bx ? bx : px[i] > bx + bw ? bx + bw : px[i]
                ey = py[i] < by ? by : py[i] > by + LH ? by + LH : py[i]
                printf "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#888\" stroke-width=\"0.7\"/>\n",
                    px[i], py[i], ex, ey
            }
            printf "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" fill=\"%s\">%s</text>\n", bx, by + LH - 2,
                ink[radix[i]], label[i]
        }
        print "</svg>"
    }
    ' "$1"
}

now() { date +%s%N; }
# mean TOTAL: TOTAL over the N pairs, two decimals.
mean() { awk -v t="$1" -v n="$n" 'BEGIN { printf "%.2f", t / n }'; }

data=$tmp/rows
: >"$data"
row_format='%-26s %2s %6s %8s %6s %6s %5s %6s %5s %6s %7s\n'
# shellcheck disable=SC2059
{
    printf "$row_format" "" "" table divider "" iter. iterations "" clocks "" "model"
    printf "$row_format" design K cells cells FFs gates most mean most mean "Mdiv/s"
}
for model in "${grid_designs[@]}"; do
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
    synth "$dir" 1 &
    one=$!
    synth "$dir" 2 &
    two=$!
    table_cells=$("$bin/yosys-cells" "$table")
    "$clocks" -u -t "$table" "$n" >"$dir/clocks"
    wait "$one"
    wait "$two"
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
    for k in 1 2; do
        row=$(yosys_row "$dir" $k) ||
            { echo "$name, K = $k: no cell count or not one longest path in Yosys's output" >&2; exit 1; }
        read -r cells ffs gates <<<"$row"
        read -r clocks clocks_most < <(awk -v k="K=$k" '$1 == "clocks" && $2 == k { print $3, $5 }' "$dir/clocks")
        # shellcheck disable=SC2059
        printf "$row_format" "$name" $k "$table_cells" "$cells" "$ffs" "$gates" "$iters_most" "$(mean "$iters")" \
            "$clocks_most" "$(mean "$clocks")" "$rate"
        echo "$name|$k|$cells|$(mean "$clocks")" >>"$data"
    done
done

mkdir -p "$src/docs"
note="XLEN 64, $n unsigned log-uniform pairs; $(yosys -V | awk '{ print $1, $2 }') synth, hierarchy kept"
draw "$data" "$note" >"$src/docs/explore.svg"
rsvg-convert -o "$src/docs/explore.png" "$src/docs/explore.svg"
echo "drawn: docs/explore.svg, docs/explore.png"
