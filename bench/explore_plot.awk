# The picture of bench/explore.sh: time per division against area, as SVG
# on standard output. Input: NAME|K|LUTS|MEAN_NS|WORST_NS|TIMING lines,
# TIMING var or const (CONST_TIME=1); -v note=TEXT goes under the title. A
# point per design, K and timing at its LUTs and mean time, a whisker up to
# its worst time; colour is the radix, the shape K, a hollow marker constant
# time; the dashed staircase joins the Pareto front of the default designs
# (no other has both fewer LUTs and a shorter mean time), the dotted one
# that of the constant-time designs, which a designer who needs constant
# time chooses among. Markers that would overlap are set apart
# up and down, each with a black dot at its true place, and each label
# goes where it covers no marker, line, label or the legend.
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
# The time axis is logarithmic: the default designs' means and the
# constant-time designs' worst cases lie a decade apart.
function sy(v) { return T + PH - (log(v) - log(y0)) / (log(y1) - log(y0)) * PH }
# The ticks of the time axis, tick(e, 1..7): 1, 1.5, 2, 3, 4, 5 and 7
# times 10^e; the last at or below x, or the first at or above it.
function tick(e, m) { return TK[m] * 10 ^ e }
function tick_below(x,   e, m) {
    for (e = int(log(x) / log(10)) + 1; ; e--)
        for (m = 7; m >= 1; m--)
            if (tick(e, m) <= x) return tick(e, m)
}
function tick_above(x,   e, m) {
    for (e = int(log(x) / log(10)) - 1; ; e++)
        for (m = 1; m <= 7; m++)
            if (tick(e, m) >= x) return tick(e, m)
}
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
# A marker of colour c, filled, or hollow (a white inside) for constant time.
function marker(x, y, kk, c, hollow,   paint) {
    paint = hollow ? sprintf("fill=\"white\" stroke=\"%s\" stroke-width=\"2\"", c) : sprintf("fill=\"%s\"", c)
    if (kk == 1)
        printf "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%s\" %s/>\n", x, y, hollow ? "4.2" : "5", paint
    else
        printf "<rect x=\"%.1f\" y=\"%.1f\" width=\"%s\" height=\"%s\" %s/>\n", x - (hollow ? 3.7 : 4.5), y - (hollow ? 3.7 : 4.5),
            hollow ? "7.4" : "9", hollow ? "7.4" : "9", paint
}
# The Pareto front of the points of timing tm as a staircase path, by
# LUTs, each point faster on the mean than all before it; its lines go
# into the boxes that labels keep off.
function front_path(tm,   o, i, j, t, nf, f, path) {
    m = 0
    for (i = 1; i <= n; i++)
        if (timing[i] == tm) byl[++m] = i
    for (i = 2; i <= m; i++)
        for (j = i; j > 1 && (luts[byl[j - 1]] > luts[byl[j]] || (luts[byl[j - 1]] == luts[byl[j]] && mean[byl[j - 1]] > mean[byl[j]])); j--) {
            t = byl[j]; byl[j] = byl[j - 1]; byl[j - 1] = t
        }
    nf = 0
    for (o = 1; o <= m; o++)
        if (nf == 0 || mean[byl[o]] < mean[front[nf]]) front[++nf] = byl[o]
    if (!nf) return ""
    path = sprintf("M %.1f %.1f", tx[front[1]], ty[front[1]])
    for (f = 2; f <= nf; f++) {
        path = path sprintf(" H %.1f V %.1f", tx[front[f]], ty[front[f]])
        add_line(tx[front[f - 1]], ty[front[f - 1]], tx[front[f]], ty[front[f - 1]])
        add_line(tx[front[f]], ty[front[f - 1]], tx[front[f]], ty[front[f]])
    }
    return path
}
BEGIN { FS = "|"; split("1 1.5 2 3 4 5 7", TK, " "); W = 960; H = 860; L = 78; T = 58; PW = W - L - 24; PH = H - T - 62; CH = 6.6; LH = 12; M = 12 }
{
    n++; name[n] = $1; k[n] = $2; luts[n] = $3; mean[n] = $4; worst[n] = $5; timing[n] = $6
    radix[n] = $1 == "plagen" ? 4 : $1 ~ /^-r 2/ ? 2 : $1 ~ /^-r 8/ ? 8 : 4
    label[n] = $1; gsub(/[ -]/, "", label[n]); label[n] = label[n] " K" $2 ($6 == "const" ? " CT" : "")
    if (n == 1 || $3 < kmin) kmin = $3; if (n == 1 || $3 > kmax) kmax = $3
    if (n == 1 || $4 < cmin) cmin = $4; if (n == 1 || $5 > cmax) cmax = $5
}
END {
    if (kmax == kmin) { kmin -= 100; kmax += 100 }
    if (cmax == cmin) { cmin -= 10; cmax += 10 }
    # Room on the left for the labels of the smallest designs: a tenth of
    # the span, in half steps; the ticks stay on whole ones.
    xs = nice_step(kmax - kmin); x0 = floor_((kmin - (kmax - kmin) / 10) / (xs / 2)) * (xs / 2); x1 = ceil_(kmax / xs) * xs
    if (x1 == kmax) x1 += xs
    y0 = tick_below(cmin * 0.95); y1 = tick_above(cmax * 1.15)
    colour[2] = "#1f77b4"; colour[4] = "#2ca02c"; colour[8] = "#d62728"
    ink[2] = "#155a8a"; ink[4] = "#1c6e1c"; ink[8] = "#a01d1e"
    printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" ", W, H, W, H
    printf "font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"13\">\n"
    printf "<rect width=\"%d\" height=\"%d\" fill=\"white\"/>\n", W, H
    printf "<text x=\"%d\" y=\"24\" text-anchor=\"middle\" font-size=\"15\" font-weight=\"bold\">" \
        "Time per division against area on an iCE40 HX8K</text>\n", W / 2
    printf "<text x=\"%d\" y=\"43\" text-anchor=\"middle\" font-size=\"12\">%s</text>\n", W / 2, note
    printf "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"black\"/>\n", L, T, PW, PH
    for (v = ceil_(x0 / xs) * xs; v <= x1 + xs / 2; v += xs) {
        printf "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"#ddd\"/>\n", sx(v), T, sx(v), T + PH
        printf "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"black\"/>\n", sx(v), T + PH, sx(v), T + PH + 5
        printf "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%g</text>\n", sx(v), T + PH + 20, v
    }
    for (e = int(log(y0) / log(10)) - 1; e <= int(log(y1) / log(10)) + 1; e++)
        for (m = 1; m <= 7; m++) {
            v = tick(e, m)
            if (v < y0 * 0.999 || v > y1 * 1.001) continue
            printf "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"#ddd\"/>\n", L, sy(v), L + PW, sy(v)
            printf "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"black\"/>\n", L - 5, sy(v), L, sy(v)
            printf "<text x=\"%d\" y=\"%.1f\" text-anchor=\"end\">%g</text>\n", L - 8, sy(v) + 4, v
        }
    printf "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">LUTs (SB_LUT4, the divider in its serial wrapper)</text>\n", L + PW / 2, H - 16
    printf "<text transform=\"translate(18 %.1f) rotate(-90)\" text-anchor=\"middle\">" \
        "ns per division, a log scale: clocks / fmax, mean (marker) and worst (whisker)</text>\n", T + PH / 2
    # The legend, top right, where the big and slow designs seldom are:
    # the radix as a colour swatch, K as a shape in grey, the worst case as
    # a whisker, constant time as a hollow marker, the fronts as a dashed
    # and a dotted line.
    lw = 300; lh = 148; lx = L + PW - lw - 10; ly = T + 10
    add_box(lx, ly, lw, lh)
    printf "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"white\" stroke=\"#999\"/>\n", lx, ly, lw, lh
    for (r = 2; r <= 8; r *= 2) {
        i = r == 2 ? 0 : r == 4 ? 1 : 2
        printf "<rect x=\"%d\" y=\"%d\" width=\"16\" height=\"10\" fill=\"%s\"/>\n",
            lx + 10, ly + 11 + 18 * i, colour[r]
        printf "<text x=\"%d\" y=\"%d\" fill=\"%s\">radix %d</text>\n", lx + 34, ly + 20 + 18 * i, ink[r], r
    }
    marker(lx + 122, ly + 16, 1, "#555", 0)
    printf "<text x=\"%d\" y=\"%d\">K = 1, mean</text>\n", lx + 134, ly + 20
    marker(lx + 122, ly + 34, 2, "#555", 0)
    printf "<text x=\"%d\" y=\"%d\">K = 2, mean</text>\n", lx + 134, ly + 38
    printf "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#555\" stroke-width=\"1.5\"/>\n", lx + 122, ly + 47, lx + 122, ly + 59
    printf "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#555\" stroke-width=\"1.5\"/>\n", lx + 118, ly + 47, lx + 126, ly + 47
    printf "<text x=\"%d\" y=\"%d\">worst</text>\n", lx + 134, ly + 56
    marker(lx + 16, ly + 72, 1, "#555", 1); marker(lx + 32, ly + 72, 2, "#555", 1)
    printf "<text x=\"%d\" y=\"%d\">constant time (CT): mean = worst</text>\n", lx + 48, ly + 76
    printf "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"black\" stroke-dasharray=\"5 3\"/>\n", lx + 10, ly + 92, lx + 40, ly + 92
    printf "<text x=\"%d\" y=\"%d\">Pareto front, LUTs and mean time</text>\n", lx + 48, ly + 96
    printf "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"black\" stroke-dasharray=\"1.5 2.5\"/>\n", lx + 10, ly + 110, lx + 40, ly + 110
    printf "<text x=\"%d\" y=\"%d\">the same, constant-time designs</text>\n", lx + 48, ly + 114
    printf "<text x=\"%d\" y=\"%d\" font-size=\"11\">labels: the srtgen options run together, and K;</text>\n", lx + 10, ly + 130
    printf "<text x=\"%d\" y=\"%d\" font-size=\"11\">a black dot marks where a nudged marker belongs</text>\n", lx + 10, ly + 142
    # Where each point is, and where its marker goes: markers closer than
    # M apart are pushed up and down (the LUTs stay exact), the one of the
    # longer time upwards, until none overlaps.
    for (i = 1; i <= n; i++) { tx[i] = sx(luts[i]); ty[i] = sy(mean[i]); px[i] = tx[i]; py[i] = ty[i] }
    for (round = 0; round < 200; round++) {
        pushed = 0
        for (i = 1; i <= n; i++)
            for (j = i + 1; j <= n; j++) {
                dx = px[i] - px[j]; dy = py[i] - py[j]
                if (dx * dx + dy * dy >= M * M - 0.01) continue
                need = sqrt(M * M - dx * dx) - (dy < 0 ? -dy : dy)
                up = mean[i] > mean[j] || (mean[i] == mean[j] && i < j) ? i : j
                down = up == i ? j : i
                py[up] -= need / 2 + 0.05; py[down] += need / 2 + 0.05
                pushed = 1
            }
        if (!pushed) break
    }
    for (i = 1; i <= n; i++) moved[i] = (px[i] - tx[i]) ^ 2 + (py[i] - ty[i]) ^ 2 > 1
    # The whiskers, from the true place to the worst time; then the
    # front: by LUTs, each point faster on the mean than all before it.
    for (i = 1; i <= n; i++) {
        if (timing[i] == "const") continue   # its worst is its mean
        wy = sy(worst[i])
        whiskers = whiskers sprintf("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"1.5\"/>\n" \
            "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"1.5\"/>\n",
            tx[i], ty[i], tx[i], wy, colour[radix[i]], tx[i] - 4, wy, tx[i] + 4, wy, colour[radix[i]])
        add_line(tx[i], ty[i], tx[i], wy); add_line(tx[i] - 4, wy, tx[i] + 4, wy)
    }
    path = front_path("var")
    if (path != "") printf "<path d=\"%s\" fill=\"none\" stroke=\"black\" stroke-dasharray=\"5 3\"/>\n", path
    path = front_path("const")
    if (path != "") printf "<path d=\"%s\" fill=\"none\" stroke=\"black\" stroke-dasharray=\"1.5 2.5\"/>\n", path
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
        # First where the line to it crosses no marker or label; else the
        # nearest free place, whatever its line crosses.
        for (strict = 1; strict >= 0 && !placed; strict--)
        for (ring = 0; ring < 40 && !placed; ring++) {
            dist = 8 + ring * 10
            for (a = 0; a < 24 && !placed; a++) {
                ang = (a % 2 ? -1 : 1) * int((a + 1) / 2) * pi / 12
                cx = px[i] + cos(ang) * (dist + bw / 2); cy = py[i] - sin(ang) * (dist + LH / 2)
                bx = cx - bw / 2; by = cy - LH / 2
                if (!box_free(bx - 2, by - 1, bw + 4, LH + 2)) continue
                ex = px[i] < bx ? bx : px[i] > bx + bw ? bx + bw : px[i]
                ey = py[i] < by ? by : py[i] > by + LH ? by + LH : py[i]
                placed = ring <= 1 || !strict || leader_free(px[i], py[i], ex, ey, i)
            }
        }
        if (!placed) {
            bx = px[i] + 8; by = py[i] - LH / 2
            print "explore_plot.awk: no free place for the label " label[i] ", laid over others" > "/dev/stderr"
        }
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
    printf "%s%s", whiskers, leaders
    for (i = 1; i <= n; i++) {
        if (moved[i])
            printf "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"1.6\" fill=\"black\"/>\n", tx[i], ty[i]
        marker(px[i], py[i], k[i], colour[radix[i]], timing[i] == "const")
    }
    printf "%s", texts
    print "</svg>"
}
