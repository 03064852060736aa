// The whole trace driver, run in process over a grid of operands: every step
// keeps the partial remainder within the bound of its radix, and the final
// remainder lies in [0, D).
#include "trace.h"

#include <cmath>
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

// The W of a decimal step line ("..., W = %1.18lf"), told from the binary
// line by its 18 fraction digits; false for any other line.
static bool decimal_w(const std::string &line, double *w)
{
    size_t at = line.rfind("W = ");
    if (line.compare(0, 4, "i = ") != 0 || at == std::string::npos)
        return false;
    size_t point = line.find('.', at);
    if (point == std::string::npos || line.size() - point - 1 != 18)
        return false;
    *w = strtod(line.c_str() + at + 4, nullptr);
    return true;
}

// Divisors at every multiple of 2^-10 in [1/2, 1), numerators across (-1, 1).
// |W| <= (num/den)D is checked as den|W| <= num D, exact for these values.
static void check_grid(const tracer *t, int steps, int num, int den)
{
    static const double numerators[] = {
        -1 + 0x1p-10, -0.75, -0.5, -0x1p-10, 0, 0x1p-10, 0.3125, 0.5, 0.75, 1 - 0x1p-10,
    };
    for (int k = 512; k < 1024; k++) {
        double D = k * 0x1p-10;
        for (double N : numerators) {
            std::istringstream out(trace(t, N, D, steps, 12));
            std::string line;
            int seen = 0;
            double rem = -1;
            while (std::getline(out, line)) {
                double w;
                if (decimal_w(line, &w)) {
                    seen++;
                    ASSERT_LE(den * std::fabs(w), num * D) << "N " << N << " D " << D << ": " << line;
                }
                if (line.compare(0, 6, "REM = ") == 0 && line.back() == ' ')
                    rem = strtod(line.c_str() + 6, nullptr);
            }
            ASSERT_EQ(seen, steps);
            ASSERT_GE(rem, 0) << "N " << N << " D " << D;
            ASSERT_LT(rem, D) << "N " << N << " D " << D;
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
