// duotrace: trace radix-2 SRT division in double precision.
#include "trace.h"

#include <cstdio>

// Chooses digit 1, 0 or -1 by comparing the doubled remainder with 0.5 and -0.5 and prints that
// value first; the divisor has no part in it.
int qst(double D, double prem)
{
    (void)D;
    printf("rw --> %lg\n", prem);
    if (prem >= 0.5)
        return 1;
    if (prem >= -0.5)
        return 0;
    return -1;
}

static int radix2_digit(double P, double D)
{
    return qst(D, 2 * P);
}

const tracer duotrace_tracer = { "duotrace", 2, radix2_digit, true, false };

#ifndef TRACER_NO_MAIN
int main(int argc, char **argv)
{
    return trace_main(argc, argv, &duotrace_tracer);
}
#endif
