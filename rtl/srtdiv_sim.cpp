// srtdiv_sim: the Verilated design (srtdiv_sim.v, built with TRACE) against the bit-true model on one table.
//   srtdiv_sim [-r R] [-a A] [-d D] [-w W] [-f F] [-n] [-c] -t TABLE COUNT [OP:FILE...]
// Instance by instance (XLEN 8 and 64, K = 1 and 2): every pair of operands
// at XLEN 8, and COUNT pseudo-random pairs at 64, signed and unsigned, then
// every line of each vector file of div, divu, rem or remu, whose result
// must be the design's as well (so that a file run here is one a bench
// reading it on this design passes). Each
// division's TRACE lines must equal the model's trace, byte for byte; its
// results the model's, and the model's those of exact division; busy must
// stay high and the results hold until done, which must rise ceil(n / K) + 2
// cycles after the start cycle (1 cycle without iterations), or with -c (the
// design Verilated with CONST_TIME=1) the worst case's clocks for every
// division, constant_clocks. Prints "xlen X, K k: N divisions, M mismatches" for each;
// exits 0 when every M is 0, 1 otherwise, 2 on bad arguments.
#include "Vsrtdiv_sim.h"
#include "capture.h"
#include "cli.h"
#include "divider.h"
#include "options.h"
#include "vectors.h"
#include "verilated.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <getopt.h>
#include <string>
#include <vector>

static std::string captured; // the design's $display output since the last clear

int capture_print(const char *format, ...)
{
    va_list ap, again;
    va_start(ap, format);
    va_copy(again, ap);
    int n = vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n > 0) {
        size_t at = captured.size();
        captured.resize(at + (size_t)n + 1);
        vsnprintf(&captured[at], (size_t)n + 1, format, again);
        captured.resize(at + (size_t)n);
    }
    va_end(again);
    return n;
}

struct model_trace {
    const divider *d;
    std::string text;
};

static void trace_step(const srt_step &s, void *ctx)
{
    model_trace *t = static_cast<model_trace *>(ctx);
    t->text += trace_line(*t->d, s);
}

static void tick(Vsrtdiv_sim *top)
{
    top->clk = 1;
    top->eval();
    top->clk = 0;
    top->eval();
}

static void reset(Vsrtdiv_sim *top)
{
    top->rst = 1;
    tick(top);
    top->rst = 0;
}

static uint64_t word(const VlWide<8> &bus, int i)
{
    return (uint64_t)bus[2 * i + 1] << 32 | bus[2 * i];
}

// One instance and how its divisions went.
struct instance {
    int index, xlen, k;
    bool const_time;
    const divider *d;
    long divisions, errors;
};

// Divides a by b on the instance and holds it to the model. Returns "" when
// all agree, or what is wrong.
static const char *divide(Vsrtdiv_sim *top, instance &in, uint64_t a, uint64_t b, bool is_signed,
                          model_trace &want)
{
    want.text.clear();
    div_result r = srt_divide(a, b, is_signed, *in.d, trace_step, &want);
    int cycles_wanted = in.const_time ? constant_clocks(*in.d, in.k) : design_clocks(r.iterations, in.k);
    captured.clear();
    top->a = a;
    top->b = b;
    top->sign = is_signed;
    top->start = (uint8_t)(1 << in.index);
    tick(top); // start taken
    top->start = 0;
    // The previous division's results, which must hold while this one runs.
    const uint64_t q_was = word(top->quotient, in.index), r_was = word(top->remainder, in.index);
    int cycles = 0; // after the start cycle
    while (!(top->done >> in.index & 1)) {
        if (cycles == cycles_wanted + 1) {
            reset(top);
            return "no result in time";
        }
        if (!(top->busy >> in.index & 1))
            return "not busy before done";
        if (word(top->quotient, in.index) != q_was || word(top->remainder, in.index) != r_was)
            return "the results change before done";
        tick(top);
        cycles++;
    }
    if (captured != want.text)
        return "the trace differs";
    if (word(top->quotient, in.index) != r.quotient || word(top->remainder, in.index) != r.remainder)
        return "the results differ";
    if (r.quotient != exact_at(in.xlen, is_signed, false, a, b) ||
        r.remainder != exact_at(in.xlen, is_signed, true, a, b))
        return "the model's results are not exact division's";
    if (cycles != cycles_wanted)
        return "the cycle count differs";
    tick(top);
    if (top->busy >> in.index & 1)
        return "busy after done";
    return "";
}

// The first few mismatches of an instance, with both traces.
static void report(instance &in, uint64_t a, uint64_t b, bool is_signed, const char *what, const model_trace &want)
{
    if (++in.errors > 5)
        return;
    int digits = in.xlen / 4;
    printf("xlen %d, K %d: %0*" PRIx64 " / %0*" PRIx64 " %s: %s\n", in.xlen, in.k, digits, a, digits, b,
           is_signed ? "signed" : "unsigned", what);
    printf("model:\n%sdesign:\n%s", want.text.c_str(), captured.c_str());
}

