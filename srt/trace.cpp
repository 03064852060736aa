// Trace driver: reads the operands, runs the SRT steps, corrects and summarises.
#include "trace.h"
#include "disp.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Every binary string of the trace: 3 integer bits (-4 up to below 4).
static void bin(double x, int prec)
{
    disp_bin(x, 3, prec, stdout);
}

// A write to stdout failed: say why and exit 1, never report success.
static void write_failed(const char *name)
{
    int err = errno;
    if (err)
        fprintf(stderr, "%s: write error: %s\n", name, strerror(err));
    else
        fprintf(stderr, "%s: write error\n", name);
    exit(1);
}

static void check_stdout(const char *name)
{
    if (fflush(stdout) != 0 || ferror(stdout))
        write_failed(name);
}

// As "%lg" reads: leading blanks skipped, longest number taken, rest ignored.
static bool read_double(const char *s, double *v)
{
    char *end;
    *v = strtod(s, &end);
    return end != s;
}

// As "%d" reads, except that a number beyond int saturates instead of
// wrapping (scanf leaves that undefined).
static bool read_int(const char *s, int *v)
{
    char *end;
    long n = strtol(s, &end, 10);
    if (end == s)
        return false;
    *v = n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : (int)n;
    return true;
}

int trace_main(int argc, char **argv, const tracer *t)
{
    int radix = t->radix;
    double N, D;
    int num_iter, prec;

    if (argc < 5 || !read_double(argv[1], &N) || !read_double(argv[2], &D) ||
        !read_int(argv[3], &num_iter) || !read_int(argv[4], &prec)) {
        fprintf(stderr, "Usage: %s numerator denominator num_iterations prec\n",
                argc > 0 ? argv[0] : t->name);
        return 1;
    }

    N = rne(N, prec);
    D = rne(D, prec);
    fputs("N = ", stdout);
    bin(N, prec);
    fputs("\nD = ", stdout);
    bin(D, prec);
    putchar('\n');

    double factor = pow(2.0, -log2(radix));
    double Q = 0;
    double P = factor * N;
    printf("N = %lg, D = %lg, N/D = %lg, num_iter = %d \n\n", N, D, N / D, num_iter);

    double scale = 1;
    for (int i = 0; i < num_iter; i++) {
        scale = factor * scale;
        int q = t->digit(P, D);
        printf("%d*W[n] = ", radix);
        bin(radix * P, prec);
        fputs("\nq*D = ", stdout);
        bin(q * D, prec);
        P = radix * P - D * q;
        fputs("\nW[n+1] = ", stdout);
        bin(P, prec);
        Q = q * scale + Q;
        printf("\ni = %d, q = %d, Q = %1.18lf, W = %1.18lf\n", i, q, Q, P);
        printf("i = %d, q = %d, Q = ", i, q);
        bin(Q, prec);
        fputs(", W = ", stdout);
        bin(P, prec);
        fputs("\n\n", stdout);
        // A long trace into a full disk stops at the first failed step.
        if (ferror(stdout))
            write_failed(t->name);
    }

    if (P < 0) {
        Q = Q - (t->correct_by_last_weight ? scale : pow(2.0, -(double)prec));
        P = D + P;
        fputs("\nCorrecting Negative Remainder\n", stdout);
        printf("Q = %1.18lf, W = %1.18lf\n", Q, P);
        fputs("Q = ", stdout);
        bin(Q, prec);
        fputs(", W = ", stdout);
        bin(P, prec);
        putchar('\n');
    }

    double RQ = t->round_reference ? flr(N / D, prec) : N / D;
    double RD = radix * Q;
    printf("true = %1.18lf, computed = %1.18lf, \n", RQ, RD);
    fputs("true = ", stdout);
    bin(RQ, prec);
    fputs(", computed = ", stdout);
    bin(RD, prec);
    fputs("\n\n", stdout);
    printf("REM = %1.18lf \n", P);
    fputs("REM = ", stdout);
    bin(P, prec);
    fputs("\n\n", stdout);

    check_stdout(t->name);
    return 0;
}
