// The table library: the estimate model, the exact check, the readers.
#include "run.h"
#include "margins.h"
#include "model.h"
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

static srt_table read_ok(const std::string &t, const srt_model &m)
{
    srt_table table;
    read_error e{};
    EXPECT_TRUE(read_table(t, m, &table, &e)) << e.line << ": " << e.what;
    return table;
}

// plagen's own output, unchanged: every key is read, and every reachable
// key is admissible. The count is the exact one of the model.
TEST(Check, PlagenTableIsAdmissible)
{
    srt_model m;
    srt_table t = read_ok(run({ plagen }).out, m);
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
    srt_table t = read_ok(quadtrace_constants, m);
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
    srt_table t = read_ok(run({ plagen }).out, m);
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
