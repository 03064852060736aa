// The whole trace driver, run in process over a grid of operands: every step
// keeps the partial remainder within the bound of its radix and satisfies
// N/radix = Q*D + W*radix^-n exactly, and the final remainder lies in [0, D).
#include "trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

static std::string trace(const tracer *t, double N, double D, int steps, int prec)
{
    char n[40], d[40], s[16], p[16], name[] = "trace";
    snprintf(n, sizeof n, "%a", N);
    snprintf(d, sizeof d, "%a", D);
    snprintf(s, sizeof s, "%d", steps);
    snprintf(p, sizeof p, "%d", prec);
    char *argv[] = { name, n, d, s, p, nullptr };
    testing::internal::CaptureStdout();
    int status = trace_main(5, argv, t);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    return out;
}

// Skips the literal text at s.
static bool take(const char *&s, const char *text)
{
    size_t n = strlen(text);
    if (strncmp(s, text, n) != 0)
        return false;
    s += n;
    return true;
}

static bool take_int(const char *&s, int *v)
{
    char *end;
    *v = (int)strtol(s, &end, 10);
    if (end == s)
        return false;
    s = end;
    return true;
}

// A "%1.18lf" number below 2^44 in magnitude, in units of 2^-18: its 18
// decimals must be those of a multiple of 2^-18 (so a multiple of 5^18 in
// units of 10^-18), which every value of the grid is. Integers throughout.
static bool take_fixed18(const char *&s, long long *units)
{
    const long long five18 = 3814697265625; // 5^18
    bool neg = take(s, "-");
    long long whole = 0, frac = 0;
    int digits = 0;
    for (; *s >= '0' && *s <= '9' && digits < 13; s++, digits++)
        whole = 10 * whole + (*s - '0');
    if (digits == 0 || !take(s, "."))
        return false;
    for (digits = 0; *s >= '0' && *s <= '9'; s++, digits++)
        frac = 10 * frac + (*s - '0');
    if (digits != 18 || frac % five18 != 0)
        return false;
    *units = (whole << 18) + frac / five18;
    if (neg)
        *units = -*units;
    return true;
}

// Divisors at every multiple of 2^-10 in [1/2, 1), numerators across (-1, 1),
// at 12 fraction bits, so that every value is exact. In units of 2^-18 for Q
// and W and 2^-10 for N and D, N/r = QD + W r^-n reads
// 2^18 N r^(n-1) = Q D r^n + 2^10 W, and |W| <= (num/den)D reads
// den |W| <= 2^8 num D.
static void check_grid(const tracer *t, int steps, int num, int den)
{
    static const int numerators[] = { -1023, -768, -512, -1, 0, 1, 320, 512, 768, 1023 };
    const long long r = t->radix;
    for (long long D = 512; D < 1024; D++) {
        for (long long N : numerators) {
            SCOPED_TRACE(testing::Message() << "N " << N << "/1024, D " << D << "/1024");
            std::istringstream out(trace(t, N * 0x1p-10, D * 0x1p-10, steps, 12));
            std::string line;
            int seen = 0;
            long long power = 1; // r^n after n steps
            long long Q = 0, W = 0;
            bool negative = false, corrected = false, closed = false;
            // Both sides of the identity at the Q and W just read.
            auto numerator = [&] { return N * (1 << 18) * (power / r); };
            auto divided = [&] { return Q * D * power + W * (1 << 10); };
            while (std::getline(out, line)) {
                const char *s = line.c_str();
                int i, q;
                if (take(s, "i = ") && take_int(s, &i) && take(s, ", q = ") && take_int(s, &q) &&
                    take(s, ", Q = ") && take_fixed18(s, &Q) && take(s, ", W = ") && take_fixed18(s, &W)) {
                    ASSERT_EQ(*s, '\0') << line;
                    ASSERT_EQ(i, seen) << line;
                    seen++;
                    power *= r;
                    ASSERT_EQ(numerator(), divided()) << line;
                    ASSERT_LE(den * std::llabs(W), num * D * (1 << 8)) << line;
                    negative = W < 0;
                }
                s = line.c_str();
                if (line == "Correcting Negative Remainder") {
                    ASSERT_TRUE(std::getline(out, line));
                    s = line.c_str();
                    ASSERT_TRUE(take(s, "Q = ") && take_fixed18(s, &Q) && take(s, ", W = ") &&
                                take_fixed18(s, &W) && *s == '\0') << line;
                    ASSERT_EQ(numerator(), divided()) << line;
                    corrected = true;
                }
                // The reference quotient of duotrace is not rounded: only
                // the computed one, rQ, is read.
                long long RD;
                const char *computed = strstr(s, ", computed = ");
                if (take(s, "true = ") && computed && take(computed, ", computed = ") &&
                    take_fixed18(computed, &RD)) {
                    EXPECT_EQ(RD, r * Q) << line;
                    closed = true;
                }
                long long rem;
                if (take(s, "REM = ") && take_fixed18(s, &rem)) {
                    EXPECT_EQ(rem, W) << line;
                    EXPECT_GE(rem, 0);
                    EXPECT_LT(rem, D * (1 << 8));
                }
            }
            ASSERT_EQ(seen, steps);
            EXPECT_EQ(corrected, negative);
            EXPECT_TRUE(closed);
        }
    }
}

TEST(TraceProperty, Radix4StaysWithinTwoThirdsOfTheDivisor)
{
    check_grid(&quadtrace_tracer, 6, 2, 3);
}

TEST(TraceProperty, Radix2StaysWithinTheDivisor)
{
    check_grid(&duotrace_tracer, 12, 1, 1);
}
