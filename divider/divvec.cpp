// divvec: divider test vectors that reach every table entry a division can
// reach, and the mutation score that measures what a vector file is worth.
#include "cells.h"
#include "cli.h"
#include "load.h"
#include "options.h"
#include "srt_table.h"
#include "vectors.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <random>
#include <string>
#include <vector>

// Writes division test vectors, or scores vector files by the table mutants they expose. Control
// runs one way through divvec: options go into a request, combinations that would be ignored are
// refused, each file gets its operation, the divider is loaded, and then the run either generates
// or scores. Generating runs the chosen set writers in a fixed order onto standard output, each
// adding to a shared line count. Scoring first demands that every line agree with exact arithmetic
// and with the loaded table, and only then measures the mutants. Errors travel back as exit
// statuses.
static const char help[] =
    "usage: divvec [--op OP] [--set SET]... [--count N] [-s SEED] [-t FILE] [-o FILE]\n"
    "       divvec [--op OP] [-t FILE] --score [OP:]FILE...\n"
    "Writes DIVIDEND_DIVISOR_RESULT test vectors, 16 hex digits each, or scores a\n"
    "vector file by the table mutants it exposes.\n"
    "  --op OP       div, divu, rem, remu, divw, divuw, remw or remuw (default div)\n"
    "  --set SET     corner, random, cells or all (default all); may be repeated\n"
    "                or given as a comma list\n"
    "  --count N     pairs of the random set (default 1000)\n"
    "  -s SEED       seed of the random set (default 1)\n"
    "  -t FILE       a table of plagen's model in either form, not plagen's own\n"
    "  -o FILE       write the vectors to FILE, not to standard output\n"
    "  --score       score the files named as operands; OP: before a name reads\n"
    "                that file's results as OP, else --op, else the name tells:\n"
    "                mod* and rem* hold rem's, int* and quot* div's\n"
    "  -h, --help    show this help\n"
    "  --version     show the version\n";

// One line of the op's exact result to the output; false once a write failed.
static bool put_line(const op_info &op, uint64_t a, uint64_t b)
{
    // The result comes from exact, which takes no divider, so a table given with -t can change
    // which operands are written but not the result printed for them.
    char line[VECTOR_LINE_MAX];
    return out_write(line, write_vector_line({ a, b, exact(op, a, b) }, VECTOR_DIGITS, line));
}

// Every ordered pair of the width's edge operands, divisor-major as quotvec's.
static bool write_corner(const op_info &op, uint64_t *lines)
{
    // The same list serves as dividends and divisors, so 3 edge operands would give 3 * 3 = 9
    // lines.
    std::vector<uint64_t> v = corner_operands(op);
    for (uint64_t b : v)
        for (uint64_t a : v)
            if (!put_line(op, a, b))
                return false;
    *lines += (uint64_t)v.size() * v.size();
    return true;
}

static bool write_random(const op_info &op, uint64_t count, uint64_t seed, uint64_t *lines)
{
    // One engine serves the whole set, so a run depends on how many numbers were drawn before it:
    // an extra draw anywhere shifts every later pair of the same seed.
    std::mt19937_64 g(seed);
    for (uint64_t i = 0; i < count; i++) {
        // Two statements, not two calls inside one argument list, because C++ leaves the order of
        // evaluating arguments open and the seed must always draw the dividend first.
        uint64_t a = random_operand(g, op);
        uint64_t b = random_operand(g, op);
        if (!put_line(op, a, b))
            return false;
    }
    *lines += count;
    return true;
}

static bool write_cells(const op_info &op, const divider &d, cell_search *cs, uint64_t *lines)
{
    *cs = search_cells(op, d);
    // The search stays in *cs after the pairs are taken from it, since generate reads its coverage
    // for the closing note.
    std::vector<operands> pairs = cell_pairs(*cs);
    for (const operands &p : pairs)
        if (!put_line(op, p.a, p.b))
            return false;
    *lines += pairs.size();
    return true;
}