static int usage()
{
    fputs("usage: srtdiv_sim [-r R] [-a A] [-d D] [-w W] [-f F] [-n] [-c] -t TABLE COUNT [OP:FILE...]\n", stderr);
    return 2;
}

int main(int argc, char **argv)
{
    model_options o;
    const char *table_path = nullptr;
    std::string why;
    bool const_time = false;
    int c;
    const std::string letters = model_shortopts() + "t:c";
    while ((c = getopt(argc, argv, letters.c_str())) != -1) {
        if (c == 't')
            table_path = optarg;
        else if (c == 'c')
            const_time = true;
        else if (model_option(c, optarg, &o, &why) != 1)
            return usage();
    }
    model_defaults(&o);
    char *end;
    long count = optind < argc ? strtol(argv[optind], &end, 10) : -1;
    if (!table_path || count < 0 || end == argv[optind] || *end != '\0')
        return usage();
    // The files' lines, each with its operation, for the 64-bit instances.
    struct file_line {
        const op_info *op;
        std::string path;
        size_t line;
        test_vector v;
    };
    std::vector<file_line> lines;
    for (int i = optind + 1; i < argc; i++) {
        op_choice oc = choose_op(argv[i], nullptr, false);
        if (!oc.op || oc.from != FROM_PREFIX || oc.op->width != 64) {
            fprintf(stderr, "srtdiv_sim: %s: name a 64-bit operation: div:FILE, divu:, rem: or remu:\n", argv[i]);
            return 2;
        }
        std::vector<test_vector> v;
        if (!read_vectors(oc.path.c_str(), VECTOR_DIGITS, &v, &why)) {
            fprintf(stderr, "srtdiv_sim: %s\n", why.c_str());
            return 2;
        }
        for (size_t k = 0; k < v.size(); k++)
            lines.push_back({ oc.op, oc.path, k + 1, v[k] });
    }
    std::string text;
    srt_table t;
    read_error e;
    if (!read_file(table_path, 1 << 24, &text, &why)) {
        fprintf(stderr, "srtdiv_sim: %s\n", why.c_str());
        return 2;
    }
    if (!read_table(text, o.m, &t, &e)) {
        fprintf(stderr, "srtdiv_sim: %s:%d: %s\n", table_path, e.line, e.what.c_str());
        return 2;
    }
    divider d8, d64;
    why = make_divider(t, 8, &d8);
    if (why.empty())
        why = make_divider(t, 64, &d64);
    if (!why.empty()) {
        fprintf(stderr, "srtdiv_sim: %s\n", why.c_str());
        return 2;
    }

    VerilatedContext context;
    Vsrtdiv_sim *top = new Vsrtdiv_sim(&context);
    top->clk = 0;
    top->start = 0;
    reset(top);
    instance all[4] = { { 0, 8, 1, const_time, &d8, 0, 0 }, { 1, 8, 2, const_time, &d8, 0, 0 },
                        { 2, 64, 1, const_time, &d64, 0, 0 }, { 3, 64, 2, const_time, &d64, 0, 0 } };
    model_trace want;
    bool ok = true;
    for (instance &in : all) {
        want.d = in.d;
        auto run = [&](uint64_t a, uint64_t b, bool is_signed) {
            const char *what = divide(top, in, a, b, is_signed, want);
            in.divisions++;
            if (*what)
                report(in, a, b, is_signed, what, want);
        };
        if (in.xlen == 8) {
            for (int s = 0; s < 2; s++)
                for (uint64_t a = 0; a < 256; a++)
                    for (uint64_t b = 0; b < 256; b++)
                        run(a, b, s);
        } else {
            uint64_t state = 2026;
            for (long i = 0; i < count; i++) {
                bool is_signed = i & 1;
                uint64_t a = splitmix_operand(state, is_signed, 64);
                run(a, splitmix_operand(state, is_signed, 64), is_signed);
            }
            for (const file_line &l : lines) {
                run(l.v.dividend, l.v.divisor, l.op->is_signed);
                // The design's result, which run held to exact division's.
                if (exact(*l.op, l.v.dividend, l.v.divisor) != l.v.result && ++in.errors <= 5)
                    printf("xlen 64, K %d: %s:%zu: the file's result is not the design's\n", in.k, l.path.c_str(), l.line);
            }
        }
        printf("xlen %d, K %d: %ld divisions, %ld mismatches\n", in.xlen, in.k, in.divisions, in.errors);
        ok = ok && in.errors == 0;
    }
    top->final();
    delete top;
    return ok ? 0 : 1;
}
