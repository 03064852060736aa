// The P-D diagram of a selection table: entries, digit bounds, failures, axes and legend in SVG.
#include "diagram.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// Paul Tol's muted scheme, ordered so that neighbouring digits contrast,
// then six of his vibrant and light ones, so that the 15 digits of radix 8
// each have their own; and his pale grey for entries that do not count.
static const char *const palette[] = {
    "#332288", // indigo
    "#88ccee", // cyan
    "#117733", // green
    "#ddcc77", // sand
    "#cc6677", // rose
    "#aa4499", // purple
    "#44aa99", // teal
    "#999933", // olive
    "#882255", // wine
    "#ee7733", // orange
    "#0077bb", // blue
    "#ffaabb", // pink
    "#bbcc33", // pear
    "#ee3377", // magenta
    "#663333", // brown
};
// A model with a = 7 indexes entries 0 to 14; a shorter list would make digit_colour wrap and give
// two digits one colour.
static_assert(sizeof palette / sizeof palette[0] >= 2 * 7 + 1, "a colour for each digit of -7..7");
const char DIAGRAM_DONT_CARE[] = "#dddddd";
const char DIAGRAM_FAIL[] = "#ff0000";
const char DIAGRAM_PATH[] = "#000000";
const char DIAGRAM_EDGE[] = "#ffffff";

// The colour depends on the digit's place in the set, not on the digit alone: -a takes the first
// entry, so with a = 2 digit 2 lands on index 4, with a = 7 on index 9. sizeof makes the modulo
// unsigned, so a k outside -a..a still picks an entry inside the array.
const char *digit_colour(const srt_model &m, int k)
{
    return palette[(k + m.a) % (sizeof palette / sizeof palette[0])];
}

// Scales the red, green and blue parts separately by BOUND_SHADE percent, rounding down.
// BOUND_SHADE must stay within 0 to 100, because a part above 255 would index past the sixteen hex
// digits.
std::string bound_colour(const srt_model &m, int k)
{
    const char *c = digit_colour(m, k);
    std::string s = "#";
    // Starts at 1 to skip the '#', then takes the two-digit parts at 1, 3 and 5.
    for (int i = 1; i < 7; i += 2) {
        int v = std::stoi(std::string(c + i, 2), nullptr, 16) * BOUND_SHADE / 100;
        static const char hex[] = "0123456789abcdef";
        s += hex[v >> 4];
        s += hex[v & 15];
    }
    return s;
}

// The plot's frame in the image.
static const double plot_left = 80, plot_right = 700, plot_top = 60, plot_bottom = 580;

// The largest |y| in the plot, radix * rho at d = 1: for radix 4 and a = 2 it is 4 * 2 / 3, about
// 2.67.
static double reach(const srt_model &m)
{
    return (double)m.radix * m.a / (m.radix - 1);
}

// Maps d from 0.5..1 to the frame's width and y from -reach..reach to its height, subtracting
// because SVG's y grows downwards. The point (0.75, 0) gives x = 80 + 0.5 * 620 = 390 and py = 580
// - 0.5 * 520 = 320. Nothing is clamped, so points beyond those ranges fall outside the frame and
// callers clip where that matters.
void diagram_xy(const srt_model &m, double d, double y, double *x, double *py)
{
    double c = reach(m);
    *x = plot_left + (d - 0.5) * 2 * (plot_right - plot_left);
    *py = plot_bottom - (y + c) / (2 * c) * (plot_bottom - plot_top);
}

// printf onto the end of s; the pieces here are short.
static void put(std::string *s, const char *format, ...) __attribute__((format(printf, 2, 3)));

