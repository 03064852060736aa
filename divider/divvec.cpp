// divvec: divider test vectors that reach every table entry a division can
// reach, and the mutation score that measures what a vector file is worth.
#include "cells.h"
#include "srt_table.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <random>
#include <string>
#include <vector>

static const char usage[] =
    "Usage: divvec [--op OP] [--set SET]... [-n COUNT] [-s SEED] [-t FILE] [-o FILE]\n"
    "       divvec [--op OP] [-t FILE] --score [OP:]FILE...\n";

static const char help[] =
    "Writes DIVIDEND_DIVISOR_RESULT test vectors, 16 hex digits each, or scores a\n"
    "vector file by the table mutants it exposes.\n"
    "  --op OP       div, divu, rem, remu, divw, divuw, remw or remuw (default div)\n"
    "  --set SET     corner, random, cells or all (default all); may be repeated\n"
    "                or given as a comma list\n"
    "  -n COUNT      pairs of the random set (default 1000)\n"
    "  -s SEED       seed of the random set (default 1)\n"
    "  -t FILE       the digits of the Verilog case table FILE, not plagen's\n"
    "  -o FILE       write the vectors to FILE, not to standard output\n"
    "  --score       score the files named as operands; OP: before a name reads\n"
    "                that file's results as OP, others as --op\n"
    "  -h, --help    show this help\n"
    "  --version     show the version\n";

static int usage_error(const char *what, const char *arg)
{
    fprintf(stderr, "divvec: %s%s\n%s", what, arg, usage);
    return 2;
}

// Flushes and closes a stream; false, with *err the reason (0 when the
// library gave none), when anything written to it was lost.
static bool close_stream(FILE *f, int *err)
{
    errno = 0;
    bool failed = fflush(f) != 0 || ferror(f);
    *err = errno;
    if (fclose(f) != 0 && !failed) {
        failed = true;
        *err = errno;
    }
    return !failed;
}

static int write_error(int err)
{
    fprintf(stderr, "divvec: write error: %s\n", err ? strerror(err) : "output not written");
    return 1;
}

// A whole decimal number of at most 64 bits, nothing else (no sign, no space).
static bool parse_count(const char *s, uint64_t *v)
{
    if (!*s)
        return false;
    uint64_t x = 0;
    for (; *s; s++) {
        if (*s < '0' || *s > '9')
            return false;
        unsigned d = (unsigned)(*s - '0');
        if (x > (UINT64_MAX - d) / 10)
            return false;
        x = x * 10 + d;
    }
    *v = x;
    return true;
}

// One vector line as quotvec writes it, 51 bytes with the line feed.
enum { LINE_BYTES = 3 * 16 + 2 + 1 };

static void put_hex(char *p, uint64_t x)
{
    static const char digits[] = "0123456789abcdef";
    for (int i = 15; i >= 0; i--, x >>= 4)
        p[i] = digits[x & 15];
}

static void put_line(FILE *out, uint64_t a, uint64_t b, uint64_t r)
{
    char line[LINE_BYTES];
    put_hex(line, a);
    line[16] = '_';
    put_hex(line + 17, b);
    line[33] = '_';
    put_hex(line + 34, r);
    line[50] = '\n';
    static_assert(sizeof line == 51, "three fields, two underscores, a line feed");
    fwrite(line, 1, sizeof line, out);
}

// Every ordered pair of the width's edge operands, divisor-major as quotvec's.
static uint64_t write_corner(FILE *out, const op_info &op)
{
    std::vector<uint64_t> v = corner_operands(op);
    for (uint64_t b : v)
        for (uint64_t a : v)
            put_line(out, a, b, exact(op, a, b));
    return (uint64_t)v.size() * v.size();
}

static uint64_t write_random(FILE *out, const op_info &op, uint64_t count, uint64_t seed)
{
    std::mt19937_64 g(seed);
    for (uint64_t i = 0; i < count; i++) {
        uint64_t a = random_operand(g, op);
        uint64_t b = random_operand(g, op);
        put_line(out, a, b, exact(op, a, b));
    }
    return count;
}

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

