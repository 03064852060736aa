// The quotient-digit selection functions of the two tracers.
#include "trace.h"
#include "srt_table.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

// qslc without its trace lines, which would otherwise swallow the test's own
// failure messages on stdout.
static int quiet_qslc(double prem, double d)
{
    testing::internal::CaptureStdout();
    int q = qslc(prem, d);
    testing::internal::GetCapturedStdout();
    return q;
}

struct qslc_case {
    double prem, d;
    int q;
};

TEST(Qslc, ThresholdsAndRowBounds)
{
    static const qslc_case cases[] = {
        // a threshold itself takes the higher digit
        {  6,      8,  2 }, {  5.875,  8,  1 }, {  2,      8,  1 }, {  1.875,  8,  0 },
        { -2,      8,  0 }, { -2.125,  8, -1 }, { -6,      8, -1 }, { -6.125,  8, -2 },
        {  7,    9.5,  2 }, {  6.875, 9.5, 1 }, { -7,    9.5, -1 }, { -7.125, 9.5, -2 },
        { 12, 15.9375, 2 }, {  4, 15.9375, 1 }, { -4, 15.9375, 0 }, { -12, 15.9375, -1 },
        { -12.125, 15.9375, -2 },
        // row edges: 9 is row 2, 12 row 5
        {  7,      9,  2 }, {  7, 8.9375,  2 }, {  6.875, 9,  1 }, {  6.875, 8.9375, 2 },
        {  2,     12,  0 }, {  2, 11.9375, 1 },
        // outside [8, 16): the nearest row; NaN: 0
        {  6,      4,  2 }, { -6.125,  0, -2 }, {  12,   16,  2 }, {  11.875, 1e9, 1 },
        {  20,   NAN,  0 }, { NAN,     8, -2 },
    };
    for (const qslc_case &c : cases)
        EXPECT_EQ(quiet_qslc(c.prem, c.d), c.q) << "prem " << c.prem << " d " << c.d;
}

TEST(Qslc, WritesBothEstimatesFirst)
{
    testing::internal::CaptureStdout();
    int q = qslc(-0.125, 14);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "d  --> 14\nrw --> -0.125\n");
    EXPECT_EQ(q, 0);
}

// Every prem on the 1/8 grid and every row: the true 4W lies in
// [prem/8, prem/8 + 1/64) and D in [row/16, (row+1)/16).
TEST(Qslc, EveryReachableCellSelectsAnAdmissibleDigit)
{
    srt_model m; // 4W on a grid of 1/64, truncated once; 9 bits hold |4W| < 4
    m.carry_save = false;
    m.fbits = 6;
    m.wbits = 9;
    ASSERT_EQ(model_error(m), "");
    int cells = 0;
    for (int row = 8; row < 16; row++) {
        for (int p = -200; p <= 200; p++) {
            int q = quiet_qslc(p / 8.0, row);
            EXPECT_EQ(quiet_qslc(p / 8.0, row + 0.9375), q);
            int key = make_key(m, row - 8, p);
            cells += key_reachable(m, key);
            EXPECT_TRUE(digit_admissible(m, key, q, nullptr)) << "d " << row << " prem " << p / 8.0 << " q " << q;
        }
    }
    EXPECT_GT(cells, 2000); // the grid does reach the whole table
}

struct qst_case {
    double prem;
    int q;
    const char *line;
};

TEST(Qst, DigitsAndTraceLine)
{
    static const qst_case cases[] = {
        {  0.5,     1, "rw --> 0.5\n" },
        {  0.25,    0, "rw --> 0.25\n" },
        {  0,       0, "rw --> 0\n" },
        { -0.5,     0, "rw --> -0.5\n" },
        { -0.75,   -1, "rw --> -0.75\n" },
        { -1,      -1, "rw --> -1\n" },
        {  0.00001, 0, "rw --> 1e-05\n" },
        {  NAN,    -1, "rw --> nan\n" },
    };
    for (const qst_case &c : cases) {
        for (double D : { 0.75, 0.5 }) { // the divisor plays no part
            testing::internal::CaptureStdout();
            int q = qst(D, c.prem);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
            EXPECT_EQ(q, c.q) << c.prem;
        }
    }
}
