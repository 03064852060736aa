// clocks: the iterations and the design's clocks per division of a table, over srtdiv --bench's pairs.
#include "cli.h"
#include "divider.h"
#include "load.h"
#include "options.h"

#include <cinttypes>
#include <getopt.h>
#include <string>
#include <vector>

// Reads the options, loads a divider with load_divider, then draws n operand pairs from one seed
// and adds up the iterations that srt_iterations gives for each. clocks() gathers the settings and
// run() does the counting and printing, with design_clocks turning an iteration count into clocks
// for K = 1 and 2. With --lengths, run also files each pair in a latencies table by the length of
// its quotient, and print_lengths prints that after the totals. Output errors are kept by the out_
// functions, so run checks them once, by returning out_status().
static const char help_head[] =
    "usage: clocks [MODEL] [-t FILE] [-u] [--xlen N] [--lengths] N\n"
    "Counts the iterations of N pseudo-random pairs, the pairs of srtdiv --bench\n"
    "(log-uniform magnitudes, seed 1), and the clocks that the design takes for\n"
    "each with K = 1 and 2 iterations a clock: ceil(n / K) + 2, 1 for a special\n"
    "case, at XLEN 64 or N. Prints the totals and the most, one line each,\n"
    "then the clocks of every division of the design built with CONST_TIME=1.\n"
    "  --xlen N      the word length: 8, 16, 32 or 64 (default 64)\n"
    "  --lengths     then the clocks by the quotient's length in bits, a line\n"
    "                for each length the pairs reach, and the special cases\n"
    "  -t FILE       the table, a Verilog case statement (default plagen's)\n"
    "MODEL: the table's estimate model, as srtgen takes it:\n";

static const char help_tail[] =
    "  -u            unsigned operands (default: signed)\n"
    "  -h, --help    show this help\n"
    "  --version     show the version\n";

struct tally {
    uint64_t total = 0;
    int most = 0;
};

// Needs x >= 0: most starts at 0, and the cast would turn a negative x into a huge addend.
static void count(tally *t, int x)
{
    t->total += (uint64_t)x;
    if (x > t->most)
        t->most = x;
}

// The clocks of the pairs of one operand class: how many, and the least,
// most and total clocks with K = 1 and 2.
struct latency {
    // Index k stands for K = k + 1. The zeros in least are no measurement until pairs is above 0.
    uint64_t pairs = 0, total[2] = { 0, 0 };
    int least[2] = { 0, 0 }, most[2] = { 0, 0 };
};

// By class: the quotient's significant bits 0..xlen (0: a dividend below
// a divisor of its length), then a dividend shorter than its divisor (the
// special case of quotient 0), then a zero divisor; the overflow (the most
// negative by -1) is one pair, shown apart.
enum { SHORTER = 65, ZERO_DIVISOR = 66 };
// Slots 0..64 serve the widest word and 65 and 66 the two special classes, hence 67; with a
// smaller xlen the slots from xlen + 1 to 64 stay empty.
struct latencies {
    latency by[67];
};

// |x| of an xlen-bit pattern, and its significant bits.
static uint64_t magnitude(uint64_t x, bool is_signed, int xlen)
{
    // A shift by 64 is undefined for a 64-bit type, so the full mask is a case of its own.
    uint64_t mask = xlen == 64 ? ~(uint64_t)0 : ((uint64_t)1 << xlen) - 1;
    // The negation is taken modulo 2^xlen: at xlen 8, 0xff gives 1, and the most negative 0x80
    // gives 0x80, its true magnitude 128 as an unsigned value.
    return is_signed && (x >> (xlen - 1) & 1) ? (~x + 1) & mask : x & mask;
}

static int bits_of(uint64_t x)
{
    // Zero has 0 bits, so a quotient of 0 lands in class 0; 5 (binary 101) has 3.
    int bits = 0;
    for (; x; x >>= 1)
        bits++;
    return bits;
}

static void tally_class(latency *l, int it)
{
    for (int k = 0; k < 2; k++) {
        int c = design_clocks(it, k + 1);
        // The first pair of a class sets least whatever its value, since the initial 0 would win
        // every comparison.
        if (!l->pairs || c < l->least[k])
            l->least[k] = c;
        if (c > l->most[k])
            l->most[k] = c;
        l->total[k] += (uint64_t)c;
    }
    // Counted after the loop, so that on the first pair both values of K still see pairs at 0.
    l->pairs++;
}

// Files the division of a by b, it iterations, under its class.
static void tally_lengths(latencies *t, uint64_t a, uint64_t b, bool is_signed, int it, const divider &d)
{
    uint64_t ma = magnitude(a, is_signed, d.xlen), mb = magnitude(b, is_signed, d.xlen);
    // The zero test comes first because the last case divides by mb. By magnitude, 3 / 7 is
    // SHORTER (2 bits against 3), 5 / 7 has equal lengths and quotient 0, so class 0, and 20 / 3 =
    // 6 is class 3.
    int cls = mb == 0 ? ZERO_DIVISOR : bits_of(ma) < bits_of(mb) ? SHORTER : bits_of(ma / mb);
    tally_class(&t->by[cls], it);
}

static void print_class(const char *what, const latency &l)
{
    out_printf("%s: %" PRIu64 " pairs", what, l.pairs);
    // An empty class prints its count of 0 and nothing more: its mean would divide by zero.
    for (int k = 0; k < 2 && l.pairs; k++)
        out_printf(", K=%d %d..%d mean %.2f", k + 1, l.least[k], l.most[k], (double)l.total[k] / (double)l.pairs);
    out_printf("\n");
}