static int generate(const op_info &op, const div_table &t, int sets, uint64_t count, uint64_t seed,
                    const char *out_path)
{
    FILE *out = stdout;
    if (out_path) {
        out = fopen(out_path, "w");
        if (!out) {
            fprintf(stderr, "divvec: %s: %s\n", out_path, strerror(errno));
            return 1;
        }
    }
    uint64_t lines = 0;
    if (sets & SET_CORNER)
        lines += write_corner(out, op);
    if (sets & SET_RANDOM)
        lines += write_random(out, op, count, seed);
    cell_search cs;
    if (sets & SET_CELLS) {
        cs = search_cells(op, t);
        std::vector<operands> pairs = cell_pairs(cs);
        for (const operands &p : pairs)
            put_line(out, p.a, p.b, exact(op, p.a, p.b));
        lines += pairs.size();
    }
    int err;
    if (!close_stream(out, &err))
        return write_error(err);
    if (sets & SET_CELLS)
        fprintf(stderr, "divvec: %" PRIu64 " lines; cells cover %d of %d reachable keys\n", lines,
                keys_covered(cs), reachable_count(cs));
    else
        fprintf(stderr, "divvec: %" PRIu64 " lines\n", lines);
    return 0;
}

// "OP:NAME" for a known OP, else NAME read as default_op.
static void split_score_arg(const char *arg, const op_info *default_op, const op_info **op,
                            const char **path)
{
    *op = default_op;
    *path = arg;
    const char *colon = strchr(arg, ':');
    if (!colon)
        return;
    const op_info *named = find_op(std::string(arg, (size_t)(colon - arg)));
    if (named) {
        *op = named;
        *path = colon + 1;
    }
}

static int score(char **files, int nfiles, const op_info *default_op, const div_table &t)
{
    std::vector<scored_line> lines;
    std::vector<const op_info *> ops;
    for (int i = 0; i < nfiles; i++) {
        const op_info *op;
        const char *path;
        split_score_arg(files[i], default_op, &op, &path);
        ops.push_back(op);
        std::string text;
        std::string err = read_file(path, text);
        if (!err.empty()) {
            fprintf(stderr, "divvec: %s\n", err.c_str());
            return 2;
        }
        size_t pos = 0;
        for (int n = 1; pos < text.size(); n++) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            div_vector v;
            const char *what = parse_vector(text.data() + pos, end - pos, v);
            if (what) {
                fprintf(stderr, "divvec: %s:%d: %s\n", path, n, what);
                return 2;
            }
            uint64_t want = exact(*op, v.dividend, v.divisor);
            if (v.result != want) {
                fprintf(stderr, "divvec: %s:%d: %s gives %016" PRIx64 ", not %016" PRIx64 "\n", path, n,
                        op->name, want, v.result);
                return 2;
            }
            uint64_t got = divide(*op, t, v.dividend, v.divisor);
            if (got != want) {
                fprintf(stderr, "divvec: %s:%d: the divider with this table gives %016" PRIx64 ", not %016" PRIx64 "\n",
                        path, n, got, want);
                return 1;
            }
            lines.push_back({ op, v.dividend, v.divisor, v.result });
            pos = end + 1;
        }
    }
    mutation_score s = score_lines(lines, ops, t);
    int survivors = 0;
    for (const mutant_fate &f : s.mutants)
        survivors += f.is == SURVIVES;
    int exposable = (int)s.mutants.size() - s.unexposable;
    int killed = exposable - survivors;
    printf("%zu %s %d of %d reachable keys\n", lines.size(), lines.size() == 1 ? "line reaches" : "lines reach",
           s.keys_reached, s.reachable);
    printf("%zu mutants: %d exposable, %d that no division exposes\n", s.mutants.size(), exposable,
           s.unexposable);
    // Per mille, rounded down, so that 100.0% means every one.
    int permille = exposable ? (int)((int64_t)killed * 1000 / exposable) : 1000;
    printf("killed %d of %d exposable mutants (%d.%d%%)\n", killed, exposable, permille / 10, permille % 10);
    const srt_model m; // the divider's: plagen's
    for (const mutant_fate &f : s.mutants) {
        if (f.is == SURVIVES)
            printf("survivor: key %s digit %d (table %d)\n", key_name(m, f.key).c_str(), f.digit, t.digit[f.key]);
    }
    for (const mutant_fate &f : s.mutants) {
        if (f.is == UNEXPOSABLE)
            printf("no division exposes: key %s digit %d (table %d)\n", key_name(m, f.key).c_str(), f.digit,
                   t.digit[f.key]);
    }
    int err;
    if (!close_stream(stdout, &err))
        return write_error(err);
    return survivors ? 1 : 0;
}

