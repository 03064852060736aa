// duotrace: trace radix-2 SRT division in double precision.
#include "trace.h"
#include "disp.h"

#include <cstdio>

// The digit compares 2W with +-1/2 alone: any divisor in [1/2, 1) keeps
// the remainder within D, so D goes unused.
int qst(double D, double prem)
{
    (void)D;
    char *p = put_g(put_str(out_next(), "rw --> "), prem);
    *p++ = '\n';
    out_commit(p);
    // 1 from 1/2 up, 0 from -1/2 up, else -1 (a NaN too), counted without
    // a branch on the data.
    return (prem >= 0.5) + (prem >= -0.5) - 1;
}

static int radix2_digit(double P, double D)
{
    return qst(D, 2 * P);
}

const tracer duotrace_tracer = { "duotrace", 2, radix2_digit,
                                 remainder_correction::by_last_weight, reference_quotient::exact };

#ifndef TRACER_NO_MAIN
int main(int argc, char **argv)
{
    return trace_main(argc, argv, &duotrace_tracer);
}
#endif
