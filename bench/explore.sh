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
#   bench/explore.sh [BUILD_DIR] [N] [DESIGN...]      (defaults: build, 1000000)
# DESIGN names a design of the grid as the picture labels it (plagen,
# r2a1d0f1w4, ...), to measure only those; the picture of fewer than all
# goes into BUILD_DIR (explore.svg, explore.png), not docs/.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}" srtgen plagen srtdiv yosys-cells
n=${2:-1000000}
case $n in '' | *[!0-9]* | 0*) echo "N: a count of pairs, not '$n'" >&2; exit 2 ;; esac
shift 2 || shift $#
choose "$@"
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

# chparams TABLE K: srtdiv.v's parameters for the table at XLEN 64, K
# iterations a clock, as srtdiv --params prints them and Yosys's -chparam
# takes them.
chparams() {
    "$bin/srtdiv" -t "$1" -k "$2" --params | sed 's/^/-chparam /; s/=/ /' | paste -sd ' '
}

# synth DIR K: the design on DIR/qsel_case.vh, K iterations a clock, into
# DIR/K.stat (stat of the hierarchy) and DIR/K.ltp (srt_iter's longest path).
synth() {
    local dir=$1 k=$2 params
    params=$(chparams "$dir/qsel_case.vh" "$k") || return 1
    yosys -q -l "$dir/$k.log" -p "read_verilog -I$dir $rtl/srtdiv.v $rtl/srt_iter.v $rtl/srt_qsel.v
        hierarchy -top srtdiv $params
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
# standard output, NOTE under its title. Colour is the radix, the shape K;
# markers that would overlap are set side by side, each with a short line
# to its true place, and each label goes where it covers no marker, line,
# label or the legend.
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
    # A line as small boxes along it, so that no label is laid over it.
    function add_line(ax, ay, bx, by,   steps, s, x, y) {
        steps = int(sqrt((bx - ax) ^ 2 + (by - ay) ^ 2) / 3) + 1
        for (s = 0; s <= steps; s++) {
            x = ax + (bx - ax) * s / steps; y = ay + (by - ay) * s / steps
            add_box(x - 1, y - 1, 2, 2)
        }
    }
    # Whether the line from (ax, ay) to (bx, by) keeps off every marker but
    # marker self and every label placed so far.
    function leader_free(ax, ay, bx, by, self,   steps, s, x, y, i) {
        steps = int(sqrt((bx - ax) ^ 2 + (by - ay) ^ 2) / 2) + 1
        for (s = 0; s <= steps; s++) {
            x = ax + (bx - ax) * s / steps; y = ay + (by - ay) * s / steps
            for (i = 1; i <= n; i++)
                if (i != self && (x - px[i]) ^ 2 + (y - py[i]) ^ 2 < 49) return 0
            for (i = 1; i < o; i++)
                if (x > LX[i] && x < LX[i] + LW[i] && y > LY[i] && y < LY[i] + LH) return 0
        }
        return 1
    }
    function marker(x, y, kk, fill) {
        if (kk == 1)
            printf "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"%s\"/>\n", x, y, fill
        else
            printf "<rect x=\"%.1f\" y=\"%.1f\" width=\"9\" height=\"9\" fill=\"%s\"/>\n", x - 4.5, y - 4.5, fill
    }
    BEGIN { FS = "|"; W = 960; H = 720; L = 78; T = 58; PW = W - L - 24; PH = H - T - 62; CH = 6.6; LH = 12; M = 12 }
    {
        n++; name[n] = $1; k[n] = $2; cells[n] = $3; clocks[n] = $4
        radix[n] = $1 == "plagen" ? 4 : $1 ~ /^-r 2/ ? 2 : $1 ~ /^-r 8/ ? 8 : 4
        label[n] = $1; gsub(/[ -]/, "", label[n])
        if (n == 1 || $3 < cmin) cmin = $3; if (n == 1 || $3 > cmax) cmax = $3
        if (n == 1 || $4 < kmin) kmin = $4; if (n == 1 || $4 > kmax) kmax = $4
    }
    END {
        if (kmax == kmin) { kmin -= 1; kmax += 1 }
        if (cmax == cmin) { cmin -= 100; cmax += 100 }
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
        # The legend, top right, where the cheap and slow designs leave room:
        # the radix as a colour (the line that joins a design s two points),
        # K as a shape in grey.
        lw = 262; lh = 112; lx = L + PW - lw - 10; ly = T + 10
        add_box(lx, ly, lw, lh)
        printf "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"white\" stroke=\"#999\"/>\n", lx, ly, lw, lh
        for (r = 2; r <= 8; r *= 2) {
            i = r == 2 ? 0 : r == 4 ? 1 : 2
            printf "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"%s\" stroke-width=\"4\"/>\n",
                lx + 10, ly + 16 + 18 * i, lx + 30, ly + 16 + 18 * i, colour[r]
            printf "<text x=\"%d\" y=\"%d\" fill=\"%s\">radix %d</text>\n", lx + 38, ly + 20 + 18 * i, ink[r], r
        }
        marker(lx + 132, ly + 16, 1, "#555")
        printf "<text x=\"%d\" y=\"%d\">K = 1</text>\n", lx + 144, ly + 20
        marker(lx + 132, ly + 34, 2, "#555")
        printf "<text x=\"%d\" y=\"%d\">K = 2</text>\n", lx + 144, ly + 38
        printf "<text x=\"%d\" y=\"%d\" font-size=\"11\">labels: the srtgen options, run together;</text>\n", lx + 10, ly + 74
        printf "<text x=\"%d\" y=\"%d\" font-size=\"11\">markers that would overlap are nudged up</text>\n", lx + 10, ly + 88
        printf "<text x=\"%d\" y=\"%d\" font-size=\"11\">or down; a black dot marks the true place</text>\n", lx + 10, ly + 102
        # Where each point is, and where its marker goes: markers closer than
        # M apart are pushed up and down (the clocks stay exact), the one of
        # more cells upwards, until none overlaps.
        for (i = 1; i <= n; i++) { tx[i] = sx(clocks[i]); ty[i] = sy(cells[i]); px[i] = tx[i]; py[i] = ty[i] }
        for (round = 0; round < 200; round++) {
            pushed = 0
            for (i = 1; i <= n; i++)
                for (j = i + 1; j <= n; j++) {
                    dx = px[i] - px[j]; dy = py[i] - py[j]
                    if (dx * dx + dy * dy >= M * M - 0.01) continue
                    need = sqrt(M * M - dx * dx) - (dy < 0 ? -dy : dy)
                    up = cells[i] > cells[j] || (cells[i] == cells[j] && i < j) ? i : j
                    down = up == i ? j : i
                    py[up] -= need / 2 + 0.05; py[down] += need / 2 + 0.05
                    pushed = 1
                }
            if (!pushed) break
        }
        for (i = 1; i <= n; i++) moved[i] = (px[i] - tx[i]) ^ 2 + (py[i] - ty[i]) ^ 2 > 1
        # The pairs of one design, K = 1 to K = 2, then the points.
        for (i = 1; i <= n; i++)
            for (j = i + 1; j <= n; j++)
                if (name[j] == name[i]) {
                    printf "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-opacity=\"0.35\"/>\n",
                        px[i], py[i], px[j], py[j], colour[radix[i]]
                    add_line(px[i], py[i], px[j], py[j])
                }
        for (i = 1; i <= n; i++)
            add_box(px[i] - 6, py[i] - 6, 12, 12)
        # Each label at the first free place on rings around its marker; a
        # line leads to it when it had to move away. The most crowded first,
        # so that they take the nearest places.
        pi = atan2(0, -1)
        for (i = 1; i <= n; i++) {
            crowd[i] = 0
            for (j = 1; j <= n; j++)
                crowd[i] += (px[i] - px[j]) ^ 2 + (py[i] - py[j]) ^ 2 < 3600
            order[i] = i
            for (j = i; j > 1 && crowd[order[j - 1]] < crowd[i]; j--)
                order[j] = order[j - 1]
            order[j] = i
        }
        for (o = 1; o <= n; o++) {
            i = order[o]
            bw = length(label[i]) * CH; placed = 0
            for (ring = 0; ring < 16 && !placed; ring++) {
                dist = 8 + ring * 10
                for (a = 0; a < 24 && !placed; a++) {
                    ang = (a % 2 ? -1 : 1) * int((a + 1) / 2) * pi / 12
                    cx = px[i] + cos(ang) * (dist + bw / 2); cy = py[i] - sin(ang) * (dist + LH / 2)
                    bx = cx - bw / 2; by = cy - LH / 2
                    if (!box_free(bx - 2, by - 1, bw + 4, LH + 2)) continue
                    ex = px[i] < bx ? bx : px[i] > bx + bw ? bx + bw : px[i]
                    ey = py[i] < by ? by : py[i] > by + LH ? by + LH : py[i]
                    placed = ring <= 1 || leader_free(px[i], py[i], ex, ey, i)
                }
            }
            if (!placed) { bx = px[i] + 8; by = py[i] - LH / 2 }
            if (ring > 1) {
                ex = px[i] < bx ? bx : px[i] > bx + bw ? bx + bw : px[i]
                ey = py[i] < by ? by : py[i] > by + LH ? by + LH : py[i]
                leaders = leaders sprintf("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#888\" " \
                    "stroke-width=\"0.7\"/>\n", px[i], py[i], ex, ey)
                add_line(px[i], py[i], ex, ey)
            }
            add_box(bx - 2, by - 1, bw + 4, LH + 2)
            LX[o] = bx - 2; LY[o] = by - 1; LW[o] = bw + 4
            texts = texts sprintf("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" fill=\"%s\">%s</text>\n", bx, by + LH - 2,
                ink[radix[i]], label[i])
        }
        # Lines under the markers, the labels over everything.
        printf "%s", leaders
        for (i = 1; i <= n; i++) {
            if (moved[i])
                printf "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"1.6\" fill=\"black\"/>\n", tx[i], ty[i]
            marker(px[i], py[i], k[i], colour[radix[i]])
        }
        printf "%s", texts
        print "</svg>"
    }
    ' "$1"
}

now() { date +%s%N; }
# mean TOTAL: TOTAL over the N pairs, two decimals.
mean() { awk -v t="$1" -v n="$n" 'BEGIN { printf "%.2f", t / n }'; }

data=$tmp/rows
: >"$data"
machine yosys cc
row_format='%-26s %2s %6s %8s %6s %6s %5s %6s %5s %6s %7s\n'
# shellcheck disable=SC2059
{
    printf "$row_format" "" "" table divider "" iter. iterations "" clocks "" "model"
    printf "$row_format" design K cells cells FFs gates most mean most mean "Mdiv/s"
}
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

all_chosen

# The whole grid's picture is the one docs/ shows.
out=$src/docs
[ $# -eq 0 ] || out=$build
mkdir -p "$out"
note="XLEN 64, $n unsigned log-uniform pairs; $(yosys -V | awk '{ print $1, $2 }') synth, hierarchy kept;"
note+=" $(uname -m), $(nproc) cores"
draw "$data" "$note" >"$out/explore.svg"
rsvg-convert -o "$out/explore.png" "$out/explore.svg"
echo "drawn: $out/explore.svg, $out/explore.png"
