// srtdiv_sim: the Verilated design against the bit-true model, cycle by cycle, on pseudo-random pairs.
//   srtdiv_sim COUNT
// Every iteration's words, key, digit and quotient registers must equal the
// model's step, and every result both the model's and exact division's.
// Prints "COUNT pairs, M mismatches"; exits 0 when M is 0, 1 otherwise.
// Built with verilator --public-flat-rw, which keeps the design's registers
// readable as rootp->srtdiv__DOT__NAME.
#include "Vsrtdiv.h"
#include "Vsrtdiv___024root.h"
#include "divider.h"
#include "pairs.h"
#include "verilated.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

enum { ITER = 2, LIMIT = 40 }; // the state that iterates; cycles from start to done, at most 35

static void record(const div_step &s, void *ctx)
{
    static_cast<std::vector<div_step> *>(ctx)->push_back(s);
}

static u128 word70(const VlWide<3> &w)
{
    return (u128)w[2] << 64 | (u128)w[1] << 32 | w[0];
}

static void tick(Vsrtdiv *top)
{
    top->clk = 1;
    top->eval();
    top->clk = 0;
    top->eval();
}

// One step in the form of the design's TRACE line.
static void put_step(const char *who, const div_step &s)
{
    printf("  %s iter %d: sum %02" PRIx64 "%016" PRIx64 " carry %02" PRIx64 "%016" PRIx64 " key ", who,
           s.iter, (uint64_t)(s.sum >> 64), (uint64_t)s.sum, (uint64_t)(s.carry >> 64), (uint64_t)s.carry);
    for (int bit = 9; bit >= 0; bit--)
        printf(bit == 7 ? "%d_" : "%d", s.key >> bit & 1);
    printf(" q %d Q %016" PRIx64 " QM %016" PRIx64 "\n", s.digit, s.q, s.qm);
}

// Runs one division on the design beside the model's steps. Returns "" when
// all agree, or what differs; for a step, *at is its number (0 for none) and
// got holds the design's.
static const char *run(Vsrtdiv *top, const std::vector<div_step> &steps, div_step *got, size_t *at)
{
    Vsrtdiv___024root *r = top->rootp;
    size_t k = 0;
    *at = 0;
    tick(top); // start taken
    top->start = 0;
    int cycles = 0;
    while (!top->done) {
        if (cycles++ == LIMIT)
            return "no result";
        if (r->srtdiv__DOT__state != ITER) {
            tick(top);
            continue;
        }
        if (k == steps.size())
            return "more iterations than the model";
        got->iter = r->srtdiv__DOT__j;
        got->sum = word70(r->srtdiv__DOT__S);
        got->carry = word70(r->srtdiv__DOT__C);
        got->key = r->srtdiv__DOT__D << 7 | r->srtdiv__DOT__Wmsbs;
        got->digit = ((r->srtdiv__DOT__digit & 7) ^ 4) - 4; // 3-bit two's complement
        tick(top);
        got->q = r->srtdiv__DOT__Q;
        got->qm = r->srtdiv__DOT__QM;
        const div_step &s = steps[k++];
        if (got->iter != s.iter || got->sum != s.sum || got->carry != s.carry || got->key != s.key ||
            got->digit != s.digit || got->q != s.q || got->qm != s.qm) {
            *at = k;
            return "step";
        }
    }
    if (k != steps.size())
        return "fewer iterations than the model";
    if (cycles != (steps.empty() ? 1 : (int)steps.size() + 2))
        return "latency";
    return "";
}

int main(int argc, char **argv)
{
    char *end;
    long count = argc == 2 ? strtol(argv[1], &end, 10) : -1;
    if (argc != 2 || end == argv[1] || *end != '\0' || count < 0) {
        fputs("usage: srtdiv_sim COUNT\n", stderr);
        return 2;
    }
    VerilatedContext context;
    Vsrtdiv *top = new Vsrtdiv(&context);
    top->clk = 0;
    top->rst = 1;
    top->start = 0;
    tick(top);
    top->rst = 0;

    uint64_t state = 2026;
    long errors = 0;
    std::vector<div_step> steps;
    for (long i = 0; i < count; i++) {
        bool is_signed = i & 1;
        uint64_t a = random_operand(state, is_signed), b = random_operand(state, is_signed);
        steps.clear();
        div_result want = srt_divide(a, b, is_signed, builtin_table(), record, &steps);
        top->a = a;
        top->b = b;
        top->sign = is_signed;
        top->start = 1;
        div_step got{};
        size_t at;
        const char *what = run(top, steps, &got, &at);
        if (!*what && (top->quotient != want.quotient || top->remainder != want.remainder))
            what = "result";
        uint64_t quotient = exact_divide(a, b, is_signed, false);
        uint64_t remainder = exact_divide(a, b, is_signed, true);
        if (!*what && (want.quotient != quotient || want.remainder != remainder))
            what = "model's result";
        if (!*what)
            continue;
        if (++errors <= 10) {
            printf("pair %ld: %016" PRIx64 " / %016" PRIx64 " %s: %s differs\n", i + 1, a, b,
                   is_signed ? "signed" : "unsigned", what);
            if (at > 0) {
                put_step("model: ", steps[at - 1]);
                put_step("design:", got);
            } else {
                printf("  exact:  Q %016" PRIx64 " R %016" PRIx64 "\n", quotient, remainder);
                printf("  model:  Q %016" PRIx64 " R %016" PRIx64 "\n", want.quotient, want.remainder);
                printf("  design: Q %016" PRIx64 " R %016" PRIx64 "\n", top->quotient, top->remainder);
            }
        }
        // Back to idle for the next pair, however this one ended.
        top->rst = 1;
        tick(top);
        top->rst = 0;
    }
    printf("%ld pairs, %ld mismatches\n", count, errors);
    top->final();
    delete top;
    return errors ? 1 : 0;
}
