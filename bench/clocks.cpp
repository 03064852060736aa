// clocks: the iterations and the design's clocks per division of a table, over srtdiv --bench's pairs.
#include "cli.h"
#include "divider.h"
#include "load.h"
#include "options.h"

#include <cinttypes>
#include <getopt.h>
#include <string>

static const char help_head[] =
    "usage: clocks [MODEL] [-t FILE] [-u] N\n"
    "Counts the iterations of N pseudo-random pairs, the pairs of srtdiv --bench\n"
    "(log-uniform magnitudes, seed 1), and the clocks that the design takes for\n"
    "each with K = 1 and 2 iterations a clock: ceil(n / K) + 2, 1 for a special\n"
    "case, at XLEN 64. Prints the totals and the most, one line each.\n"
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

static void count(tally *t, int x)
{
    t->total += (uint64_t)x;
    if (x > t->most)
        t->most = x;
}

static int run(uint64_t n, bool is_signed, const divider &d)
{
    tally iters, k1, k2;
    uint64_t seed = 1; // srtdiv --bench's: the same pairs, so the totals agree
    for (uint64_t i = 0; i < n; i++) {
        uint64_t a = splitmix_operand(seed, is_signed, d.xlen), b = splitmix_operand(seed, is_signed, d.xlen);
        int it = srt_iterations(a, b, is_signed, d);
        count(&iters, it);
        count(&k1, design_clocks(it, 1));
        count(&k2, design_clocks(it, 2));
    }
    out_printf("divisions %" PRIu64 "\n", n);
    out_printf("iterations %" PRIu64 " most %d\n", iters.total, iters.most);
    out_printf("clocks K=1 %" PRIu64 " most %d\n", k1.total, k1.most);
    out_printf("clocks K=2 %" PRIu64 " most %d\n", k2.total, k2.most);
    return out_status();
}

static int clocks(int argc, char **argv)
{
    enum { OPT_VERSION = OPT_FIRST_OWN };
    static const option longopts[] = {
        { "help",    no_argument,       nullptr, 'h' },
        { "version", no_argument,       nullptr, OPT_VERSION },
        { nullptr,   0,                 nullptr, 0 },
    };
    model_options mo;
    const char *table = nullptr;
    bool is_signed = true;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":r:a:d:w:f:nut:h", longopts, nullptr)) != -1) {
        std::string why;
        int taken = model_option(c, optarg, &mo, &why);
        if (taken < 0)
            return usage_error(why);
        if (taken)
            continue;
        switch (c) {
        case 'u': is_signed = false; break;
        case 't': table = optarg; break;
        case 'h': return print_help((std::string(help_head) + model_usage + help_tail).c_str());
        case OPT_VERSION: return print_version();
        default: return option_error(c, argv, longopts);
        }
    }
    uint64_t n = 0;
    if (optind != argc - 1)
        return usage_error(optind < argc ? "one count only" : "missing count");
    if (!parse_count(argv[optind], UINT64_MAX, &n))
        return usage_error("not a count: " + shown(argv[optind]));
    divider d;
    std::string why;
    bool usage;
    table_needs needs;
    needs.case_form = true;
    if (!load_divider(table, mo, 64, needs, &d, &why, &usage))
        return usage ? usage_error(why) : fail(2, why);
    return run(n, is_signed, d);
}

int main(int argc, char **argv)
{
    return cli_main("clocks", clocks, argc, argv);
}