// One bit per set, so choices combine with | and SET_ALL is 1 + 2 + 4. Zero is left to mean that
// no set was chosen.
enum { SET_CORNER = 1, SET_RANDOM = 2, SET_CELLS = 4, SET_ALL = 7 };

// Adds the sets of a comma list to *sets; false for an unknown name.
static bool parse_sets(const char *list, int *sets)
{
    static const struct { const char *name; int bits; } names[] = {
        { "corner", SET_CORNER },
        { "random", SET_RANDOM },
        { "cells",  SET_CELLS  },
        { "all",    SET_ALL    },
    };
    std::string s = list;
    size_t start = 0;
    for (;;) {
        // For "corner,cells" the first pass finds the comma at 6 and takes "corner"; the second
        // starts at 7, finds no comma and takes "cells", leaving bits 1 | 4 = 5.
        size_t comma = s.find(',', start);
        std::string name = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int bits = 0;
        for (const auto &n : names)
            if (name == n.name)
                bits = n.bits;
        // An empty name matches nothing, so "corner," and ",cells" are refused too. Names before
        // the bad one have already been added to *sets, which callers must not use after false.
        if (!bits)
            return false;
        *sets |= bits;
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// The sets to standard output (already the -o file); stops at the first failed write.
static int generate(const op_info &op, const divider &d, int sets, uint64_t count, uint64_t seed)
{
    uint64_t lines = 0;
    cell_search cs;
    // The && chain fixes the order corner, random, cells and skips the remaining writers after a
    // failure. cs is filled only when the cells set runs, hence the same test before the note
    // reads it.
    bool ok = (!(sets & SET_CORNER) || write_corner(op, &lines)) &&
              (!(sets & SET_RANDOM) || write_random(op, count, seed, &lines)) &&
              (!(sets & SET_CELLS) || write_cells(op, d, &cs, &lines));
    int status = out_status(); // 1 when a write failed, which ends the sets at once
    if (!ok || status)
        return 1;
    std::string note = std::to_string(lines) + (lines == 1 ? " line" : " lines");
    if (sets & SET_CELLS)
        note += "; cells cover " + std::to_string(keys_covered(cs)) + " of " + std::to_string(reachable_count(cs)) +
                " reachable keys";
    return fail(0, note);
}

// The lines of every file, each checked against its operation's exact
// results and against the divider with d: 0, 1 when the divider gives
// another result, 2 for bad input.
static int read_scored(const std::vector<op_choice> &files, const divider &d, std::vector<scored_line> *lines)
{
    // Stops at the first bad file or line, leaving in *lines what was gathered so far; score
    // discards it.
    for (const op_choice &f : files) {
        std::vector<test_vector> v;
        std::string why;
        if (!read_vectors(f.path.c_str(), VECTOR_DIGITS, &v, &why) || !check_vectors(f.path.c_str(), *f.op, v, &why))
            return fail(2, why);
        for (size_t i = 0; i < v.size(); i++) {
            // check_vectors has already matched the stored result with exact arithmetic, so a
            // difference here is down to the table, which is why it gives 1 and not 2.
            uint64_t got = divide(*f.op, d, v[i].dividend, v[i].divisor);
            if (got != v[i].result)
                return fail(1, f.path + ":" + std::to_string(i + 1) + ": the divider with this table gives " +
                                   vector_field(got, VECTOR_DIGITS) + ", not " +
                                   vector_field(v[i].result, VECTOR_DIGITS));
            // The operation is stored with every line because files of different operations are
            // scored together.
            lines->push_back({ f.op, v[i].dividend, v[i].divisor, v[i].result });
        }
    }
    return 0;
}

static int score(const std::vector<op_choice> &files, const divider &d)
{
    std::vector<scored_line> lines;
    if (int status = read_scored(files, d, &lines))
        return status;
    // One entry per file, not per distinct operation: two files of rem put it here twice, and a
    // file without lines still contributes its own.
    std::vector<const op_info *> ops;
    for (const op_choice &f : files)
        ops.push_back(f.op);
    mutation_score s = score_lines(lines, ops, d);
    int survivors = 0;
    for (const mutant_fate &f : s.mutants)
        survivors += f.is == SURVIVES;
    // Mutants that no division can expose are left out of the base, so they do not lower the
    // score. With 500 mutants, 20 unexposable and 3 survivors, 477 of 480 are killed: 477000 / 480
    // gives 993, printed as 99.3%.
    int exposable = (int)s.mutants.size() - s.unexposable;
    int killed = exposable - survivors;
    out_printf("%zu %s %d of %d reachable keys\n", lines.size(), lines.size() == 1 ? "line reaches" : "lines reach",
               s.keys_reached, s.reachable);
    out_printf("%zu mutants: %d exposable, %d that no division exposes\n", s.mutants.size(), exposable,
               s.unexposable);
    // Per mille, rounded down, so that 100.0% means every one.
    int permille = exposable ? (int)((int64_t)killed * 1000 / exposable) : 1000;
    out_printf("killed %d of %d exposable mutants (%d.%d%%)\n", killed, exposable, permille / 10, permille % 10);
    const srt_model m; // the divider's: plagen's
    for (const mutant_fate &f : s.mutants)
        if (f.is == SURVIVES)
            out_printf("survivor: key %s digit %d (table %d)\n", key_name(m, f.key).c_str(), f.digit,
                       d.digit[f.key]);
    for (const mutant_fate &f : s.mutants)
        if (f.is == UNEXPOSABLE)
            out_printf("no division exposes: key %s digit %d (table %d)\n", key_name(m, f.key).c_str(), f.digit,
                       d.digit[f.key]);
    // A failed write takes precedence over the verdict; otherwise any survivor makes the status 1.
    int status = out_status();
    return status ? status : survivors ? 1 : 0;
}

// What the command line asks for, once read.
struct request {
    const op_info *op = nullptr;   // --op, nullptr when not given
    int sets = 0;                  // 0: not given
    bool scoring = false;
    // The defaults below can also be typed by the user, so only these flags tell unused_option
    // that an option was present.
    bool count_given = false, seed_given = false;
    uint64_t count = 1000, seed = 1;
    // Both point into argv and own nothing.
    const char *table_file = nullptr, *out_path = nullptr;
};

// Reads the options into *r: -1, or the status to exit with.
static int read_options(int argc, char **argv, request *r)
{
    // Starts above every character value, so a long option without a short form cannot collide
    // with 'h', 's' or '?'.
    enum { OPT_OP = 256, OPT_SET, OPT_SCORE, OPT_COUNT, OPT_VERSION };
    static const struct option longopts[] = {
        { "op",      required_argument, nullptr, OPT_OP },
        { "set",     required_argument, nullptr, OPT_SET },
        { "count",   required_argument, nullptr, OPT_COUNT },
        { "score",   no_argument,       nullptr, OPT_SCORE },
        { "help",    no_argument,       nullptr, 'h' },
        { "version", no_argument,       nullptr, OPT_VERSION },
        { nullptr,   0,                 nullptr, 0 },
    };
    int c;
    // -n is taken, to say where the count went.
    while ((c = getopt_long(argc, argv, ":ns:t:o:h", longopts, nullptr)) != -1) {
        switch (c) {
        case OPT_OP:
            // A repeated --op replaces the earlier one, whereas repeated --set options accumulate.
            r->op = find_op(optarg);
            if (!r->op)
                return usage_error("unknown operation " + shown(optarg) +
                                   ": div, divu, rem, remu, divw, divuw, remw or remuw");
            break;
        case OPT_SET:
            if (!parse_sets(optarg, &r->sets))
                return usage_error("unknown set in " + shown(optarg) + ": corner, random, cells or all");
            break;
        case OPT_SCORE: r->scoring = true; break;
        case OPT_COUNT:
            if (!parse_count(optarg, UINT64_MAX, &r->count))
                return usage_error("--count takes a whole number, not " + shown(optarg));
            r->count_given = true;
            break;
        case 'n': return usage_error("-n is the non-redundant residual elsewhere; the count is --count");
        case 's':
            if (!parse_count(optarg, UINT64_MAX, &r->seed))
                return usage_error("-s takes a whole number below 2^64, not " + shown(optarg));
            r->seed_given = true;
            break;
        case 't': r->table_file = optarg; break;
        case 'o': r->out_path = optarg; break;
        case 'h': return print_help(help);
        case OPT_VERSION: return print_version();
        // The option string's leading colon makes getopt_long return ':' for a missing argument
        // and '?' for an unknown option, and print nothing itself.
        default: return option_error(c, argv);
        }
    }
    // Must stay negative: divvec treats any status of 0 or more as the end of the run.
    return -1;
}

// An option that the request would not use: its usage error, else -1.
static int unused_option(const request &r, int nfiles)
{
    if (r.scoring) {
        if (r.sets || r.count_given || r.seed_given || r.out_path)
            return usage_error("--score takes none of --set, --count, -s and -o");
        if (nfiles == 0)
            return usage_error("--score needs a vector file");
        return -1;
    }
    // With no --set the default includes the random set, so --count 5 alone is accepted while
    // --set corner --count 5 is refused.
    int sets = r.sets ? r.sets : SET_ALL;
    if ((r.count_given || r.seed_given) && !(sets & SET_RANDOM))
        return usage_error(std::string(r.count_given ? "--count" : "-s") + " goes with --set random");
    // Only the cells set consults the table when generating.
    if (r.table_file && !(sets & SET_CELLS))
        return usage_error("-t goes with --set cells or --score");
    return -1;
}

static int divvec(int argc, char **argv)
{
    request r;
    if (int status = read_options(argc, argv, &r); status >= 0)
        return status;
    if (int status = unused_option(r, argc - optind); status >= 0)
        return status;
    // getopt_long has left optind at the first operand.
    if (!r.scoring && optind < argc)
        return usage_error("no operands without --score: " + shown(argv[optind]));
    std::vector<op_choice> files;
    bool op_used = false;
    for (int i = optind; i < argc; i++) {
        files.push_back(choose_op(argv[i], r.op, false));
        if (!files.back().op) {
            // A file that cannot be read says so before its operation is asked for, as srtdiv -c does.
            std::vector<test_vector> v;
            std::string why;
            if (!read_vectors(files.back().path.c_str(), VECTOR_DIGITS, &v, &why))
                return fail(2, why);
            const op_info *fits = op_of_vectors(v);
            return usage_error(op_needed(files.back().path, fits ? fits->name : "rem"));
        }
        op_used = op_used || files.back().from == FROM_OPTION;
    }
    // With every operand written as OP:FILE, --op would have no effect, so it is refused.
    if (r.scoring && r.op && !op_used)
        return usage_error("--op reads no file: each names its operation before a colon");

    // The search and the score are worked out for plagen's model alone.
    divider d;
    std::string why;
    bool usage;
    if (!load_divider(r.table_file, model_options{}, 64, table_needs{ false, true }, &d, &why, &usage))
        return usage ? usage_error(why) : fail(2, why);
    if (r.scoring)
        return score(files, d);
    // Opening with "w" empties an existing file, so this waits until the options and the table
    // have been accepted.
    if (r.out_path && !freopen(r.out_path, "w", stdout))
        return fail(1, name_shown(r.out_path) + ": " + strerror(errno));
    return generate(r.op ? *r.op : *find_op("div"), d, r.sets ? r.sets : SET_ALL, r.count, r.seed);
}

int main(int argc, char **argv)
{
    return cli_main("divvec", divvec, argc, argv);
}
