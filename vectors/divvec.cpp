// divvec: divider test vectors that reach every table entry a division can
// reach, and the mutation score that measures what a vector file is worth.
#include "cli.h"
#include "key_search.h"
#include "keys_hit.h"
#include "load.h"
#include "options.h"
#include "process.h"
#include "sat_reach.h"
#include "score.h"
#include "sets.h"
#include "srt_table.h"
#include "vectors.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

static const char help_head[] =
    "usage: divvec [MODEL] [-t FILE] [--xlen N] [--op OP] [--set SET]... [--count N]\n"
    "              [-s SEED] [--solve [-j N] [--queries N]] [-o FILE]\n"
    "       divvec [MODEL] [-t FILE] [--xlen N] [--op OP] [--solve [-j N] [--queries N]] --score [OP:]FILE...\n"
    "Writes DIVIDEND_DIVISOR_RESULT test vectors, XLEN/4 hex digits each, or scores\n"
    "a vector file by the table mutants it exposes.\n"
    "  --op OP       div, divu, rem, remu, or at XLEN 64 divw, divuw, remw, remuw\n"
    "                (default div)\n"
    "  --set SET     corner, random, keys or all (default all); may be repeated\n"
    "                or given as a comma list\n"
    "  --count N     pairs of the random set (default 1000)\n"
    "  -s SEED       seed of the random set (default 1)\n"
    "  --xlen N      the word length: 64 (RV64M, the default), 32 (RV32M), 16 or\n"
    "                8 (at 8 the keys set and the score divide every pair)\n"
    "  -t FILE       the table in either form; without it, plagen's, built in\n"
    "                (the default model only)\n"
    "MODEL: the table's estimate model, as srtcheck takes it (a model line in\n"
    "the file gives it too):\n";

static const char help_tail[] =
    "  --solve       ask CaDiCaL about each mutant that the search leaves\n"
    "                unexposed: a division it makes wrong, or a proof that no\n"
    "                division looks its key up (keys set and --score)\n"
    "  -j, --jobs N  with --solve, run up to N CaDiCaLs at once (default: the\n"
    "                processors this process may run on)\n"
    "  --queries N   with --solve, ask at most N questions of it (default 400)\n"
    "  -o FILE       write the vectors to FILE, not to standard output\n"
    "  --score       score the files named as operands; OP: before a name reads\n"
    "                that file's results as OP, else --op, else the name tells:\n"
    "                mod* and rem* hold rem's, int* and quot* div's; else div\n"
    "  -h, --help    show this help\n"
    "  --version     show the version\n";

// Where the lines go: the op, and the keys they hit when the keys set is
// written (hit nullptr otherwise).
struct sink {
    const op_info &op;
    const divider &d;
    keys_hit *hit;
    uint64_t lines;
    search_options search;
};

// One line of the op's exact result to the output; false once a write failed.
static bool put_line(sink *to, uint64_t a, uint64_t b)
{
    char line[VECTOR_LINE_MAX];
    if (to->hit)
        divide(to->op, to->d, a, b, note_key_hit, to->hit);
    to->lines++;
    return out_write(line, write_vector_line({ a, b, exact(to->op, a, b) }, to->op.xlen / 4, line));
}

// Every ordered pair of the width's edge operands, divisor-major as quotvec's.
static bool write_corner(sink *to)
{
    std::vector<uint64_t> v = corner_operands(to->op);
    for (uint64_t b : v)
        for (uint64_t a : v)
            if (!put_line(to, a, b))
                return false;
    return true;
}

static bool write_random(sink *to, uint64_t count, uint64_t seed)
{
    std::mt19937_64 g(seed);
    for (uint64_t i = 0; i < count; i++) {
        uint64_t a = mt19937_operand(g, to->op);
        uint64_t b = mt19937_operand(g, to->op);
        if (!put_line(to, a, b))
            return false;
    }
    return true;
}

static bool write_keys(sink *to)
{
    const std::vector<operands> pairs = key_pairs(search_keys(to->op, to->d, to->search));
    wipe_progress();
    for (const operands &p : pairs)
        if (!put_line(to, p.a, p.b))
            return false;
    return true;
}

