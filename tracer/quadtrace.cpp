// quadtrace: trace radix-4 SRT division in double precision.
#include "trace.h"
#include "disp.h"

#include <cmath>
#include <cstdio>

// One row per unit interval of d = 16*D, d from 8 (row 0) up to 16 (row 7);
// prem >= column k selects the digit 2 - k, below the last column -2.
static const double qslc_bounds[8][4] = {
    /*  d        +2    +1    0    -1 */
    /*  8- 9 */ {  6,   2,   -2,   -6 },
    /*  9-10 */ {  7,   2,   -2,   -7 },
    /* 10-11 */ {  8,   2,   -2,   -8 },
    /* 11-12 */ {  8,   2,   -2,   -8 },
    /* 12-13 */ { 10,   4,   -4,  -10 },
    /* 13-14 */ { 10,   4,   -4,  -10 },
    /* 14-15 */ { 10,   4,   -4,  -10 },
    /* 15-16 */ { 12,   4,   -4,  -12 },
};

// A d below 8 takes the first row and one of 16 or more the last, so that a
// divisor just outside [1/2, 1) still converges; a NaN d selects 0.
int qslc(double prem, double d)
{
    char *p = put_g(put_str(out_next(), "d  --> "), d);
    p = put_g(put_str(p, "\nrw --> "), prem);
    *p++ = '\n';
    out_commit(p);
    if (std::isnan(d))
        return 0;
    int row = 0;
    while (row < 7 && d >= 9 + row)
        row++;
    // The first bound that prem reaches gives the digit; the bounds fall
    // along a row, so the digit is 2 less the bounds it does not reach
    // (all four for a NaN). Counting them needs no branch on the data.
    int q = 2;
    for (int k = 0; k < 4; k++)
        q -= !(prem >= qslc_bounds[row][k]);
    return q;
}

// The estimates: 8*4W rounded down to eighths, and the divisor untruncated.
static int radix4_digit(double P, double D)
{
    return qslc(flr(8 * (4 * P), 3), 16 * D);
}

const tracer quadtrace_tracer = { "quadtrace", 4, radix4_digit,
                                  remainder_correction::by_unit_in_prec, reference_quotient::rounded };

#ifndef TRACER_NO_MAIN
int main(int argc, char **argv)
{
    return trace_main(argc, argv, &quadtrace_tracer);
}
#endif
