// The table library: the estimate model, the exact check, the readers.
#include "case_form.h"
#include "constants_form.h"
#include "margins.h"
#include "middle.h"
#include "model.h"
#include "options.h"
#include "run.h"
#include "srt_table.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

static const std::string plagen = PLAGEN_PATH;

static std::string text(ratio r)
{
    return std::to_string(r.num) + "/" + std::to_string(r.den);
}

TEST(Model, ErrorsNameTheOptionOrTheWrappingEstimate)
{
    static const struct { int radix, a, dbits, wbits, fbits; bool cs; const char *error; } cases[] = {
        { 4, 2, 3,  7, 4, true,  "" },
        { 4, 3, 3,  8, 4, true,  "" },
        { 2, 1, 3,  6, 4, false, "" },
        { 8, 4, 5, 11, 6, true,  "" },
        { 8, 7, 3,  8, 3, true,  "" },
        { 3, 2, 3,  7, 4, true,  "radix 3: must be 2, 4 or 8" },
        { 4, 1, 3,  7, 4, true,  "largest digit 1: rho = 1/3 is not in (1/2, 1]" },
        { 4, 4, 3,  7, 4, true,  "largest digit 4: rho = 4/3 is not in (1/2, 1]" },
        { 8, 3, 3,  7, 4, true,  "largest digit 3: rho = 3/7 is not in (1/2, 1]" },
        { 2, 0, 3,  7, 4, true,  "largest digit 0: rho = 0/1 is not in (1/2, 1]" },
        { 4, 2, -1, 7, 4, true,  "divisor bits -1: must be 0 to 12" },
        { 4, 2, 13, 7, 4, true,  "divisor bits 13: must be 0 to 12" },
        { 4, 2, 3,  0, 4, true,  "estimate width 0: must be 1 to 20" },
        { 4, 2, 3, 21, 4, true,  "estimate width 21: must be 1 to 20" },
        { 4, 2, 3,  7, -1, true, "fraction bits -1: must be 0 to 20" },
        { 4, 2, 12, 9, 4, true,  "12 divisor bits and a 9-bit estimate make more than 2^20 keys" },
        // |y| < 8/3: 42/16 is the largest estimate, -44/16 the smallest (carry-save)
        { 4, 2, 3,  6, 4, true,  "the reachable estimate 42 (y = 42/16) does not fit in 6 bits: it would wrap around" },
        { 4, 2, 3,  7, 5, true,  "the reachable estimate 85 (y = 85/32) does not fit in 7 bits: it would wrap around" },
        // 8/3 < 3 and 32/7 < 5: the largest estimate is 2^(wbits-1) exactly
        { 4, 2, 3,  2, 0, false, "the reachable estimate 2 (y = 2) does not fit in 2 bits: it would wrap around" },
        { 8, 4, 3,  3, 0, false, "the reachable estimate 4 (y = 4) does not fit in 3 bits: it would wrap around" },
        // rho = 1: |y| < 4, so 63 is the largest estimate, but carry-save reaches -65
        { 4, 3, 3,  7, 4, true,  "the reachable estimate -65 (y = -65/16) does not fit in 7 bits: it would wrap around" },
        { 4, 3, 3,  7, 4, false, "" },
        // 2 * 8/3 * 16 = 128/3 is not whole, so -43 is the least non-redundant estimate; it fits
        { 4, 2, 3,  7, 4, false, "" },
        // radix 2: |y| < 2, reached up to 63/32, and carry-save down to -65/32
        { 2, 1, 3,  7, 5, false, "" },
        { 2, 1, 3,  7, 5, true,  "the reachable estimate -65 (y = -65/32) does not fit in 7 bits: it would wrap around" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(model_error(model(c.radix, c.a, c.dbits, c.fbits, c.wbits, c.cs)), c.error)
            << c.radix << " " << c.a << " " << c.dbits << " " << c.wbits << " " << c.fbits;
}

TEST(Model, KeysAsPlagenWritesThem)
{
    srt_model m;
    EXPECT_EQ(key_count(m), 1024);
    static const struct { int row, estimate, key; const char *name; } cases[] = {
        { 0,   0,    0, "000_0000000" },
        { 0,  11,   11, "000_0001011" },
        { 0, -13,  115, "000_1110011" },
        { 7,  63, 1023 - 64, "111_0111111" },
        { 7, -64,  960, "111_1000000" },
        { 7,  -1, 1023, "111_1111111" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(make_key(m, c.row, c.estimate), c.key);
        EXPECT_EQ(key_row(m, c.key), c.row);
        EXPECT_EQ(key_estimate(m, c.key), c.estimate);
        EXPECT_EQ(key_name(m, c.key), c.name);
    }
}

// Plagen's model in u = 16d, v = 16y: the reach v <= 8u/3 meets the open
// edge u = 9 of row 0 at v = 24 and that of row 3 (u = 12) at v = 32, so a
// box starting there only touches the reach, as one ending at -24 does.
TEST(Check, ReachAtTheOpenEdges)
{
    static const struct { int row, estimate; bool cs, reachable; } cases[] = {
        { 0,  23, true, true },  { 0,  24, true, false }, { 0, -25, true, true }, { 0, -26, true, false },
        { 3,  31, true, true },  { 3,  32, true, false }, { 3, -33, true, true }, { 3, -34, true, false },
        { 0, -24, false, true }, { 0, -25, false, false }, { 0, 23, false, true }, { 0, 24, false, false },
        { 7,  42, true, true },  { 7, -44, true, true },  { 7, 43, true, false }, { 7, -45, true, false },
        { 1,   0, true, true },  { 1, -1, true, true },
    };
    for (const auto &c : cases) {
        srt_model m;
        m.carry_save = c.cs;
        EXPECT_EQ(key_reachable(m, make_key(m, c.row, c.estimate)), c.reachable)
            << c.row << " " << c.estimate << " " << c.cs;
    }
}

// Worked by hand on the closed polygon of each region.
TEST(Check, ExactFailurePointsAndSlack)
{
    static const struct {
        int row, estimate, k;
        bool ok;
        const char *d, *y;
        bool above;
        const char *excess, *slack;
    } cases[] = {
        // y >= 11/16 against (2 - 2/3)d, which reaches 3/4 only at d = 9/16, a
        // corner of row 1: the point reported lies on the way into row 0
        { 0, 11,  2, false, "35/64", "23/32", false, "1/96", "-1/16" },
        { 0, 11,  1, true,  "", "", false, "", "1/48" },
        // the triangle (69/8, 23), (9, 23), (9, 24) in u, v; y - (5/3)d is
        // largest at (9, 24), in row 1; the point reported is on the reach
        { 0, 23,  1, false, "69/128", "23/16", true, "69/128", "-9/16" },
        // it touches the reach, (2 + 2/3)d, which does not count; (2 - 2/3)d is 11/16 below (9, 23)
        { 0, 23,  2, true,  "", "", false, "", "11/16" },
        { 0, -25, -2, true, "", "", false, "", "11/16" },
        // plagen's bound 12 is tight: y = 3/4 = (2 - 2/3)d at d = 9/16
        { 0, 12,  2, true,  "", "", false, "", "0/1" },
        { 0, -13, -1, true, "", "", false, "", "1/48" },
        { 0, -13, -2, false, "35/64", "-23/32", true, "1/96", "-1/16" },
        // the lower-left corner is in the region and fails, if by less than
        // the region's worst, 1/8 at d = 9/16
        { 0, 10,  2, false, "1/2", "5/8", false, "1/24", "-1/8" },
        // out of reach: nothing to fail
        { 0, 24,  -2, true, "", "", false, "", "" },
    };
    srt_model m;
    for (const auto &c : cases) {
        int key = make_key(m, c.row, c.estimate);
        failure f{};
        bool ok = digit_admissible(m, key, c.k, &f);
        EXPECT_EQ(ok, c.ok) << c.estimate << " " << c.k;
        if (!c.ok && !ok) { // where, exactly
            EXPECT_EQ(text(f.d), c.d);
            EXPECT_EQ(text(f.y), c.y);
            EXPECT_EQ(f.above, c.above);
            EXPECT_EQ(text(f.excess), c.excess);
        }
        ratio s{ 7, 7 };
        bool reachable = digit_slack(m, key, c.k, &s);
        EXPECT_EQ(reachable, *c.slack != 0) << c.estimate << " " << c.k;
        if (reachable) {
            EXPECT_EQ(text(s), c.slack) << c.estimate << " " << c.k;
        }
    }
}

// The worst corners, limits of the region on its open edges: the places to
// aim a division at.
TEST(Check, WorstCornersOfFailingDigits)
{
    static const struct { int row, estimate, k; const char *d, *y, *excess; bool above; } cases[] = {
        { 0,  11,  2, "9/16", "11/16",  "1/16", false },
        { 0,  23,  1, "9/16", "3/2",    "9/16", true },
        { 0, -13, -2, "9/16", "-11/16", "1/16", true },
        { 7,  42,  0, "1/1",  "8/3",    "2/1",  true },
    };
    srt_model m;
    for (const auto &c : cases) {
        failure f{};
        ASSERT_TRUE(digit_worst(m, make_key(m, c.row, c.estimate), c.k, &f)) << c.estimate;
        EXPECT_EQ(text(f.d), c.d);
        EXPECT_EQ(text(f.y), c.y);
        EXPECT_EQ(text(f.excess), c.excess);
        EXPECT_EQ(f.above, c.above);
    }
    failure f{};
    EXPECT_FALSE(digit_worst(m, make_key(m, 0, 12), 2, &f));
    EXPECT_FALSE(digit_worst(m, make_key(m, 0, 24), -2, &f)); // out of reach
}

// Every failure point lies in its key's region (d in the half-open row, y in
// [e, e + 2/16), within the reach) and breaks its bound by the excess given:
// every reachable key of plagen's model with every digit that fails there.
TEST(Check, FailurePointsLieInTheirRegion)
{
    for (bool cs : { true, false }) {
        srt_model m;
        m.carry_save = cs;
        int failures = 0;
        for (int key = 0; key < key_count(m); key++) {
            for (int k = -m.a; k <= m.a; k++) {
                failure f{};
                if (digit_admissible(m, key, k, &f))
                    continue;
                failures++;
                // d = dn/dd, y = yn/yd; the row and the estimate in 1/16
                long long dn = f.d.num, dd = f.d.den, yn = f.y.num, yd = f.y.den;
                long long row = key_row(m, key), e = key_estimate(m, key), span = cs ? 2 : 1;
                ASSERT_LE((8 + row) * dd, 16 * dn) << key_name(m, key) << " " << k;
                ASSERT_LT(16 * dn, (9 + row) * dd) << key_name(m, key) << " " << k;
                ASSERT_LE(e * yd, 16 * yn) << key_name(m, key) << " " << k;
                ASSERT_LT(16 * yn, (e + span) * yd) << key_name(m, key) << " " << k;
                ASSERT_LE(3 * std::abs(yn) * dd, 8 * dn * yd) << key_name(m, key) << " " << k;
                // y - (k + rho)d or (k - rho)d - y, times 3 dd yd, is the excess
                long long over = f.above ? 3 * yn * dd - (3 * k + 2) * dn * yd : (3 * k - 2) * dn * yd - 3 * yn * dd;
                ASSERT_GT(over, 0);
                ASSERT_EQ(over * f.excess.den, 3 * dd * yd * f.excess.num) << key_name(m, key) << " " << k;
            }
        }
        EXPECT_GT(failures, 1000);
    }
}

// Reads text for m into *t; a failure stops the test (wrap the call in
// ASSERT_NO_FATAL_FAILURE).
static void read_ok(const std::string &text, const srt_model &m, srt_table *t)
{
    read_error e{};
    ASSERT_TRUE(read_table(text, m, t, &e)) << e.line << ": " << e.what;
}

// plagen's own output, unchanged: every key is read, and every reachable
// key is admissible. The count is the exact one of the model.
TEST(Check, PlagenTableIsAdmissible)
{
    srt_model m;
    srt_table t;
    ASSERT_NO_FATAL_FAILURE(read_ok(run({ plagen }).out, m, &t));
    ASSERT_EQ(t.digit.size(), 1024u);
    EXPECT_FALSE(t.constants);
    int reachable = 0, failing = 0;
    for (int key = 0; key < key_count(m); key++) {
        reachable += key_reachable(m, key);
        failing += !digit_admissible(m, key, t.digit[key], nullptr);
    }
    EXPECT_EQ(reachable, 546);
    EXPECT_EQ(failing, 0);
    EXPECT_EQ(t.digit[make_key(m, 0, 12)], 2);
    EXPECT_EQ(t.digit[make_key(m, 0, 11)], 1);
    EXPECT_EQ(t.digit[make_key(m, 0, -13)], -1);
    EXPECT_EQ(t.digit[make_key(m, 0, -14)], -2);
}

// quadtrace's thresholds are on the 1/8 grid of 4W, compared with 4W
// truncated once: the constants form with -n -f 3, read as thresholds.
static const char quadtrace_constants[] =
    "# quadtrace's qslc\n"
    " 6  2  -2  -6\n"
    " 7  2  -2  -7\n"
    " 8  2  -2  -8\n"
    " 8  2  -2  -8\n"
    "10  4  -4 -10\n"
    "10  4  -4 -10\n"
    "10  4  -4 -10\n"
    "12  4  -4 -12\n";

TEST(Check, QuadtraceThresholdsAreAdmissible)
{
    srt_model m = model(4, 2, 3, 3, 7, false);
    srt_table t;
    ASSERT_NO_FATAL_FAILURE(read_ok(quadtrace_constants, m, &t));
    EXPECT_TRUE(t.constants);
    int reachable = 0;
    for (int key = 0; key < key_count(m); key++) {
        reachable += key_reachable(m, key);
        EXPECT_TRUE(digit_admissible(m, key, t.digit[key], nullptr)) << key_name(m, key);
    }
    EXPECT_GT(reachable, 200);
    EXPECT_EQ(t.digit[make_key(m, 0, 6)], 2);
    EXPECT_EQ(t.digit[make_key(m, 0, 5)], 1);
    EXPECT_EQ(t.digit[make_key(m, 0, -6)], -1);
    EXPECT_EQ(t.digit[make_key(m, 0, -7)], -2);
    EXPECT_EQ(t.digit[make_key(m, 7, 11)], 1);
}

// plagen's bounds, row by row: m_2, m_1, m_0, m_-1.
static const std::vector<int> plagen_bounds = {
    12, 4, -4, -13,
    14, 4, -6, -15,
    15, 4, -6, -16,
    16, 4, -6, -18,
    18, 6, -8, -20,
    20, 6, -8, -20,
    20, 8, -8, -22,
    24, 8, -8, -24,
};

TEST(Margins, PlagensThresholdsAreItsTable)
{
    srt_model m;
    srt_table t;
    ASSERT_NO_FATAL_FAILURE(read_ok(run({ plagen }).out, m, &t));
    EXPECT_EQ(table_from_thresholds(m, plagen_bounds).digit, t.digit);
    for (int row = 0; row < 8; row++) {
        std::vector<int> th;
        ASSERT_TRUE(row_thresholds(t, row, &th));
        EXPECT_EQ(th, std::vector<int>(plagen_bounds.begin() + 4 * row, plagen_bounds.begin() + 4 * row + 4));
    }
    // a digit that falls as the estimate rises has no thresholds
    t.digit[make_key(m, 2, 3)] = -1;
    std::vector<int> th;
    EXPECT_FALSE(row_thresholds(t, 2, &th));
    EXPECT_TRUE(row_thresholds(t, 3, &th));
}

// Each range is exactly the set of values of its threshold that keep the
// table admissible, the others held at plagen's (or quadtrace's) bounds:
// its ends pass and the values just beyond them fail.
TEST(Margins, RangesAreExactlyTheAdmissibleThresholds)
{
    static const std::vector<int> qslc_bounds = {
        6, 2, -2, -6,  7, 2, -2, -7,  8, 2, -2, -8,  8, 2, -2, -8,
        10, 4, -4, -10, 10, 4, -4, -10, 10, 4, -4, -10, 12, 4, -4, -12,
    };
    srt_model plagen_model, qslc_model = model(4, 2, 3, 3, 7, false);
    for (const auto &c : { std::make_pair(plagen_model, plagen_bounds), std::make_pair(qslc_model, qslc_bounds) }) {
        const srt_model &m = c.first;
        std::vector<row_margins> rm = table_margins(m);
        EXPECT_EQ(rm[0].th_lo, c.second == plagen_bounds ? std::vector<int>({ 12, 3, -5, -13 })
                                                          : std::vector<int>({ 6, 2, -2, -6 }));
        for (int row = 0; row < 8; row++) {
            for (int i = 0; i < 4; i++) {
                int lo = rm[row].th_lo[i], hi = rm[row].th_hi[i];
                ASSERT_LE(lo, hi);
                for (int v : { lo - 1, lo, hi, hi + 1 }) {
                    std::vector<int> th = c.second;
                    th[4 * row + i] = v;
                    srt_table t = table_from_thresholds(m, th);
                    bool ok = true;
                    for (int e = -64; e < 64; e++) {
                        int key = make_key(m, row, e);
                        ok = ok && digit_admissible(m, key, t.digit[key], nullptr);
                    }
                    EXPECT_EQ(ok, v >= lo && v <= hi) << "row " << row << " m_" << 2 - i << " = " << v;
                }
            }
        }
    }
}

// The grid of models every form must carry: each radix, redundant and not,
// with and without divisor bits, the widest digit sets.
static const struct grid_model { int radix, a, dbits, fbits, wbits; bool cs; const char *line; } grid[] = {
    { 2, 1, 0, 1,  4, true,  "-r 2 -a 1 -d 0 -w 4 -f 1" },
    { 2, 1, 0, 0,  2, false, "-r 2 -a 1 -d 0 -w 2 -f 0 -n" },
    { 4, 2, 3, 4,  7, true,  "" },
    { 4, 2, 3, 3,  6, false, "-r 4 -a 2 -d 3 -w 6 -f 3 -n" },
    { 4, 3, 2, 2,  6, true,  "-r 4 -a 3 -d 2 -w 6 -f 2" },
    { 8, 4, 5, 7, 11, true,  "-r 8 -a 4 -d 5 -w 11 -f 7" },
    { 8, 6, 4, 4,  8, true,  "-r 8 -a 6 -d 4 -w 8 -f 4" },
    { 8, 7, 3, 3,  8, true,  "-r 8 -a 7 -d 3 -w 8 -f 3" },
};

static srt_model grid_m(const grid_model &g, bool signed_code = false)
{
    return model(g.radix, g.a, g.dbits, g.fbits, g.wbits, g.cs, signed_code);
}

// Each writer names the model in its first line (none for plagen's), and
// the reader finds that model and reads back the same digits.
TEST(ModelLine, RoundTripThroughBothForms)
{
    for (const grid_model &g : grid) {
        for (bool sc : { false, true }) {
            srt_model m = grid_m(g, sc);
            ASSERT_EQ(model_error(m), "") << g.line;
            std::string line = *g.line || sc ? std::string(*g.line ? g.line : "-r 4 -a 2 -d 3 -w 7 -f 4") +
                                                   (sc ? " --code signed" : "")
                                             : "";
            EXPECT_EQ(model_line(m), line);
            std::vector<int> th = middle_thresholds(m);
            srt_table t = table_from_thresholds(m, th);
            for (int form = 0; form < 2; form++) {
                std::string text = form == 0 ? case_form(t) : constants_form(m, th);
                std::string first = text.substr(0, text.find('\n'));
                if (line.empty()) {
                    EXPECT_EQ(first.find("model:"), std::string::npos) << first;
                } else {
                    EXPECT_EQ(first, (form == 0 ? "// model: " : "# model: ") + line);
                }
                srt_model found;
                read_error e{};
                ASSERT_EQ(find_model_line(text, &found, &e), line.empty() ? 0 : 1) << e.what;
                if (!line.empty()) {
                    EXPECT_TRUE(same_model(found, m)) << line;
                }
                // the model as srtcheck finds it with no options
                srt_model chosen;
                int at = -1;
                EXPECT_EQ(model_for(model_options{}, text, "t", &chosen, &at), "") << line;
                EXPECT_TRUE(same_model(chosen, m)) << line;
                srt_table back;
                ASSERT_NO_FATAL_FAILURE(read_ok(text, chosen, &back));
                EXPECT_EQ(back.digit, t.digit) << line << " form " << form;
            }
        }
    }
}

// Options given with a model line must agree with it; a bad line is bad
// input at its line; a table read for another model is refused.
TEST(ModelLine, DisagreementAndBadLines)
{
    static const char r8[] = "// model: -r 8 -a 7 -d 3 -w 8 -f 3\n\tcase({D[5:3],Wmsbs})\n";
    static const char hot[] = "# a default-model table\n// model: -r 4 -a 2 -d 3 -w 7 -f 4\n";
    static const char sig[] = "// model: -r 4 -a 2 -d 3 -w 7 -f 4 --code signed\n";
    static const struct { std::vector<const char *> args; const char *text; int line; const char *what; } cases[] = {
        { { "-r", "4" }, r8, 0, "-r 4 given, but t.vh:1 names -r 8" },
        { { "-r", "8", "-a", "6" }, r8, 0, "-a 6 given, but t.vh:1 names -a 7" },
        { { "-d", "2" }, r8, 0, "-d 2 given, but t.vh:1 names -d 3" },
        { { "-w", "9" }, r8, 0, "-w 9 given, but t.vh:1 names -w 8" },
        { { "-f", "4" }, r8, 0, "-f 4 given, but t.vh:1 names -f 3" },
        { { "-n" }, r8, 0, "-n given, but t.vh:1 names a carry-save residual (no -n)" },
        { { "--code", "signed" }, hot, 0, "--code signed given, but t.vh:2 names the one-hot code (no --code signed)" },
        { { "--code", "onehot" }, sig, 0, "--code onehot given, but t.vh:1 names --code signed" },
        { { "--code", "onehot" }, r8, 0, "--code onehot: the one-hot code is radix 4's, with digits -2..+2" },
        // agreeing options, and options the line leaves to the command line's defaults
        { { "-r", "8", "-a", "7", "-d", "3", "-w", "8", "-f", "3" }, r8, 0, "" },
        { { "--code", "signed" }, r8, 0, "" },
        { { "--code", "signed" }, sig, 0, "" },
        { { "-r", "8" }, "// no model line\n", 0,
          "the reachable estimate 73 (y = 73/16) does not fit in 7 bits: it would wrap around" },
        // bad lines
        { {}, "//model: -r 8\n", 1,
          "a model line names -r R -a A -d D -w W -f F, then -n and --code signed if need be; expected -a, "
          "found the end of the line" },
        { {}, "# x\n#  model: -r 4 -a 2 -w 7 -d 3 -f 4\n", 2,
          "a model line names -r R -a A -d D -w W -f F, then -n and --code signed if need be; expected -d, "
          "found \"-w\"" },
        { {}, "// model: -r 4 -a 2 -d 3 -w 7 -f 4 -n -v\n", 1,
          "a model line names -r R -a A -d D -w W -f F, then -n and --code signed if need be; found \"-v\"" },
        { {}, "// model: -r 4 -a 2 -d x\x1b -w 7 -f 4\n", 1, "-d \"x\\x1b\": not a whole number of up to six digits" },
        { {}, "// model: -r 3 -a 2 -d 3 -w 7 -f 4\n", 1, "the model line's radix 3: must be 2, 4 or 8" },
        { {}, "// model: -r 4 -a 2 -d 3 -w 6 -f 4\n", 1,
          "the model line's the reachable estimate 42 (y = 42/16) does not fit in 6 bits: it would wrap around" },
        { {}, "// model: -r 4 -a 2 -d 3 -w 7 -f 4 -n\n\n# model: -r 4 -a 2 -d 3 -w 7 -f 4\n", 3,
          "a second model line (the first is line 1)" },
        // read after a block comment; refused anywhere else, or written otherwise
        { { "-r", "4" }, "/* a\n table */ // model: -r 8 -a 7 -d 3 -w 8 -f 3\n", 0, "-r 4 given, but t.vh:2 names -r 8" },
        { {}, "\tcase({D[5:3],Wmsbs})\n// model: -r 8\n", 2,
          "a model line after the table has begun: it goes before the table, among the comments that open the file" },
        { {}, "12 4 -4 -13\n#model: -r 8 -a 7 -d 3 -w 8 -f 3\n", 2,
          "a model line after the table has begun: it goes before the table, among the comments that open the file" },
        { {}, "# a table\n#  MODEL: -r 8\n", 2, "a model line is written \"model:\" in lower case, not \"MODEL:\"" },
        { {}, "\n/*model: -r 8 -a 7 -d 3 -w 8 -f 3*/\n", 2,
          "a model line in a /* comment: write it \"// model: ...\" on a line of its own before the table" },
        // a comment that only mentions the model is a comment
        { {}, "// the model: plagen's\n# models: none\n\tcase({D[5:3],Wmsbs})\n", 0, "" },
    };
    for (const auto &c : cases) {
        model_options o;
        std::vector<char *> argv = { const_cast<char *>("srtcheck") };
        for (const char *a : c.args)
            argv.push_back(const_cast<char *>(a));
        for (size_t i = 1; i < argv.size(); i++) {
            std::string why;
            int letter = argv[i][1] == '-' ? (int)OPT_CODE : argv[i][1];
            const char *value = letter == 'n' ? nullptr : argv[i + 1];
            ASSERT_EQ(model_option(letter, value, &o, &why), 1) << why;
            i += value != nullptr;
        }
        srt_model m;
        int line = -1;
        EXPECT_EQ(model_for(o, c.text, "t.vh", &m, &line), c.what) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
    }

    // read_table on its own refuses a table whose line names another model
    srt_table t;
    read_error e{};
    EXPECT_FALSE(read_table(std::string(r8) + "\tendcase\n", srt_model{}, &t, &e));
    EXPECT_EQ(e.line, 1);
    EXPECT_EQ(e.what, "the model line names -r 8 -a 7 -d 3 -w 8 -f 3, not the model being read, "
                      "-r 4 -a 2 -d 3 -w 7 -f 4");
}

// A header that names the inputs D and Wmsbs must be the model's own; one
// with other names is not judged.
TEST(CaseForm, HeaderMustFitTheModel)
{
    static const struct { const char *header; srt_model m; const char *what; } cases[] = {
        { "case({D[5:2],Wmsbs})", srt_model{}, "the header is case({D[5:2],Wmsbs}), but the model's is case({D[5:3],Wmsbs})" },
        { "case ( { D[5:3] , Wmsbs } )", srt_model{}, "" },
        { "case(Wmsbs)", srt_model{}, "the header is case(Wmsbs), but the model's is case({D[5:3],Wmsbs})" },
        { "case({D[5:3],Wmsbs})", model(2, 1, 0, 1, 4, true), "the header is case({D[5:3],Wmsbs}), but the model's is case(Wmsbs)" },
        { "case({Wmsbs,D[5:3]})", srt_model{}, "the header is case({Wmsbs,D[5:3]}), but the model's is case({D[5:3],Wmsbs})" },
        { "case({D[5:3],Wmsbs,D[5:3],D[5:3],D[5:3],D[5:3]})", srt_model{},
          "the header is case({D[5:3],Wmsbs,D[5:3],D[5:3],D[5:3],D[5:3...), but the model's is case({D[5:3],Wmsbs})" },
        { "case(key)", srt_model{}, "" },
        { "case(Wmsbs)", model(2, 1, 0, 1, 4, true), "" },
    };
    for (const auto &c : cases) {
        std::string text = std::string("// the table\n") + c.header + "\ndefault: q = " +
                           std::to_string(code_width(c.m)) + "'b" + digit_code(c.m, 0) + ";\nendcase\n";
        srt_table t;
        read_error e{};
        bool ok = read_table(text, c.m, &t, &e);
        EXPECT_EQ(ok, !*c.what) << c.header;
        EXPECT_EQ(ok ? "" : e.what, c.what);
        if (!ok) {
            EXPECT_EQ(e.line, 2) << c.header;
        }
    }
}

// The lines after endcase that the design checks: written for every model
// but plagen's, read back only as written for the model being read, or not
// at all (a table of before them).
TEST(CaseForm, DesignLinesMustFitTheModel)
{
    const srt_model m = model(8, 7, 3, 3, 8, true);
    const std::string t = case_form(table_from_thresholds(m, middle_thresholds(m)));
    const std::string lines = "`define SRT_TABLE_RADIX 8\n`define SRT_TABLE_A 7\n`define SRT_TABLE_DBITS 3\n"
                              "`define SRT_TABLE_WBITS 8\n`define SRT_TABLE_FBITS 3\n`define SRT_TABLE_CARRY_SAVE 1\n"
                              "`define SRT_TABLE_ONE_HOT 0\n`define SRT_TABLE_KEY_W 11\n`define SRT_TABLE_CODE_W 4\n";
    ASSERT_EQ(t.substr(t.size() - lines.size()), lines);
    const std::string table = t.substr(0, t.size() - lines.size());
    ASSERT_EQ(table.substr(table.size() - 9), "\tendcase\n");
    const int after = 2 + 2048 + 2; // after the model line, case, the arms and endcase
    EXPECT_EQ(design_lines(srt_model{}), "");
    // plagen's model in two's complement: a model line, and so the lines
    const std::string sig = design_lines(model(4, 2, 3, 4, 7, true, true));
    EXPECT_NE(sig.find("`define SRT_TABLE_ONE_HOT 0\n`define SRT_TABLE_KEY_W 10\n`define SRT_TABLE_CODE_W 3\n"),
              std::string::npos) << sig;

    auto edit = [&](const std::string &from, const std::string &to) {
        std::string s = lines;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    static const std::string code = "`define SRT_TABLE_CODE_W 4\n";
    const struct { std::string tail; int line; const char *what; } cases[] = {
        { lines, 0, "" },
        { "", 0, "" }, // a table of before them
        { lines + "\n// the end\n", 0, "" },
        { edit("RADIX 8", "RADIX 4"), after,
          "`define SRT_TABLE_RADIX \"4\", but the model -r 8 -a 7 -d 3 -w 8 -f 3 gives 8" },
        { edit("ONE_HOT 0", "ONE_HOT 1"), after + 6,
          "`define SRT_TABLE_ONE_HOT \"1\", but the model -r 8 -a 7 -d 3 -w 8 -f 3 gives 0" },
        { edit("KEY_W 11", "KEY_W 011"), after + 7,
          "`define SRT_TABLE_KEY_W \"011\", but the model -r 8 -a 7 -d 3 -w 8 -f 3 gives 11" },
        { edit("A 7\n", "A\n7\n"), after + 1,
          "`define SRT_TABLE_A \"\", but the model -r 8 -a 7 -d 3 -w 8 -f 3 gives 7" },
        { edit("`define SRT_TABLE_A 7\n", ""), after + 1, "`define \"SRT_TABLE_DBITS\" where SRT_TABLE_A belongs" },
        { edit(code, ""), after + 7, "the design lines stop before SRT_TABLE_CODE_W" },
        { lines + "`define SRT_TABLE_EXTRA 1\n", after + 9, "`define \"SRT_TABLE_EXTRA\" where the design lines have ended" },
        { edit(code, "`define SRT_TABLE_CODE_W 4 // a comment\n"), 0, "" },
        { edit(code, "`define SRT_TABLE_CODE_W 4 5\n"), after + 8, "\"5\" after `define SRT_TABLE_CODE_W 4" },
        { edit("`define SRT_TABLE_RADIX", "` define SRT_TABLE_RADIX"), after, "expected `define after 'endcase'" },
        { edit("`define SRT_TABLE_RADIX", "`undef SRT_TABLE_RADIX"), after, "expected `define after 'endcase'" },
        { edit("`define SRT_TABLE_RADIX 8", "`define\nSRT_TABLE_RADIX 8"), after, "`define without a name" },
        { lines + "endmodule\n", after + 9, "\"endmodule\" after 'endcase'" },
        { "`\n", after, "expected `define after 'endcase'" },
    };
    for (const auto &c : cases) {
        srt_table back;
        read_error e{};
        bool ok = read_table(table + c.tail, m, &back, &e);
        EXPECT_EQ(ok, !*c.what) << c.tail;
        EXPECT_EQ(ok ? "" : e.what, c.what) << c.tail;
        EXPECT_EQ(ok ? 0 : e.line, c.line) << c.tail;
    }
}

// Equal thresholds leave a digit that no estimate selects, and are legal in
// both the reader and table_from_thresholds; rising ones are an error.
TEST(ConstantsForm, EqualThresholdsSkipADigit)
{
    srt_model m = model(2, 1, 0, 0, 2, false);
    srt_table t;
    ASSERT_NO_FATAL_FAILURE(read_ok("0 0\n", m, &t));
    EXPECT_EQ(t.digit, table_from_thresholds(m, { 0, 0 }).digit);
    // estimates -2 -1 0 1 by key: 0 1 -2 -1
    EXPECT_EQ(t.digit, std::vector<int>({ 1, 1, -1, -1 }));
    for (int key = 0; key < key_count(m); key++)
        EXPECT_TRUE(digit_admissible(m, key, t.digit[key], nullptr)) << key;
    // the margins skip the digit too: both thresholds 0 exactly
    std::vector<row_margins> rm = table_margins(m);
    EXPECT_GT(rm[0].span_lo[1], rm[0].span_hi[1]); // 0 is admissible nowhere
    EXPECT_EQ(rm[0].th_lo, std::vector<int>({ 0, 0 }));
    EXPECT_EQ(rm[0].th_hi, std::vector<int>({ 0, 0 }));
    for (int v : { -1, 1 }) {
        for (int i = 0; i < 2; i++) {
            std::vector<int> th = { 0, 0 };
            th[i] = v;
            if (th[1] > th[0])
                continue;
            srt_table moved = table_from_thresholds(m, th);
            bool ok = true;
            for (int key = 0; key < key_count(m); key++)
                ok = ok && digit_admissible(m, key, moved.digit[key], nullptr);
            EXPECT_FALSE(ok) << th[0] << " " << th[1];
        }
    }

    srt_model r4;
    std::vector<int> th = { 12, 4, 4, -13 };
    for (int row = 1; row < 8; row++)
        th.insert(th.end(), { 12, 4, -4, -13 });
    srt_table u = table_from_thresholds(r4, th);
    EXPECT_EQ(u.digit[make_key(r4, 0, 4)], 1);
    EXPECT_EQ(u.digit[make_key(r4, 0, 3)], -1); // 0 is never selected in row 0
    EXPECT_EQ(u.digit[make_key(r4, 0, -13)], -1);
    srt_table v;
    ASSERT_NO_FATAL_FAILURE(read_ok(constants_form(r4, th), r4, &v));
    EXPECT_EQ(v.digit, u.digit);
    // all four equal: only +2 and -2
    ASSERT_NO_FATAL_FAILURE(read_ok("0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n", r4, &v));
    EXPECT_EQ(v.digit[make_key(r4, 3, 0)], 2);
    EXPECT_EQ(v.digit[make_key(r4, 3, -1)], -2);

    read_error e{};
    EXPECT_FALSE(read_table("0 1\n", m, &t, &e));
    EXPECT_EQ(e.line, 1);
    EXPECT_EQ(e.what, "the thresholds rise: m_0 = 1 is above m_1 = 0");
}

// Whatever the input holds, a message shows it quoted, escaped and cut.
TEST(Readers, MessagesQuoteAndCutWhatTheyShow)
{
    srt_model m;
    std::string big(10 << 20, 'x');
    const struct { std::string text; int line; std::string what; } cases[] = {
        { "\n" + big + ": q = 4'b0000;\n", 2,
          "expected a key, found \"" + std::string(64, 'x') + "\"..." },
        { "\n\n10'b000_0000000: q \x1b[31m= 4'b0000;\n", 3, "unexpected \"\\x1b\"" },
        { "12 4 -4 \x1b[2J\n", 1, "\"\\x1b[2J\" is not a whole number" },
        { "12 4 -4 -" + big + "\n", 1, "\"-" + std::string(63, 'x') + "\"... is not a whole number" },
        { "12 4 -4 -" + std::string(50, '9') + "\n", 1,
          "threshold -999999999999999999999999999999999999999... lies outside the 7-bit estimate's range -64..64" },
        { "case(\xff)\n", 1, "unexpected \"\\xff\"" },
    };
    for (const auto &c : cases) {
        srt_table t;
        read_error e{};
        EXPECT_FALSE(read_table(c.text, m, &t, &e));
        EXPECT_EQ(e.line, c.line) << c.what;
        EXPECT_EQ(e.what, c.what);
    }
}
