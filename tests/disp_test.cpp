// Binary rounding and fixed-point binary strings.
#include "disp.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

// Checks the binary rounding functions, the fixed-point binary writer and the decimal writers in
// two ways: against tables of expected results, and against slow plain forms built on pow or
// snprintf. Small helpers turn what is written to a stream or buffer into a std::string, so a test
// compares whole texts and NaN needs no special case there. The comparisons run over shared edge
// values plus random ones from fixed seeds, so a failure comes back on the next run. The test of
// repeated values also depends on the order of its calls.
static std::string bin(double x, int left, int right)
{
    // The array starts as zeros and the stream gets one byte less than its size, so the last byte
    // stays NUL and the return can read buf as a C string.
    char buf[256] = {};
    FILE *f = fmemopen(buf, sizeof buf - 1, "w");
    disp_bin(x, left, right, f);
    // Closing flushes the stream; before this the digits may not have reached buf.
    fclose(f);
    return buf;
}

struct rounding_case {
    double x, p, rne, flr;
};

TEST(Rounding, NearestEvenAndDown)
{
    static const rounding_case cases[] = {
        //    x       p    rne     flr
        {  0.375,    2,   0.5,    0.25  }, // ties to even
        {  0.625,    2,   0.5,    0.5   },
        {  0.875,    2,   1,      0.75  },
        {  2.5,      0,   2,      2     },
        {  3.5,      0,   4,      3     },
        { -0.3,      2,  -0.25,  -0.5   },
        {  0.3,      2,   0.25,   0.25  },
        {  6,       -2,   8,      4     }, // multiples of 4
        {  5,       -2,   4,      4     },
        { -6,       -2,  -8,     -8     },
        {  0x1.8p-3, 4,   0x1.8p-3, 0x1.8p-3 }, // already a multiple
        {  0,        5,   0,      0     },
    };
    for (const rounding_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " at " << c.p);
        EXPECT_EQ(rne(c.x, c.p), c.rne);
        EXPECT_EQ(flr(c.x, c.p), c.flr);
    }
}

TEST(Rounding, NonFiniteResults)
{
    EXPECT_TRUE(std::isnan(rne(NAN, 4)));
    EXPECT_EQ(flr(0x1p1000, 100), INFINITY); // x * 2^p overflows
    EXPECT_EQ(flr(-0x1p1000, 100), -INFINITY);
    EXPECT_TRUE(std::isnan(rne(1, -(double)INT_MAX))); // 2^p underflows: 0/0
}

struct bin_case {
    double x;
    int left, right;
    const char *text;
};

TEST(DispBin, FixedPointStrings)
{
    // A negative x is written as 2^left + x: -0.3 with left 3 becomes 7.7, whose digits to two
    // places are 111.10. For 100 each weight can be subtracted, giving all ones; for -100 the sum
    // is still negative, giving all zeros.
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

// disp_bin, put_g and put_fixed18 take shortcuts for the common cases; each
// must give exactly what the plain form gives, for every value.

TEST(Pow2, SameAsPowForEveryExponentItCanMeet)
{
    // The range runs past both ends of double: 2^-1075 and below round to 0, and 2^1024 and above
    // are infinite.
    for (int e = -1200; e <= 1200; e++)
        EXPECT_EQ(pow2(e), pow(2.0, e)) << e;
    static const double odd[] = {
        INT_MIN, INT_MAX, -1e10, 1e10, -INFINITY, INFINITY, 0.5, -0.5, 1023.5, -1074.5, 1e-300,
    };
    for (double e : odd)
        EXPECT_EQ(pow2(e), pow(2.0, e)) << e;
    EXPECT_TRUE(std::isnan(pow2(NAN)));
}

// The digit rule of disp_bin, one pow and one character at a time.
static std::string plain_bin(double x, long long L, long long R)
{
    std::string s;
    // Zeros without a point stand for a value under one last-place unit. The count is clamped
    // because L + R may be negative.
    if (pow(2.0, -(double)R) > fabs(x))
        return std::string(L + R > 0 ? L + R : 0, '0');
    // Two's complement by offset. Where 2^L itself overflows, as for L = 1030, x becomes infinite,
    // the first subtraction makes it NaN, and the digits are all ones.
    if (x < 0)
        x = pow(2.0, (double)L) + x;
    // Digit i weighs 2^-i, so L = 3 starts at i = -2 with weight 4. The point follows i = 0, the
    // units digit; with L = 0 or R < 0 the loop does not reach it and there is no point.
    for (long long i = 1 - L; i <= R; i++) {
        double w = pow(2.0, -(double)i);
        s += x < w ? '0' : '1';
        // Not the plain opposite of the test above: NaN fails both, so it writes 1 and stays NaN.
        if (x >= w)
            x -= w;
        if (i == 0)
            s += '.';
    }
    return s;
}

static std::string stream_bin(double x, int L, int R)
{
    // The stream grows its own buffer, since 1030 + 1080 digits would not fit the fixed array in
    // bin.
    char *buf = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&buf, &size);
    disp_bin(x, L, R, f);
    fclose(f);
    // Taking size rather than stopping at a NUL makes a stray NUL show up as a difference. buf and
    // size are final only after fclose, and the buffer is the caller's to free.
    std::string s(buf, size);
    free(buf);
    return s;
}