enum { SET_CORNER = 1, SET_RANDOM = 2, SET_KEYS = 4, SET_ALL = 7 };

// Adds the sets of a comma list to *sets; false for an unknown name.
static bool parse_sets(const char *list, int *sets)
{
    static const struct { const char *name; int bits; } names[] = {
        { "corner", SET_CORNER },
        { "random", SET_RANDOM },
        { "keys",   SET_KEYS   },
        { "cells",  SET_KEYS   },  // the keys set's first name, still taken
        { "all",    SET_ALL    },
    };
    std::string s = list;
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        std::string name = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int bits = 0;
        for (const auto &n : names)
            if (name == n.name)
                bits = n.bits;
        if (!bits)
            return false;
        *sets |= bits;
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// The sets to standard output (already the -o file); stops at the first
// failed write. With the keys set, the note says the keys all the lines hit.
static int generate(const op_info &op, const divider &d, int sets, uint64_t count, uint64_t seed,
                    const search_options &o)
{
    keys_hit hit(d.t.m);
    sink to{ op, d, sets & SET_KEYS ? &hit : nullptr, 0, o };
    bool ok = (!(sets & SET_CORNER) || write_corner(&to)) &&
              (!(sets & SET_RANDOM) || write_random(&to, count, seed)) &&
              (!(sets & SET_KEYS) || write_keys(&to));
    int status = out_status(); // 1 when a write failed, which ends the sets at once
    if (!ok || status)
        return 1;
    std::string note = std::to_string(to.lines) + (to.lines == 1 ? " line" : " lines");
    if (sets & SET_KEYS)
        note += std::string(to.lines == 1 ? " reaches " : " reach ") + std::to_string(reachable_keys_hit(d.t.m, hit)) +
                " of " + std::to_string(reachable_keys(d.t.m)) + " reachable keys";
    return fail(0, note);
}

// The lines of every file, each checked against its operation's exact
// results and against the divider with d: 0, 1 when the divider gives
// another result, 2 for bad input.
static int read_scored(const std::vector<op_choice> &files, const divider &d, std::vector<scored_line> *lines)
{
    const int digits = d.xlen / 4;
    for (const op_choice &f : files) {
        std::vector<test_vector> v;
        std::string why;
        if (!read_vectors(f.path.c_str(), digits, &v, &why) || !check_vectors(f.path.c_str(), *f.op, v, &why))
            return fail(2, why);
        for (size_t i = 0; i < v.size(); i++) {
            uint64_t got = divide(*f.op, d, v[i].dividend, v[i].divisor);
            if (got != v[i].result)
                return fail(1, name_shown(f.path) + ":" + std::to_string(i + 1) + ": the divider with this table gives " +
                                   vector_field(got, digits) + ", not " + vector_field(v[i].result, digits));
            lines->push_back({ f.op, v[i].dividend, v[i].divisor, v[i].result });
        }
    }
    return 0;
}

// One line per mutant of that verdict: what, the key as plagen writes keys,
// the digit, and for a survivor the table's digit, for a harmless one why.
static void put_mutants(const mutation_score &s, const divider &d, verdict is, const char *what)
{
    static const char *const proof[] = { "", " (no pair exposes it)", " (key unreachable)", " (digit keeps the bound)",
                                         " (key unreachable, by the solver)", " (digit changes no result, by the solver)" };
    for (const mutant_fate &f : s.mutants) {
        if (f.is != is)
            continue;
        out_printf("%s: key %s digit %d", what, key_name(d.t.m, f.key).c_str(), f.digit);
        out_put(is == SURVIVES ? " (table " + std::to_string(d.digit[(size_t)f.key]) + ")\n"
                               : std::string(proof[f.by]) + "\n");
    }
}

// The harmless mutants' proofs, counted: "" when there are none.
static std::string harm_counts(const mutation_score &s)
{
    int by[6] = { 0, 0, 0, 0, 0, 0 };
    for (const mutant_fate &f : s.mutants)
        by[f.by] += f.is == HARMLESS;
    if (by[NO_PAIR])
        return " (no pair of operands exposes them)";
    std::string parts;
    if (by[KEY_UNREACHABLE])
        parts = std::to_string(by[KEY_UNREACHABLE]) + " at keys proven unreachable";
    if (by[DIGIT_KEEPS_BOUND])
        parts += (parts.empty() ? "" : ", ") + std::to_string(by[DIGIT_KEEPS_BOUND]) +
                 " by digits proven to keep the bound";
    if (by[SOLVER_UNREACHABLE])
        parts += (parts.empty() ? "" : ", ") + std::to_string(by[SOLVER_UNREACHABLE]) +
                 " at keys the solver proves unreachable";
    if (by[SOLVER_KEEPS_BOUND])
        parts += (parts.empty() ? "" : ", ") + std::to_string(by[SOLVER_KEEPS_BOUND]) +
                 " by digits the solver proves to change no result";
    return parts.empty() ? "" : " (" + parts + ")";
}

static int score(const std::vector<op_choice> &files, const divider &d, const search_options &o)
{
    std::vector<scored_line> lines;
    if (int status = read_scored(files, d, &lines))
        return status;
    std::vector<const op_info *> ops;
    for (const op_choice &f : files)
        ops.push_back(f.op);
    mutation_score s = score_lines(lines, ops, d, o);
    wipe_progress();
    // The first line names the table's model: a file scores against any.
    out_printf("%zu %s %d of %d reachable keys of %s at XLEN %d\n", lines.size(),
               lines.size() == 1 ? "line reaches" : "lines reach", s.keys_reached, s.reachable,
               model_args(d.t.m).c_str(), d.xlen);
    std::string stopped;
    if (!s.proof_stopped.empty())
        stopped = s.stopped_at_budget ? ": the reach proof stopped at its budget"
                                      : ": the reach proof stopped: " + s.proof_stopped;
    else if (s.undecided && !s.solver_stopped.empty())
        stopped = ": " + s.solver_stopped;
    out_printf("%zu mutants: %d exposed, %d proven harmless%s, %d undecided%s\n", s.mutants.size(), s.exposed,
               s.harmless, harm_counts(s).c_str(), s.undecided, stopped.c_str());
    // Per mille, rounded down, so that 100.0% means every one.
    int permille = s.exposed ? (int)((int64_t)s.killed * 1000 / s.exposed) : 1000;
    out_printf("killed %d of %d exposed mutants (%d.%d%%)\n", s.killed, s.exposed, permille / 10, permille % 10);
    put_mutants(s, d, SURVIVES, "survivor");
    put_mutants(s, d, HARMLESS, "proven harmless");
    put_mutants(s, d, UNDECIDED, "undecided");
    int status = out_status();
    return status ? status : s.exposed > s.killed ? 1 : 0;
}

// What the command line asks for, once read.
struct request {
    model_options model;           // as given, the defaults not yet applied
    const op_info *op = nullptr;   // --op, nullptr when not given
    int xlen = 64;
    int sets = 0;                  // 0: not given
    bool scoring = false, solve = false;
    int jobs = 0;                  // -j, 0: not given
    uint64_t queries = 0;          // --queries, 0: not given
    bool count_given = false, seed_given = false;
    uint64_t count = 1000, seed = 1;
    const char *table_file = nullptr, *out_path = nullptr;
};

// The usage error for a w form at a narrower machine's xlen.
static std::string rv64_only(const op_info &op, int xlen)
{
    return std::string(op.name) + " is RV64's: --xlen " + std::to_string(xlen) + " has div, divu, rem and remu";
}

// Reads the options into *r: -1, or the status to exit with.
static int read_options(int argc, char **argv, request *r)
{
    enum { OPT_OP = OPT_FIRST_OWN, OPT_SET, OPT_SCORE, OPT_COUNT, OPT_XLEN, OPT_VERSION, OPT_SOLVE, OPT_QUERIES };
    const std::vector<option> longopts = model_longopts({
        { "op",      required_argument, nullptr, OPT_OP },
        { "set",     required_argument, nullptr, OPT_SET },
        { "count",   required_argument, nullptr, OPT_COUNT },
        { "score",   no_argument,       nullptr, OPT_SCORE },
        { "solve",   no_argument,       nullptr, OPT_SOLVE },
        { "jobs",    required_argument, nullptr, 'j' },
        { "queries", required_argument, nullptr, OPT_QUERIES },
        { "xlen",    required_argument, nullptr, OPT_XLEN },
        { "help",    no_argument,       nullptr, 'h' },
        { "version", no_argument,       nullptr, OPT_VERSION },
    });
    const std::string shorts = ":" + model_shortopts() + "s:t:o:j:h";
    const char *op = nullptr;
    options_seen seen;
    int c;
    while ((c = getopt_long(argc, argv, shorts.c_str(), longopts.data(), nullptr)) != -1) {
        // Each option once, but --set, whose sets add up.
        if (c != OPT_SET && c != ':' && c != '?')
            if (int status = once(&seen, c, argv))
                return status;
        int taken = take_model_option(c, optarg, &r->model);
        if (taken == 2)
            return 2;
        if (taken)
            continue;
        switch (c) {
        case OPT_OP: op = optarg; break;
        case OPT_SET:
            if (!parse_sets(optarg, &r->sets))
                return usage_error("unknown set in " + shown(optarg) + ": corner, random, keys or all");
            break;
        case OPT_SCORE: r->scoring = true; break;
        case OPT_SOLVE: r->solve = true; break;
        case 'j': {
            std::string why;
            if (!parse_jobs(optarg, &r->jobs, &why))
                return usage_error(why);
            break;
        }
        case OPT_QUERIES:
            if (!parse_count(optarg, INT_MAX, &r->queries) || r->queries == 0)
                return usage_error("--queries takes a whole number from 1 to " + std::to_string(INT_MAX) + ", not " +
                                   shown(optarg));
            break;
        case OPT_COUNT:
            if (!parse_count(optarg, UINT64_MAX, &r->count))
                return usage_error("--count takes a whole number, not " + shown(optarg));
            r->count_given = true;
            break;
        case OPT_XLEN:
            if (!parse_choice(optarg, { 8, 16, 32, 64 }, &r->xlen))
                return usage_error("--xlen takes 8, 16, 32 or 64, not " + shown(optarg));
            break;
        case 's':
            if (!parse_count(optarg, UINT64_MAX, &r->seed))
                return usage_error("-s takes a whole number below 2^64, not " + shown(optarg));
            r->seed_given = true;
            break;
        case 't':
        case 'o':
            if (!*optarg)
                return usage_error(std::string(c == 't' ? "-t" : "-o") + " takes a file name, not \"\"");
            (c == 't' ? r->table_file : r->out_path) = optarg;
            break;
        case 'h': return print_help((std::string(help_head) + model_usage + help_tail).c_str());
        case OPT_VERSION: return print_version();
        default: return option_error(c, argv, longopts.data());
        }
    }
    if (op) {
        const op_info *named = find_op(op);
        if (!named)
            return usage_error("unknown operation " + shown(op) + ": div, divu, rem, remu, divw, divuw, remw or remuw");
        if (!(r->op = op_at_xlen(*named, r->xlen)))
            return usage_error(rv64_only(*named, r->xlen));
    }
    return -1;
}

// An option that the request would not use: its usage error, else -1.
static int unused_option(const request &r, int nfiles)
{
    if (r.jobs && !r.solve)
        return usage_error("-j runs the solver's queries at once: it goes with --solve");
    if (r.queries && !r.solve)
        return usage_error("--queries bounds the solver's questions: it goes with --solve");
    if (r.scoring) {
        if (r.sets || r.count_given || r.seed_given || r.out_path)
            return usage_error("--score takes none of --set, --count, -s and -o");
        if (nfiles == 0)
            return usage_error("--score needs a vector file");
        return -1;
    }
    int sets = r.sets ? r.sets : SET_ALL;
    if ((r.count_given || r.seed_given) && !(sets & SET_RANDOM))
        return usage_error(std::string(r.count_given ? "--count" : "-s") + " goes with --set random");
    if (!(sets & SET_KEYS)) {
        if (r.solve)
            return usage_error("--solve goes with --set keys or --score");
        // The table and its model choose the keys set alone.
        if (r.table_file)
            return usage_error("-t goes with --set keys or --score");
        if (!r.model.given.empty() || r.model.code)
            return usage_error(std::string(r.model.given.empty() ? "--code" : "-" + r.model.given.substr(0, 1)) +
                               " goes with --set keys or --score");
    }
    // The search reads the table before the first line is written, but -o
    // has truncated the file by then.
    if (r.out_path && r.table_file && same_file(r.out_path, r.table_file))
        return usage_error("-o " + name_shown(r.out_path) + " is the table that -t reads: write the vectors elsewhere");
    return -1;
}

// The files to score, each with its operation at the machine's width: 0, or
// the status of the error. The rule's prefix, --op or name, else div, the
// operation that divvec writes when none is given.
static int score_files(const request &r, int argc, char **argv, std::vector<op_choice> *files)
{
    bool op_used = false;
    const bool unsigned_names = false; // a name tells a signed operation: divvec has no -u
    for (int i = optind; i < argc; i++) {
        op_choice f = choose_op(argv[i], r.op, unsigned_names);
        if (f.path.empty())
            return usage_error("--score takes file names, not " + shown(argv[i]));
        if (!f.op)
            f.op = find_op("div");
        const op_info *op = op_at_xlen(*f.op, r.xlen);
        if (!op)
            return usage_error(rv64_only(*f.op, r.xlen));
        f.op = op;
        op_used = op_used || f.from == FROM_OPTION;
        files->push_back(f);
    }
    if (r.op && !op_used)
        return usage_error("--op reads no file: each names its operation before a colon");
    return 0;
}

// What a signal ends: the solver's runs, given their grace, then their folder.
static job_groups solver_groups;

static void on_signal(int sig)
{
    wipe_progress();
    end_program_groups(&solver_groups);
    remove_solver_files();
    _exit(128 + sig);
}

static int divvec(int argc, char **argv)
{
    request r;
    if (int status = read_options(argc, argv, &r); status >= 0)
        return status;
    if (int status = unused_option(r, argc - optind); status >= 0)
        return status;
    if (!r.scoring && optind < argc)
        return usage_error("no operands without --score: " + shown(argv[optind]));
    std::vector<op_choice> files;
    if (r.scoring)
        if (int status = score_files(r, argc, argv, &files))
            return status;

    divider d;
    std::string why;
    bool usage;
    if (!load_divider(r.table_file, r.model, r.xlen, table_needs{}, &d, &why, &usage))
        return usage ? usage_error(why) : fail(2, why);
    search_options o;
    if (r.solve) {
        o.solve = true;
        o.groups = &solver_groups;
        o.jobs = r.jobs ? r.jobs : processors();
        if (r.queries)
            o.most_queries = (int)r.queries;
        // Minutes of queries: what runs, on a terminal.
        if (isatty(2))
            o.progress = [](const char *stage, size_t done, size_t of) {
                show_progress("divvec: the solver's " + std::string(stage) + ": " + std::to_string(done) + " of " +
                              std::to_string(of) + " runs");
            };
        struct sigaction sa = {};
        sa.sa_handler = on_signal;
        sigemptyset(&sa.sa_mask);
        for (int sig : { SIGINT, SIGTERM, SIGHUP })
            sigaction(sig, &sa, nullptr);
    }
    if (r.scoring)
        return score(files, d, o);
    if (r.out_path && !out_to_file(r.out_path))
        return fail(1, name_shown(r.out_path) + ": " + strerror(errno));
    return generate(r.op ? *r.op : *op_at_xlen(*find_op("div"), r.xlen), d, r.sets ? r.sets : SET_ALL, r.count,
                    r.seed, o);
}

int main(int argc, char **argv)
{
    return cli_main("divvec", divvec, argc, argv);
}
