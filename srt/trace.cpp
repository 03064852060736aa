// Trace driver: reads the operands, runs the SRT steps, corrects and summarises.
#include "trace.h"
#include "disp.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// While the driver runs, text is held until GATHER bytes are pending and
// then written with one call: a long trace is mostly these writes, and the
// selection functions' lines join the same stream in order.
enum { GATHER = 1 << 16 };
static char out_buf[GATHER + OUT_ROOM];
static char *out_end = out_buf;
static bool gathering;

char *out_next()
{
    return out_end;
}

void out_commit(char *end)
{
    out_end = end;
    if (!gathering || end - out_buf >= GATHER)
        out_flush();
}

void out_flush()
{
    fwrite(out_buf, 1, out_end - out_buf, stdout);
    out_end = out_buf;
}

// Every binary string of the trace: 3 integer bits (-4 up to below 4). One
// that put_bin leaves (over 61 fraction digits, or x beyond [-8, 8)) goes
// out through disp_bin, after the text before p.
static char *bin(char *p, double x, int prec)
{
    char *end = put_bin(p, x, 3, prec);
    if (end)
        return end;
    out_end = p;
    out_flush();
    disp_bin(x, 3, prec, stdout);
    return out_next();
}

// A binary string that two lines show, formed once; end is nullptr when
// only disp_bin can write it.
struct formed_bin {
    double x;
    char *end;
    char text[BIN_ROOM];
};

// put_bin's strings have at most 65 characters: copied in whole words.
enum { FORMED_COPY = 72 };

static void form_bin(formed_bin *b, double x, int prec)
{
    b->x = x;
    b->end = put_bin(b->text, x, 3, prec);
}

static char *put_formed(char *p, const formed_bin *b, int prec)
{
    if (!b->end)
        return bin(p, b->x, prec);
    memcpy(p, b->text, FORMED_COPY);
    return p + (b->end - b->text);
}

// The start of a line that repeats, kept with its length so that it is
// copied whole: "4*W[n] = ", and "i = <i>, q = <q>, Q = " or "Q = " that
// starts both Q, W lines.
struct line_start {
    char text[48];
    int len;
};

static char *put_start(char *p, const line_start *start)
{
    memcpy(p, start->text, sizeof start->text);
    return p + start->len;
}

// "<start><Q>, W = <W>" in decimal with its line end, then in binary.
static char *put_qw(char *p, const line_start *start, double Q, const formed_bin *W, int prec)
{
    p = put_fixed18(put_start(p, start), Q);
    p = put_str(p, ", W = ");
    p = put_fixed18(p, W->x);
    p = put_start(put_str(p, "\n"), start);
    p = put_str(bin(p, Q, prec), ", W = ");
    return put_formed(p, W, prec);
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

// Leading blanks skipped, the longest number taken, the rest ignored.
static bool read_double(const char *s, double *v)
{
    return sscanf(s, "%lg", v) == 1;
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
    gathering = true;
    N = rne(N, prec);
    D = rne(D, prec);
    char *p = bin(put_str(out_next(), "N = "), N, prec);
    p = bin(put_str(p, "\nD = "), D, prec);

    double factor = pow(2.0, -log2(radix));
    double Q = 0;
    double P = factor * N;
    p = put_g(put_str(p, "\nN = "), N);
    p = put_g(put_str(p, ", D = "), D);
    p = put_g(put_str(p, ", N/D = "), N / D);
    p = put_int(put_str(p, ", num_iter = "), num_iter);
    out_commit(put_str(p, " \n\n"));

    line_start shifted; // "4*W[n] = "
    shifted.len = (int)(put_str(put_int(shifted.text, radix), "*W[n] = ") - shifted.text);
    line_start step;
    double scale = 1;
    for (int i = 0; i < num_iter; i++) {
        scale = factor * scale;
        int q = t->digit(P, D);
        p = bin(put_start(out_next(), &shifted), radix * P, prec);
        p = bin(put_str(p, "\nq*D = "), q * D, prec);
        P = radix * P - D * q;
        formed_bin W;
        form_bin(&W, P, prec);
        p = put_formed(put_str(p, "\nW[n+1] = "), &W, prec);
        Q = q * scale + Q;
        char *l = put_int(put_str(step.text, "i = "), i);
        step.len = (int)(put_str(put_int(put_str(l, ", q = "), q), ", Q = ") - step.text);
        p = put_qw(put_str(p, "\n"), &step, Q, &W, prec);
        out_commit(put_str(p, "\n\n"));
        // A long trace into a full disk stops at the first failed write.
        if (ferror(stdout))
            write_failed(t->name);
    }

    p = out_next();
    if (P < 0) {
        Q = Q - (t->correct_by_last_weight ? scale : pow(2.0, -(double)prec));
        P = D + P;
        p = put_str(p, "\nCorrecting Negative Remainder\n");
        line_start plain = { "Q = ", 4 };
        formed_bin W;
        form_bin(&W, P, prec);
        p = put_str(put_qw(p, &plain, Q, &W, prec), "\n");
    }

    double RQ = t->round_reference ? flr(N / D, prec) : N / D;
    double RD = radix * Q;
    p = put_fixed18(put_str(p, "true = "), RQ);
    p = put_fixed18(put_str(p, ", computed = "), RD);
    p = bin(put_str(p, ", \ntrue = "), RQ, prec);
    p = bin(put_str(p, ", computed = "), RD, prec);
    p = put_fixed18(put_str(p, "\n\nREM = "), P);
    p = bin(put_str(p, " \nREM = "), P, prec);
    out_commit(put_str(p, "\n\n"));
    gathering = false;
    out_flush();
    if (fflush(stdout) != 0 || ferror(stdout))
        write_failed(t->name);
    return 0;
}
