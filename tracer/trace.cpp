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

static void form_bin(formed_bin *b, double x, int prec)
{
    b->x = x;
    b->end = put_bin(b->text, x, 3, prec);
}

// Copied whole, scribble included: p has room for BIN_ROOM as for put_bin.
static char *put_formed(char *p, const formed_bin *b, int prec)
{
    if (!b->end)
        return bin(p, b->x, prec);
    memcpy(p, b->text, sizeof b->text);
    return p + (b->end - b->text);
}

// The start of a line that repeats, kept with its length so that it is
// copied whole: "4*W[n] = ", and "i = <i>, q = <q>, Q = " or "Q = " that
// starts both Q, W lines. The longest has two ints among its labels.
enum { START_ROOM = sizeof "i = , q = , Q = " - 1 + 2 * INT_ROOM };
struct line_start {
    char text[START_ROOM];
    int len;
};

// Beside its numbers a step holds three line starts and 33 bytes of labels;
// the header and the closing lines hold under 64 bytes of text.
static_assert(3 * START_ROOM + 64 <= OUT_TEXT, "a step fits in OUT_ROOM");

static void set_start(line_start *start, const char *end)
{
    start->len = (int)(end - start->text);
}

static char *put_start(char *p, const line_start *start)
{
    memcpy(p, start->text, sizeof start->text);
    return p + start->len;
}

// "<start><Q>, W = <W>" in decimal with its line end, then in binary.
static char *put_qw(char *p, const line_start *start, double Q, const formed_bin *W, int prec)
{
    p = put_start(p, start);
    p = put_fixed18(p, Q);
    p = put_str(p, ", W = ");
    p = put_fixed18(p, W->x);
    p = put_str(p, "\n");
    p = put_start(p, start);
    p = bin(p, Q, prec);
    p = put_str(p, ", W = ");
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

// The division as it runs. After n steps N/radix = Q*D + P*radix^-n, and
// scale = radix^-n is the weight of the last digit.
struct division {
    const tracer *t;
    int prec;
    double N, D;   // rounded to prec fraction bits
    double factor; // 1/radix
    double P, Q, scale;
};

// The operands in binary, then the summary line and an empty line.
static void put_header(const division *v, int num_iter)
{
    char *p = out_next();
    p = put_str(p, "N = ");
    p = bin(p, v->N, v->prec);
    p = put_str(p, "\nD = ");
    p = bin(p, v->D, v->prec);
    p = put_str(p, "\nN = ");
    p = put_g(p, v->N);
    p = put_str(p, ", D = ");
    p = put_g(p, v->D);
    p = put_str(p, ", N/D = ");
    p = put_g(p, v->N / v->D);
    p = put_str(p, ", num_iter = ");
    p = put_int(p, num_iter);
    out_commit(put_str(p, " \n\n"));
}

// Step i: the selection function's lines, then the driver's five and an
// empty line.
static void put_step(division *v, const line_start *shifted, int i)
{
    int radix = v->t->radix, prec = v->prec;
    v->scale = v->factor * v->scale;
    int q = v->t->digit(v->P, v->D);
    char *p = out_next();
    p = put_start(p, shifted);
    p = bin(p, radix * v->P, prec);
    p = put_str(p, "\nq*D = ");
    p = bin(p, q * v->D, prec);
    v->P = radix * v->P - v->D * q;
    formed_bin W;
    form_bin(&W, v->P, prec);
    p = put_str(p, "\nW[n+1] = ");
    p = put_formed(p, &W, prec);
    p = put_str(p, "\n");
    v->Q = q * v->scale + v->Q;
    line_start step;
    char *s = put_str(step.text, "i = ");
    s = put_int(s, i);
    s = put_str(s, ", q = ");
    s = put_int(s, q);
    set_start(&step, put_str(s, ", Q = "));
    p = put_qw(p, &step, v->Q, &W, prec);
    out_commit(put_str(p, "\n\n"));
}

// A negative remainder corrected, then the reference and computed quotients
// and the remainder.
static void put_summary(division *v)
{
    const tracer *t = v->t;
    int prec = v->prec;
    char *p = out_next();
    if (v->P < 0) {
        bool by_weight = t->negative_remainder == remainder_correction::by_last_weight;
        v->Q = v->Q - (by_weight ? v->scale : pow(2.0, -(double)prec));
        v->P = v->D + v->P;
        p = put_str(p, "\nCorrecting Negative Remainder\n");
        line_start plain;
        set_start(&plain, put_str(plain.text, "Q = "));
        formed_bin W;
        form_bin(&W, v->P, prec);
        p = put_qw(p, &plain, v->Q, &W, prec);
        out_commit(put_str(p, "\n"));
        p = out_next();
    }

    double RQ = t->true_quotient == reference_quotient::rounded ? flr(v->N / v->D, prec) : v->N / v->D;
    double RD = t->radix * v->Q;
    p = put_str(p, "true = ");
    p = put_fixed18(p, RQ);
    p = put_str(p, ", computed = ");
    p = put_fixed18(p, RD);
    p = put_str(p, ", \ntrue = ");
    p = bin(p, RQ, prec);
    p = put_str(p, ", computed = ");
    p = bin(p, RD, prec);
    p = put_str(p, "\n\nREM = ");
    p = put_fixed18(p, v->P);
    p = put_str(p, " \nREM = ");
    p = bin(p, v->P, prec);
    out_commit(put_str(p, "\n\n"));
}

int trace_main(int argc, char **argv, const tracer *t)
{
    double N, D;
    int num_iter, prec;
    if (argc < 5 || !read_double(argv[1], &N) || !read_double(argv[2], &D) ||
        !read_int(argv[3], &num_iter) || !read_int(argv[4], &prec)) {
        fprintf(stderr, "Usage: %s numerator denominator num_iterations prec\n",
                argc > 0 ? argv[0] : t->name);
        return 1;
    }
    // A count below zero has no meaning: fraction bits below zero round
    // every operand to 0 or to a multiple of 2, and no trace runs -1 steps.
    if (num_iter < 0 || prec < 0) {
        fprintf(stderr, "%s: %s must be 0 or more\n", t->name, num_iter < 0 ? "num_iterations" : "prec");
        return 2;
    }
    gathering = true;
    // Filled from locals: the reads above take their addresses, which would
    // keep the whole state in memory across every call of the steps.
    division v;
    v.t = t;
    v.prec = prec;
    v.N = rne(N, prec);
    v.D = rne(D, prec);
    v.factor = pow(2.0, -log2(t->radix));
    v.Q = 0;
    v.P = v.factor * v.N;
    v.scale = 1;
    line_start shifted; // "4*W[n] = "
    char *s = put_int(shifted.text, t->radix);
    set_start(&shifted, put_str(s, "*W[n] = "));
    put_header(&v, num_iter);
    for (int i = 0; i < num_iter; i++) {
        put_step(&v, &shifted, i);
        // A long trace into a full disk stops at the first failed write.
        if (ferror(stdout))
            write_failed(t->name);
    }
    put_summary(&v);
    gathering = false;
    out_flush();
    if (fflush(stdout) != 0 || ferror(stdout))
        write_failed(t->name);
    return 0;
}