static void put(std::string *s, const char *format, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    // vsnprintf returns the length the whole text would have had, which can exceed the buffer, so
    // the count is cut to the 511 characters really stored; an error adds nothing. Text that grows
    // with the model or the path is therefore joined with += instead of passing through here.
    s->append(buf, n < 0 ? 0 : (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1);
}

// A rectangle between the points (d0, y0) and (d1, y1).
static void box(std::string *s, const srt_model &m, double d0, double d1, double y0, double y1, const char *attrs)
{
    double x0, x1, py0, py1;
    diagram_xy(m, d0, y0, &x0, &py0);
    diagram_xy(m, d1, y1, &x1, &py1);
    // SVG places a rectangle by its top left corner, hence py1, the larger y. Callers keep d0 <=
    // d1 and y0 <= y1, or the width or height would come out negative.
    put(s, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" %s/>\n", x0, py1, x1 - x0, py0 - py1, attrs);
}

// The division's path: its points numbered in order, joined by a thin line.
static void path_overlay(std::string *s, const srt_model &m, const std::vector<path_point> &path)
{
    if (path.empty())
        return;
    *s += "<g clip-path=\"url(#plot)\">\n";
    std::string points;
    for (const path_point &p : path) {
        double x, y;
        diagram_xy(m, p.d, p.y, &x, &y);
        put(&points, "%s%.2f,%.2f", points.empty() ? "" : " ", x, y);
    }
    *s += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + DIAGRAM_PATH + "\" stroke-width=\"1\"/>\n";
    // A second pass, so that the dots and numbers are painted over the finished line.
    for (size_t i = 0; i < path.size(); i++) {
        double x, y;
        diagram_xy(m, path[i].d, path[i].y, &x, &y);
        put(s, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"3\" fill=\"%s\"/>\n", x, y, DIAGRAM_PATH);
        put(s, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"11\" fill=\"%s\">%zu</text>\n", x + 5, y - 5, DIAGRAM_PATH,
            i + 1);
    }
    *s += "</g>\n";
}

// SVG paints in document order, so the order of the steps here decides what covers what: entries,
// bounds, failures, path, then frame and text. t.digit is indexed by key and needs key_count(m)
// entries.
std::string svg_diagram(const srt_table &t, const std::vector<path_point> &path)
{
    const srt_model &m = t.m;
    int rows = 1 << m.dbits, half = 1 << (m.wbits - 1);
    // The rows divide d from 0.5 to 1 evenly: with three divisor bits each is 0.5 / 8 = 0.0625
    // wide. ulp is the step of y between neighbouring estimates.
    double c = reach(m), ulp = 1.0 / (1 << m.fbits), width = 0.5 / rows;
    std::string s;
    put(&s, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    put(&s, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
            "font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"13\">\n",
        DIAGRAM_WIDTH, DIAGRAM_HEIGHT, DIAGRAM_WIDTH, DIAGRAM_HEIGHT);
    put(&s, "<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n", DIAGRAM_WIDTH, DIAGRAM_HEIGHT);
    put(&s, "<clipPath id=\"plot\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/></clipPath>\n",
        plot_left, plot_top, plot_right - plot_left, plot_bottom - plot_top);

    // The entries, a run of equal neighbours in a row as one rectangle.
    int failing = 0;
    s += "<g clip-path=\"url(#plot)\" shape-rendering=\"crispEdges\">\n";
    for (int row = 0; row < rows; row++) {
        double d0 = 0.5 + row * width;
        // The loop has no increment of its own: e jumps to the end of each run, which is at least
        // e + 1, so it terminates.
        for (int e = -half; e < half;) {
            int key = make_key(m, row, e);
            bool reachable = key_reachable(m, key);
            int k = t.digit[key];
            int end = e + 1;
            // Unreachable neighbours merge whatever digits they hold, since those digits do not
            // count; reachable ones must also agree on the digit.
            while (end < half && key_reachable(m, make_key(m, row, end)) == reachable &&
                   (!reachable || t.digit[make_key(m, row, end)] == k))
                end++;
            // Skips runs wholly above or below the plot; one that straddles its edge is kept and
            // cut by the clip path.
            if (end * ulp > -c && e * ulp < c) {
                std::string fill = std::string("fill=\"") + (reachable ? digit_colour(m, k) : DIAGRAM_DONT_CARE) + "\"";
                // An entry is drawn one ulp high even for a carry-save estimate, whose region is
                // two high, so that neighbouring entries do not cover each other.
                box(&s, m, d0, d0 + width, e * ulp, end * ulp, fill.c_str());
            }
            e = end;
        }
    }
    s += "</g>\n";

    // The bounds of every digit's region, in a darker shade of its colour,
    // each over a white edge of its own: a shade of a digit's colour alone
    // vanishes over that digit's fill. The edges go first, all of them, so
    // that none hides a bound where two cross.
    std::string edges, bounds;
    for (int k = -m.a; k <= m.a; k++) {
        for (int side = -1; side <= 1; side += 2) {
            // The slopes are k + rho and k - rho; for radix 4, a = 2 and k = 1 they are about 1.67
            // and 0.33. The cast matters: a / (radix - 1) in integers would be 0 whenever a is
            // below radix - 1.
            double slope = k + side * (double)m.a / (m.radix - 1), x0, y0, x1, y1;
            diagram_xy(m, 0.5, slope * 0.5, &x0, &y0);
            diagram_xy(m, 1, slope, &x1, &y1);
            put(&edges, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", x0, y0, x1, y1);
            put(&bounds, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\"%s/>\n", x0, y0, x1, y1,
                bound_colour(m, k).c_str(), side < 0 ? " stroke-dasharray=\"6 4\"" : "");
        }
    }
    // The edge lines carry no stroke themselves and inherit it from this group. White shows beside
    // a bound as far as this width exceeds the 1.5 used below, and through the gaps of the dashed
    // ones.
    put(&s, "<g clip-path=\"url(#plot)\" stroke=\"%s\" stroke-width=\"%.1f\" fill=\"none\">\n", DIAGRAM_EDGE,
        BOUND_EDGE_WIDTH);
    s += edges + "</g>\n";
    s += "<g clip-path=\"url(#plot)\" stroke-width=\"1.5\" fill=\"none\">\n" + bounds + "</g>\n";

    // The failing entries over their whole regions, and where each fails.
    std::string marks;
    for (int key = 0; key < key_count(m); key++) {
        failure f;
        // Unreachable keys count as admissible, so a don't-care entry is never marked; f is filled
        // only when the call returns false.
        if (digit_admissible(m, key, t.digit[key], &f))
            continue;
        failing++;
        double d0 = 0.5 + key_row(m, key) * width, y0 = key_estimate(m, key) * ulp;
        std::string attrs = std::string("fill=\"none\" stroke=\"") + DIAGRAM_FAIL + "\" stroke-width=\"2.5\"";
        // Here the full region is outlined, two ulps high for carry-save, so the outlines of
        // adjacent failing keys overlap.
        box(&s, m, d0, d0 + width, y0, y0 + (m.carry_save ? 2 : 1) * ulp, attrs.c_str());
        double x, y;
        diagram_xy(m, ratio_value(f.d), ratio_value(f.y), &x, &y);
        put(&marks, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"4\" fill=\"%s\" stroke=\"#000000\" stroke-width=\"1\"/>\n",
            x, y, DIAGRAM_FAIL);
    }
    // The marks were gathered apart so that no later outline is painted over a failure point.
    s += marks;
    path_overlay(&s, m, path);

    // The frame, the ticks and their labels.
    put(&s, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"none\" stroke=\"#000000\"/>\n",
        plot_left, plot_top, plot_right - plot_left, plot_bottom - plot_top);
    // rows is a power of two, so beyond 8 rows this leaves nine labels: 32 rows label every fourth
    // tick.
    int label_every = rows > 8 ? rows / 8 : 1;
    for (int i = 0; i <= rows; i++) {
        double x, y;
        diagram_xy(m, 0.5 + i * width, -c, &x, &y);
        put(&s, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#000000\"/>\n", x, y, x, y + 6);
        if (i % label_every != 0)
            continue;
        // The divisor at tick i as an exact fraction, (rows + i) / (2 rows): with 8 rows, tick 2
        // is 10/16, shown as 5/8.
        put(&s, "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\">%s</text>\n", x, y + 20,
            ratio_text(reduced(rows + i, 2LL * rows)).c_str());
    }
    double step = c <= 2 ? 0.5 : 1;
    // The cast truncates towards zero, which keeps the ticks inside the reach: 2.67 with step 1
    // gives -2 to 2.
    for (int i = -(int)(c / step); i <= (int)(c / step); i++) {
        double x, y;
        diagram_xy(m, 0.5, i * step, &x, &y);
        put(&s, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#000000\"/>\n", x - 6, y, x, y);
        put(&s, "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"end\">%g</text>\n", x - 9, y + 4, i * step);
    }
    put(&s, "<text x=\"%.2f\" y=\"%d\" text-anchor=\"middle\">divisor d</text>\n",
        (plot_left + plot_right) / 2, DIAGRAM_HEIGHT - 18);
    put(&s, "<text transform=\"translate(24 %.2f) rotate(-90)\" text-anchor=\"middle\">"
            "shifted residual y = %dw</text>\n", (plot_top + plot_bottom) / 2, m.radix);

    // The title with the model, and the verdict.
    std::string rho = ratio_text(reduced(m.a, m.radix - 1));
    put(&s, "<text x=\"%d\" y=\"26\" text-anchor=\"middle\" font-size=\"15\" font-weight=\"bold\">"
            "Radix %d, digits %d..+%d, \xcf\x81 = %s: %d divisor bits, %d-bit %s estimate, %d fraction bits</text>\n",
        DIAGRAM_WIDTH / 2, m.radix, -m.a, m.a, rho.c_str(), m.dbits, m.wbits,
        m.carry_save ? "carry-save" : "non-redundant", m.fbits);
    // Counts keys, not drawn runs, and has to follow the loop over the keys that sets it.
    if (failing)
        put(&s, "<text x=\"%d\" y=\"46\" text-anchor=\"middle\" fill=\"%s\">not admissible: %d %s</text>\n",
            DIAGRAM_WIDTH / 2, DIAGRAM_FAIL, failing, failing == 1 ? "key fails" : "keys fail");
    else
        put(&s, "<text x=\"%d\" y=\"46\" text-anchor=\"middle\">admissible</text>\n", DIAGRAM_WIDTH / 2);

    // The legend.
    double lx = plot_right + 24, ly = plot_top + 4;
    put(&s, "<text x=\"%.2f\" y=\"%.2f\" font-weight=\"bold\">digit</text>\n", lx, ly + 10);
    ly += 22;
    // Runs from +a down to -a, matching the plot, where larger digits lie higher.
    for (int k = m.a; k >= -m.a; k--, ly += 20) {
        put(&s, "<rect x=\"%.2f\" y=\"%.2f\" width=\"22\" height=\"14\" fill=\"%s\" stroke=\"#000000\" "
                "stroke-width=\"0.5\"/>\n", lx, ly, digit_colour(m, k));
        put(&s, "<text x=\"%.2f\" y=\"%.2f\">%s</text>\n", lx + 30, ly + 12, signed_digit(k).c_str());
    }
    ly += 6;
    put(&s, "<rect x=\"%.2f\" y=\"%.2f\" width=\"22\" height=\"14\" fill=\"%s\" stroke=\"#000000\" "
            "stroke-width=\"0.5\"/>\n", lx, ly, DIAGRAM_DONT_CARE);
    put(&s, "<text x=\"%.2f\" y=\"%.2f\">don't care</text>\n", lx + 30, ly + 12);
    ly += 20;
    put(&s, "<rect x=\"%.2f\" y=\"%.2f\" width=\"22\" height=\"14\" fill=\"none\" stroke=\"%s\" "
            "stroke-width=\"2.5\"/>\n", lx, ly, DIAGRAM_FAIL);
    put(&s, "<text x=\"%.2f\" y=\"%.2f\">fails</text>\n", lx + 30, ly + 12);
    ly += 28;
    put(&s, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#000000\"/>\n", lx, ly, lx + 22, ly);
    put(&s, "<text x=\"%.2f\" y=\"%.2f\">y = (k + \xcf\x81)d</text>\n", lx + 30, ly + 4);
    ly += 20;
    put(&s, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#000000\" stroke-dasharray=\"6 4\"/>\n",
        lx, ly, lx + 22, ly);
    // The bytes are UTF-8 for the minus sign and rho. A hex escape swallows any hex digits after
    // it, so what follows each must not be one; here a space and a parenthesis do.
    put(&s, "<text x=\"%.2f\" y=\"%.2f\">y = (k \xe2\x88\x92 \xcf\x81)d</text>\n", lx + 30, ly + 4);
    ly += 18;
    put(&s, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"11\">each in a darker</text>\n", lx, ly + 4);
    put(&s, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"11\">shade of digit k,</text>\n", lx, ly + 18);
    put(&s, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"11\">edged in white</text>\n", lx, ly + 32);
    ly += 14;
    if (!path.empty()) {
        // Together with the 14 above, this clears the three small text lines, the last of which
        // sits 32 below the old position.
        ly += 36;
        put(&s, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\" stroke-width=\"1\"/>\n", lx, ly,
            lx + 22, ly, DIAGRAM_PATH);
        put(&s, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"3\" fill=\"%s\"/>\n", lx + 11, ly, DIAGRAM_PATH);
        put(&s, "<text x=\"%.2f\" y=\"%.2f\">division, step 1, 2...</text>\n", lx + 30, ly + 4);
    }
    s += "</svg>\n";
    return s;
}
