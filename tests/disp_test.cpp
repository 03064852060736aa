// Binary rounding and fixed-point binary strings.
#include "disp.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

static std::string bin(double x, int left, int right)
{
    char buf[256] = {};
    FILE *f = fmemopen(buf, sizeof buf - 1, "w");
    disp_bin(x, left, right, f);
    fclose(f);
    return buf;
}

struct rounding_case {
    double x, p, rne, flr, ceiling, rnd_zero;
};

TEST(Rounding, AllFourDirections)
{
    static const rounding_case cases[] = {
        //    x       p    rne     flr     ceiling  rnd_zero
        {  0.375,    2,   0.5,    0.25,   0.5,     0.25  }, // ties to even
        {  0.625,    2,   0.5,    0.5,    0.75,    0.5   },
        {  0.875,    2,   1,      0.75,   1,       0.75  },
        {  2.5,      0,   2,      2,      3,       2     },
        {  3.5,      0,   4,      3,      4,       3     },
        { -0.3,      2,  -0.25,  -0.5,   -0.25,   -0.25  },
        {  0.3,      2,   0.25,   0.25,   0.5,     0.25  },
        {  6,       -2,   8,      4,      8,       4     }, // multiples of 4
        {  5,       -2,   4,      4,      8,       4     },
        { -6,       -2,  -8,     -8,     -4,      -4     },
        {  0x1.8p-3, 4,   0x1.8p-3, 0x1.8p-3, 0x1.8p-3, 0x1.8p-3 }, // already a multiple
        {  0,        5,   0,      0,      0,       0     },
    };
    for (const rounding_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " at " << c.p);
        EXPECT_EQ(rne(c.x, c.p), c.rne);
        EXPECT_EQ(flr(c.x, c.p), c.flr);
        EXPECT_EQ(ceiling(c.x, c.p), c.ceiling);
        EXPECT_EQ(rnd_zero(c.x, c.p), c.rnd_zero);
    }
}

TEST(Rounding, NonFiniteResults)
{
    EXPECT_TRUE(std::isnan(rne(NAN, 4)));
    EXPECT_EQ(flr(0x1p1000, 100), INFINITY); // x * 2^p overflows
    EXPECT_EQ(ceiling(-0x1p1000, 100), -INFINITY);
    EXPECT_TRUE(std::isnan(rne(1, -(double)INT_MAX))); // 2^p underflows: 0/0
}

struct bin_case {
    double x;
    int left, right;
    const char *text;
};

TEST(DispBin, FixedPointStrings)
{
    static const bin_case cases[] = {
        {  0.75,      3, 4, "000.1100" },
        {  2.5,       3, 4, "010.1000" },
        { -1,         3, 4, "111.0000" },
        { -2,         3, 4, "110.0000" },
        // below one unit in the last place: zeros and no point
        {  0,         3, 4, "0000000" },
        { -0.0,       3, 4, "0000000" },
        {  0.03,      3, 4, "0000000" },
        { -0.03,      3, 4, "0000000" },
        {  0.0625,    3, 4, "000.0001" },
        { -0.0625,    3, 4, "111.1111" },
        // truncation toward minus infinity
        {  0.3,       3, 2, "000.01" },
        { -0.3,       3, 2, "111.10" },
        // wrapping and saturation outside [-4, 4)
        {  4,         3, 2, "100.00" },
        {  5.5,       3, 2, "101.10" },
        {  7.75,      3, 2, "111.11" },
        {  8,         3, 2, "111.11" },
        {  100,       3, 2, "111.11" },
        { -5,         3, 2, "011.00" },
        { -8,         3, 2, "000.00" },
        { -100,       3, 2, "000.00" },
        // no fraction digits, and no integer digits
        {  1.5,       3, 0, "001." },
        { -1.5,       3, 0, "110." },
        {  0.5,       3, 0, "000" },
        {  0.5,       0, 3, "100" },
        {  NAN,       3, 2, "111.11" },
        {  INFINITY,  3, 2, "111.11" },
        { -INFINITY,  3, 2, "000.00" },
        // 8 - 2^-55 rounds to 8 in the offset
        { -0x1p-55,   3, 60, "111.111111111111111111111111111111111111111111111111111111111111" },
        // digit counts that write nothing, at the ends of int
        {  1,         3, -3, "" },
        {  1,         INT_MIN, INT_MIN, "" },
        { -1,         INT_MAX, INT_MIN, "" },
        { -1,         INT_MIN, 0, "" },
    };
    for (const bin_case &c : cases)
        EXPECT_EQ(bin(c.x, c.left, c.right), c.text) << c.x << " L=" << c.left << " R=" << c.right;
}