static void print_lengths(const latencies &t, bool is_signed, const divider &d)
{
    // Lengths that no pair reached are left out, while the two special classes below are printed
    // even when empty.
    for (int bits = 0; bits <= d.xlen; bits++)
        if (t.by[bits].pairs)
            print_class(("quotient bits " + std::to_string(bits)).c_str(), t.by[bits]);
    print_class("dividend shorter than divisor", t.by[SHORTER]);
    print_class("divisor zero", t.by[ZERO_DIVISOR]);
    if (is_signed) {
        latency o;
        // At xlen 8 these are the patterns 0x80 and 0xff; the unsigned call to magnitude serves
        // only to cut all ones to xlen bits.
        uint64_t most_negative = (uint64_t)1 << (d.xlen - 1), minus_one = magnitude(~(uint64_t)0, false, d.xlen);
        // A latency of its own, so this pair enters neither the classes nor the totals; with one
        // pair, least, most and mean agree.
        tally_class(&o, srt_iterations(most_negative, minus_one, true, d));
        print_class("overflow, the most negative by -1 (one pair, apart)", o);
    }
}

static int run(uint64_t n, bool is_signed, const divider &d, latencies *by_length)
{
    tally iters, k1, k2;
    uint64_t seed = 1; // srtdiv --bench's: the same pairs, so the totals agree
    for (uint64_t i = 0; i < n; i++) {
        // a is drawn before b, as declarators are evaluated from left to right; two draws as
        // arguments of one call would have no fixed order.
        uint64_t a = splitmix_operand(seed, is_signed, d.xlen), b = splitmix_operand(seed, is_signed, d.xlen);
        int it = srt_iterations(a, b, is_signed, d);
        count(&iters, it);
        count(&k1, design_clocks(it, 1));
        count(&k2, design_clocks(it, 2));
        if (by_length)
            tally_lengths(by_length, a, b, is_signed, it, d);
    }
    out_printf("divisions %" PRIu64 "\n", n);
    out_printf("iterations %" PRIu64 " most %d\n", iters.total, iters.most);
    out_printf("clocks K=1 %" PRIu64 " most %d\n", k1.total, k1.most);
    out_printf("clocks K=2 %" PRIu64 " most %d\n", k2.total, k2.most);
    // These depend on the divider and K alone, not on the pairs drawn.
    out_printf("constant K=1 %d K=2 %d\n", constant_clocks(d, 1), constant_clocks(d, 2));
    if (by_length)
        print_lengths(*by_length, is_signed, d);
    return out_status();
}

static int clocks(int argc, char **argv)
{
    enum { OPT_VERSION = OPT_FIRST_OWN, OPT_XLEN, OPT_LENGTHS };
    static const std::vector<option> longs = model_longopts({
        { "help",    no_argument,       nullptr, 'h' },
        { "version", no_argument,       nullptr, OPT_VERSION },
        { "xlen",    required_argument, nullptr, OPT_XLEN },
        { "lengths", no_argument,       nullptr, OPT_LENGTHS },
    });
    const option *longopts = longs.data();
    // The leading colon makes getopt_long return ':' for a missing value and '?' for an unknown
    // option, the distinction option_error relies on.
    const std::string letters = ":" + model_shortopts() + "ut:h";
    model_options mo;
    const char *table = nullptr;
    bool is_signed = true, lengths = false;
    int xlen = 64;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, letters.c_str(), longopts, nullptr)) != -1) {
        // The model's options are tried first: 2 ends the program with that status, another
        // nonzero value means the option was used up, and 0 leaves it to the switch.
        int taken = take_model_option(c, optarg, &mo);
        if (taken == 2)
            return 2;
        if (taken)
            continue;
        switch (c) {
        case 'u': is_signed = false; break;
        case 't': table = optarg; break;
        case 'h': return print_help((std::string(help_head) + model_usage + help_tail).c_str());
        case OPT_VERSION: return print_version();
        case OPT_XLEN:
            if (!parse_choice(optarg, { 8, 16, 32, 64 }, &xlen))
                return usage_error("--xlen: 8, 16, 32 or 64, not " + shown(optarg));
            break;
        case OPT_LENGTHS: lengths = true; break;
        default: return option_error(c, argv, longopts);
        }
    }
    uint64_t n = 0;
    // Exactly one operand must remain after the options; optind < argc here means more than one.
    if (optind != argc - 1)
        return usage_error(optind < argc ? "one count only" : "missing count");
    // A count of 0 is accepted: the loop in run is skipped and the totals print as 0.
    if (!parse_count(argv[optind], UINT64_MAX, &n))
        return usage_error("not a count: " + shown(argv[optind]));
    divider d;
    std::string why;
    bool usage;
    table_needs needs;
    needs.case_form = true;
    // usage is read only after a failure, where it decides whether the hint to --help is added;
    // the status is 2 either way.
    if (!load_divider(table, mo, xlen, needs, &d, &why, &usage))
        return usage ? usage_error(why) : fail(2, why);
    latencies by_length;
    // The null pointer is what turns the filing by length off; otherwise run borrows by_length,
    // which lives until this function returns.
    return run(n, is_signed, d, lengths ? &by_length : nullptr);
}

int main(int argc, char **argv)
{
    return cli_main("clocks", clocks, argc, argv);
}