static const double edge_values[] = {
    0, -0.0, 0x1p-1074, -0x1p-1074, 0x1p-1022, 0x1.fffffffffffffp-1, 1, -1, 0.3, -0.3, 0.75,
    3.999999999999999, -4, -3.999999999999999, 4, 7.75, 8, -8, -8.5, 100, -100, 1e300, -1e300,
    0x1p63, 0x1p64, -0x1p63, 0x1.fffffffffffffp63, 1e-5, -1e-5, 0x1p-60, -0x1p-55, -0x1p-61,
    INFINITY, -INFINITY, NAN, -NAN,
};

TEST(DispBin, SameAsTheDigitRule)
{
    static const int lefts[] = { 0, 1, 3, 7, 11, 32, 63, 64, 65, 1030 };
    // At 1080, 2^-R underflows to 0, so even x = 0 passes the small-value test and gets 1 for each
    // digit past 1074, where the weight is 0.
    static const int rights[] = { -70, -3, 0, 1, 4, 16, 52, 53, 60, 61, 64, 65, 1074, 1080 };
    std::mt19937_64 rng(1);
    std::vector<double> values(std::begin(edge_values), std::end(edge_values));
    for (int k = 0; k < 40; k++)
        values.push_back(std::ldexp((double)(int64_t)rng() / 0x1p63, (int)(rng() % 8) - 4));
    for (int L : lefts)
        for (int R : rights)
            for (double x : values)
                ASSERT_EQ(stream_bin(x, L, R), plain_bin(x, L, R)) << x << " L=" << L << " R=" << R;
}

static std::string printf_form(const char *format, double x)
{
    // DEC_MAX has to hold the longest %1.18lf text, or snprintf cuts it: the most negative double
    // takes a sign, 309 digits, a point and 18 more digits, 329 characters before the NUL.
    char buf[DEC_MAX];
    snprintf(buf, sizeof buf, format, x);
    return buf;
}

static std::string fixed18(double x)
{
    char buf[DEC_MAX];
    // The writer returns the length, and it runs before the string constructor copies buf, so no
    // terminating NUL is relied on.
    return std::string(buf, put_fixed18(buf, x));
}

static std::string g(double x)
{
    char buf[DEC_MAX];
    return std::string(buf, put_g(buf, x));
}

// Ties: x * 10^18 is a half for odd multiples of 2^-19, x * 10^k at 6
// significant digits for the listed %lg cases.
static const double decimal_edges[] = {
    0x1p-19, 0x3p-19, 0x5p-19, 0x7p-20, -0x1p-19, 0x12345p-19, 0x1.8p-60, 5e-19, 1.5e-18,
    3 + 0x1p-19, -(7 + 0x5p-19), 15 + 0x7ffffp-19, 0x1p-11, 0x1.fffffffffffffp-12, 0x1.fffffffffffffp-1,
    0x1.fffffffffffffp3, 15.999999999999998, 16, -16, 1 - 0x1p-53, 0.1, 1.0 / 3,
    1234.875, 100000.5, 999999.5, 999999.4999999999, 123456.5, 654321.5, 0.5, 0.0001,
    0.00009999995, 0.000123455, 1e-4 - 1e-20, 14.4, 0.857143, 99999.95, 9.999995,
    0x1p-1074, 0x1p-1022, 0x0.fffffffffffffp-1022, 1e308, -1e308, 1.7976931348623157e308,
};