int main(int argc, char **argv)
{
    enum { OPT_OP = 256, OPT_SET, OPT_SCORE, OPT_VERSION };
    static const struct option longopts[] = {
        { "op",      required_argument, nullptr, OPT_OP },
        { "set",     required_argument, nullptr, OPT_SET },
        { "score",   no_argument,       nullptr, OPT_SCORE },
        { "help",    no_argument,       nullptr, 'h' },
        { "version", no_argument,       nullptr, OPT_VERSION },
        { nullptr,   0,                 nullptr, 0 },
    };
    const op_info *op = find_op("div");
    int sets = 0;
    bool scoring = false, count_given = false, seed_given = false;
    uint64_t count = 1000, seed = 1;
    const char *table_file = nullptr, *out_path = nullptr;
    int c;
    while ((c = getopt_long(argc, argv, ":n:s:t:o:h", longopts, nullptr)) != -1) {
        switch (c) {
        case OPT_OP:
            op = find_op(optarg);
            if (!op)
                return usage_error("unknown operation ", optarg);
            break;
        case OPT_SET:
            if (!parse_sets(optarg, &sets))
                return usage_error("unknown set in ", optarg);
            break;
        case OPT_SCORE: scoring = true; break;
        case 'n':
            if (!parse_count(optarg, &count))
                return usage_error("-n takes a whole number, not ", optarg);
            count_given = true;
            break;
        case 's':
            if (!parse_count(optarg, &seed))
                return usage_error("-s takes a whole number below 2^64, not ", optarg);
            seed_given = true;
            break;
        case 't': table_file = optarg; break;
        case 'o': out_path = optarg; break;
        case 'h':
            fputs(usage, stdout);
            fputs(help, stdout);
            {
                int err;
                return close_stream(stdout, &err) ? 0 : write_error(err);
            }
        case OPT_VERSION:
            fputs("divvec (SRT divider toolkit) 1.0\n", stdout);
            {
                int err;
                return close_stream(stdout, &err) ? 0 : write_error(err);
            }
        case ':': return usage_error("missing argument to ", argv[optind - 1]);
        default: return usage_error("unknown option ", argv[optind - 1]);
        }
    }
    if (scoring) {
        if (sets || count_given || seed_given || out_path)
            return usage_error("--score takes none of --set, -n, -s and -o", "");
        if (optind == argc)
            return usage_error("--score needs a vector file", "");
    } else if (optind < argc) {
        return usage_error("no operands without --score: ", argv[optind]);
    }

    div_table own;
    const div_table *t = &builtin_table();
    if (table_file) {
        std::string err = load_table(table_file, own);
        if (!err.empty()) {
            fprintf(stderr, "divvec: %s\n", err.c_str());
            return 2;
        }
        t = &own;
    }
    if (scoring)
        return score(argv + optind, argc - optind, op, *t);
    return generate(*op, *t, sets ? sets : SET_ALL, count, seed, out_path);
}