TEST(DecimalForms, SameAsPrintf)
{
    std::vector<double> values(std::begin(decimal_edges), std::end(decimal_edges));
    values.insert(values.end(), std::begin(edge_values), std::end(edge_values));
    std::mt19937_64 rng(2);
    for (int k = 0; k < 100000; k++) {
        uint64_t bits = rng();
        double any;
        // Copying raw bits reaches subnormals, infinities and NaNs, which scaling a random integer
        // would hardly produce.
        memcpy(&any, &bits, sizeof any);
        values.push_back(any);                                              // any exponent
        values.push_back((double)(int64_t)rng() / 0x1p59);                  // within +-16
        values.push_back(std::ldexp((double)(int64_t)(rng() >> 30), -(int)(rng() % 70))); // 1e-4 to 1e6
        // The cast to signed comes before the subtraction; unsigned arithmetic would wrap instead
        // of going down to -1000.
        values.push_back((double)((int64_t)(rng() % 16001) - 8000) / 8);    // the 1/8 grid
    }
    // Where the digit count of %lg changes: powers of ten and of two, and
    // their neighbours.
    for (int e = -6; e <= 7; e++) {
        // The value just below 10 still rounds to "10" at six digits. %lg also changes to exponent
        // form below 1e-4 and from 1e6 on, both inside this range.
        double ten = std::pow(10.0, e);
        values.insert(values.end(), { ten, std::nextafter(ten, 0.0), std::nextafter(ten, 1e9), -ten });
    }
    for (int e = -16; e <= 22; e++) {
        double two = std::ldexp(1.0, e);
        values.insert(values.end(), { two, std::nextafter(two, 0.0), -std::nextafter(two, 1e9) });
    }
    for (double x : values) {
        // Hexfloat shows the exact bits of a failing value; neighbours could look alike in
        // decimal.
        ASSERT_EQ(fixed18(x), printf_form("%1.18lf", x)) << std::hexfloat << x;
        ASSERT_EQ(g(x), printf_form("%lg", x)) << std::hexfloat << x;
    }
}

// %lg keeps the text of the last value it rounded: a repeat must give it
// back, and anything else, however close, must not.
TEST(DecimalForms, RepeatsAsPrintf)
{
    // The order is the test: each value meets the text left by the one before. 14.4 and -14.4
    // differ only in sign, and the last three step one bit across the rounding tie near 1.000005
    // and back.
    static const double sequence[] = {
        14.4, 14.4, -14.4, 14.4, 0x1.ccccccccccccdp3, 0x1.cccccccccccccp3, 14.4, 0.1, NAN, NAN,
        -NAN, 1e300, 1e300, 2.375, 14.4, 1234567, 1234567, 0.1,
        0x1.000053e2d6238p+0, 0x1.000053e2d6239p+0, 0x1.000053e2d6238p+0, // "1", "1.00001"
    };
    for (double x : sequence)
        EXPECT_EQ(g(x), printf_form("%lg", x)) << std::hexfloat << x;
}

TEST(DecimalForms, IntegersAsPrintf)
{
    // Both sides of each change in digit count, and INT_MIN, whose negation does not fit an int.
    static const int ints[] = {
        INT_MIN, INT_MIN + 1, -100000000, -99999999, -100, -99, -10, -9, -1, 0, 1, 9, 10, 99, 100,
        123456, 10000000, 99999999, 100000000, 100000001, 999999999, 1000000000, 2000000009, INT_MAX,
    };
    std::vector<int> values(std::begin(ints), std::end(ints));
    for (int n = -2000; n <= 1100000; n++) // every step count of a long trace
        values.push_back(n);
    std::mt19937_64 rng(3);
    for (int k = 0; k < 100000; k++)
        values.push_back((int)(uint32_t)rng());
    for (int n : values) {
        char buf[32], want[32];
        snprintf(want, sizeof want, "%d", n);
        ASSERT_EQ(std::string(buf, put_int(buf, n)), want);
    }
}
