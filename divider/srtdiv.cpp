// srtdiv: divide as the SRT divider of a table does, bit for bit, or check a vector file.
#include "cli.h"
#include "diagram.h"
#include "divider.h"
#include "keys_hit.h"
#include "load.h"
#include "options.h"
#include "reach.h"
#include "vectors.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <string>
#include <vector>

// Runs one command from start to exit status: options become a settings object, conflicts refuses
// combinations that make no sense, load_divider builds the divider from a table, and one of five
// modes then works on it. The modes list unreachable keys, print design parameters, check a file,
// run the bench, or divide one pair, which is what happens when no other mode is named. parse_args
// and conflicts return -1 to go on, and anything else is the exit status. The order matters: later
// steps rely on conflicts having refused clashing options and having counted the operands.
static const char help_head[] =
    "usage: srtdiv [MODEL] [-t FILE] [--xlen N] [-u] [-v] DIVIDEND DIVISOR\n"
    "       srtdiv [MODEL] [-t FILE] [--xlen N] [-u] -c [OP:]FILE [--op OP]\n"
    "       srtdiv [MODEL] [-t FILE] [--xlen N] [-u] --bench N\n"
    "       srtdiv [MODEL] [-t FILE] [--xlen N] [-u] --svg FILE DIVIDEND DIVISOR\n"
    "       srtdiv [MODEL] [-t FILE] [--xlen N] [-k K] [--constant-time] --params\n"
    "       srtdiv [MODEL] [-t FILE] [--xlen N] --unreachable\n"
    "Divides XLEN-bit integers as the SRT divider of a selection table does, bit\n"
    "for bit: radix 2, 4 or 8, carry-save or non-redundant residual.\n"
    "Operands are decimal or 0x and at most XLEN/4 hexadecimal digits (the pattern).\n"
    "  -t FILE       the table, a Verilog case statement (srtgen's or plagen's);\n"
    "                without it, plagen's, built in (the default model only)\n"
    "MODEL: the table's estimate model, as srtgen takes it:\n";

// Printed after help_head and model_usage, which parse_args joins into one text for -h. An option
// added to the switch there needs its line here, as nothing ties the two together.
static const char help_tail[] =
    "  --xlen N      the word length: 8, 16, 32 or 64 (default 64)\n"
    "  -u            unsigned operands (default: signed)\n"
    "  -v            one line per iteration: words, key, digit, quotient registers\n"
    "  -c FILE       check each DIVIDEND_DIVISOR_RESULT line of FILE, XLEN/4\n"
    "                hex digits each; OP:FILE names the operation\n"
    "  --op OP       the operation of the file's results: div divu rem remu, or\n"
    "                divw divuw remw remuw at XLEN 64 (default: rem or remu if the\n"
    "                name begins with mod or rem, div or divu if with int or quot)\n"
    "  -m MODE       quotient or remainder: --op div or rem (divu, remu with -u)\n"
    "  --bench N     divide N pseudo-random pairs, count their iterations\n"
    "  --svg FILE    draw the table's P-D diagram into FILE with the division's\n"
    "                path: a numbered point (d, y) per iteration\n"
    "  --params      print the design's Verilog parameters, NAME=VALUE a line\n"
    "                (iverilog -P, verilator -G and Yosys's -chparam take them)\n"
    "  -k K          with --params: iterations a clock, 1 or 2 (default 1)\n"
    "  --constant-time  with --params: the design whose every division takes\n"
    "                the worst case's clocks (CONST_TIME=1)\n"
    "  --unreachable list the keys that no division at XLEN looks up, proven,\n"
    "                of those a converging division could touch: don't-cares\n"
    "  -h, --help    show this help\n"
    "  --version     show the version\n";

// What the command line said, mostly still as text. The pointers point into argv, so nothing here
// owns or frees them.
struct settings {
    model_options model;  // as given, the defaults not yet applied
    bool is_signed = true, verbose = false;
    int xlen = 64;
    // Null means that the option was not given, and conflicts tests for that. The text is judged
    // later: bench_n in srtdiv, op and mode in given_op, and check in choose_op.
    const char *table_file = nullptr, *check = nullptr, *mode = nullptr, *op = nullptr, *bench_n = nullptr;
    const char *svg = nullptr;
    bool params = false, const_time = false, unreachable = false;
    // k_given tells an explicit -k 1 from the default 1, so that -k 1 without --params can be
    // refused like -k 2.
    int k = 1, k_given = 0;
    std::vector<const char *> operands;
};

static uint64_t mask_of(int xlen)
{
    // A shift by 64 is undefined for a 64-bit type, so the full word is a case of its own. For 8
    // the other branch gives 0x100 - 1 = 0xff.
    return xlen == 64 ? ~(uint64_t)0 : ((uint64_t)1 << xlen) - 1;
}

// 0x and 1 to xlen/4 hex digits (the pattern), or decimal within the xlen-bit
// range of the mode (a leading '-' only when signed).
static bool parse_operand(const char *s, bool is_signed, int xlen, uint64_t *v)
{
    // Both cases of the hex digits, laid out so that a character's index modulo 16 is its value:
    // 'a' is at 10, and 'A' at 26, with 26 % 16 = 10.
    static const char hex[] = "0123456789abcdef0123456789ABCDEF";
    if (s[0] == '0' && s[1] == 'x') {
        size_t n = strlen(s + 2);
        // The digit limit also keeps x from overflowing: 16 digits fill 64 bits exactly. Leading
        // zeros count, so 0x001 is refused at 8 bits, where two digits are the most.
        if (n == 0 || n > (size_t)xlen / 4)
            return false;
        uint64_t x = 0;
        for (const char *p = s + 2; *p; p++) {
            const char *at = strchr(hex, *p);
            if (!*p || !at)
                return false;
            // For 0x1F, '1' makes x 1; 'F' is at index 31, 31 % 16 = 15, and x becomes 1 << 4 | 15
            // = 31.
            x = x << 4 | (uint64_t)((at - hex) % 16);
        }
        *v = x;
        return true;
    }
    // Unsigned operands leave neg false, so a '-' stays in the text that parse_count gets. When
    // neg is true, s + neg steps over the sign and just the magnitude is parsed.
    bool neg = is_signed && *s == '-';
    // The magnitude's limit: 2^X - 1 unsigned, 2^(X-1) - 1 or 2^(X-1) signed.
    uint64_t top = (uint64_t)1 << (xlen - 1);
    // At 8 bits top is 128, so the limit is 255 unsigned, 128 after a '-' and 127 otherwise: -128
    // is taken and 128 is not. The negation below wraps modulo 2^64 and the mask cuts it to the
    // pattern, so -5 becomes 0xfb.
    uint64_t limit = !is_signed ? mask_of(xlen) : neg ? top : top - 1, x;
    if (!parse_count(s + neg, limit, &x))
        return false;
    *v = (neg ? -x : x) & mask_of(xlen);
    return true;
}

// What a division's steps go to: the trace, the diagram's path, or both.
struct watch {
    // Both pointers are borrowed: the divider and the path must outlive the srt_divide call that
    // reports the steps. A null path means that no diagram is wanted.
    const divider *d;
    bool trace;
    std::vector<path_point> *path;
};

// The trace line; the point (d, y): d = B/2^XLEN and y = r*w before the
// digit is chosen, exact in rationals and rounded once to doubles.
static void watch_step(const srt_step &s, void *ctx)
{
    // srt_divide hands back the ctx it was given, so it must be a watch whenever this function is
    // the callback.
    const watch &w = *static_cast<const watch *>(ctx);
    if (w.trace)
        out_put(trace_line(*w.d, s));
    if (w.path) {
        // The residual may be held as two words, sum and carry, so it is resolved to one signed
        // number before the radix scales it. That number is an integer with frac_bits fraction
        // bits, which ldexp then takes off by an exact power of two. In the same way a divisor of
        // 192 at 8 bits becomes 192/256 = 0.75.
        s128 y = residual_value(*w.d, s.sum, s.carry) * w.d->t.m.radix;
        w.path->push_back({ ldexp((double)s.divisor, -w.d->xlen), ldexp((double)y, -w.d->frac_bits) });
    }
}

// Prints the pattern padded to xlen/4 hex digits, then its decimal value. The signed value comes
// from flipping the sign bit and subtracting it again: at 8 bits 0xfb ^ 0x80 = 0x7b, and 0x7b -
// 0x80 = -5. This needs x to be zero above xlen.
static void put_result(const char *label, uint64_t x, bool is_signed, int xlen)
{
    uint64_t top = (uint64_t)1 << (xlen - 1);
    if (is_signed)
        out_printf("%s 0x%0*" PRIx64 " %" PRId64 "\n", label, xlen / 4, x, (int64_t)((x ^ top) - top));
    else
        out_printf("%s 0x%0*" PRIx64 " %" PRIu64 "\n", label, xlen / 4, x, x);
}

// The operation that --op or -m gives: 0 with *op set (nullptr for none),
// or 2 after the usage error.
static int given_op(const settings &s, const op_info **op)
{
    *op = nullptr;
    // *op is assigned inside the test, so a name that find_op knows is already stored when the
    // test fails and control goes on. With --op given, conflicts has ruled out -m, so the code
    // below does not replace it.
    if (s.op && !(*op = find_op(s.op)))
        return usage_error("--op takes div divu rem remu divw divuw remw remuw, not " + shown(s.op));
    if (!s.mode)
        return 0;
    if (strcmp(s.mode, "quotient") && strcmp(s.mode, "remainder"))
        return usage_error("-m takes quotient or remainder, not " + shown(s.mode));
    // -m names just the kind of result; the signedness comes from -u. So -m remainder with -u is
    // remu, and without it rem.
    bool rem = !strcmp(s.mode, "remainder");
    *op = find_op(s.is_signed ? (rem ? "rem" : "div") : (rem ? "remu" : "divu"));
    return 0;
}

// Every line through the model; 0 when all match, 1 otherwise, 2 on a bad file.
static int check_file(const settings &s, const divider &full)
{
    const op_info *given;
    // Nonzero means that the usage error has been printed and its status is passed on; with 0,
    // given may still be null, when neither --op nor -m was used.
    if (int status = given_op(s, &given))
        return status;
    // c.op can come from the file's prefix, from the option or from the file's name, and stays
    // null when none of them settles it. The checks below run before the file is read, so a
    // contradictory command line is reported first.
    op_choice c = choose_op(s.check, given, !s.is_signed);
    // An option that the file's own prefix overrides would do nothing.
    if (c.from == FROM_PREFIX && given)
        return usage_error(std::string(s.mode ? "-m" : "--op") + " reads no file: " + shown(s.check) +
                           " names its operation before the colon");
    // riscv_ops holds each signed operation just before its unsigned one.
    if (c.op && c.op->is_signed && !s.is_signed)
        return usage_error(std::string("-u with ") + c.op->name + ", a signed operation: " + (c.op + 1)->name +
                           " is the unsigned one");
    // The path is empty both for an empty argument and for a prefix with nothing after it, such as
    // div:, and the message tells the two apart.
    if (c.path.empty())
        return usage_error("-c " + shown(s.check) + ": no file name" + (*s.check ? " after the operation" : ""));
    const std::string name = name_shown(c.path);
    const int digits = full.xlen / 4;
    std::vector<test_vector> vecs;
    std::string why;
    if (!read_vectors(c.path.c_str(), digits, &vecs, &why))
        return fail(2, why);
    // The file is already read here, so its lines can help to choose the hint. The command still
    // ends in a usage error: an operation that fits is suggested, not assumed.
    if (!c.op) {
        // The hint names an operation of the signedness given that every line fits, if one does.
        const char *hint = s.is_signed ? "rem" : "remu";
        for (const op_info &op : riscv_ops) {
            std::string no;
            // A fit is tried only for 64-bit operations on full-length fields, so at a shorter
            // --xlen the hint stays rem or remu. The reason in no is dropped, since a misfit just
            // moves on to the next operation.
            if (op.is_signed == s.is_signed && op.width == 64 && digits == VECTOR_DIGITS &&
                check_vectors(c.path.c_str(), op, vecs, &no)) {
                hint = op.name;
                break;
            }
        }
        return usage_error(op_needed(c.path, hint));
    }
    // A w form divides the low halves at 32 bits: a 64-bit machine's.
    divider half;
    // half is declared outside this block because d below may refer to it until the function ends.
    // It stays unbuilt for the other operations, which use full.
    if (c.op->width == 32) {
        if (full.xlen != 64)
            return usage_error(std::string(c.op->name) + " is a 64-bit machine's: no --xlen " +
                               std::to_string(full.xlen));
        make_divider(full.t, 32, &half); // the model works at 64 bits, so at 32
    }
    // Bits above a w form's 32 are bad input, as divvec --score has them, not a mismatch.
    if (!check_operands(c.path.c_str(), *c.op, vecs, &why))
        return fail(2, why);
    const divider &d = c.op->width == 32 ? half : full;
    // One record for the whole file: note_key_hit adds to it in every division, so the coverage
    // counted below is that of all the lines together.
    keys_hit hit(d.t.m);
    size_t mismatches = 0;
    for (size_t i = 0; i < vecs.size(); i++) {
        const test_vector &v = vecs[i];
        div_result r = srt_divide(v.dividend, v.divisor, c.op->is_signed, d, note_key_hit, &hit);
        // The model's result is put in the operation's canonical form before the comparison,
        // because a w form is divided at 32 bits while the file's field has the full 64-bit
        // length.
        uint64_t got = canonical(*c.op, c.op->remainder ? r.remainder : r.quotient);
        if (got != v.result) {
            mismatches++;
            out_printf("%s:%zu: %s_%s_%s: model gives %s\n", name.c_str(), i + 1,
                       vector_field(v.dividend, digits).c_str(), vector_field(v.divisor, digits).c_str(),
                       vector_field(v.result, digits).c_str(), vector_field(got, digits).c_str());
        }
    }
    // Coverage is counted against the keys that key_reachable admits, and the proof then explains
    // part of the gap. With 90 of 100 reached and 4 proven unreachable, the line reads 10 not
    // reached, 4 of them proven unreachable.
    const int reached = reachable_keys_hit(d.t.m, hit);
    std::string results = std::string(c.op->remainder ? "remainder" : "quotient") + (vecs.size() == 1 ? "" : "s");
    // Of the reachable keys those that no division looks up, by proof, so that a file is not asked to reach them.
    int unreachable = unreachable_count(d, reach_keys(d));
    const int reachable = reachable_keys(d.t.m);
    out_printf("%s: %zu %s, %zu mismatched; %d of %d reachable keys reached; of the %d not reached, %d %s proven "
               "unreachable\n",
               name.c_str(), vecs.size(), results.c_str(), mismatches, reached, reachable, reachable - reached,
               unreachable, unreachable == 1 ? "is" : "are");
    // A failure to write the output outranks the mismatches: the caller must not take a cut-off
    // report for a complete one.
    int status = out_status();
    return status ? status : mismatches ? 1 : 0;
}

// The keys that reach_keys proves no division looks up, of those that
// key_reachable admits, one a line as srtcheck names keys; the count on
// standard error. 1 when the proof stopped, with why.
static int list_unreachable(const divider &d)
{
    key_reach r = reach_keys(d);
    if (!r.why.empty())
        return fail(1, "the reach proof stopped, proving no key unreachable: " + r.why);
    // Both tests are needed: a key that key_reachable already rules out is not listed, since the
    // list is of what the proof adds to that simpler test.
    for (int key = 0; key < key_count(d.t.m); key++)
        if (key_reachable(d.t.m, key) && !r.may[(size_t)key])
            out_put(key_name(d.t.m, key) + "\n");
    if (int status = out_status())
        return status;
    // fail is used here with status 0 for its message alone, which keeps the count out of standard
    // output, where each line is a key.
    return fail(0, std::to_string(unreachable_count(d, r)) + " of " + std::to_string(reachable_keys(d.t.m)) +
                       " reachable keys proven unreachable at XLEN " + std::to_string(d.xlen));
}

// N pseudo-random pairs; the checksum ties the work to the output.
static int bench(uint64_t n, bool is_signed, const divider &d)
{
    // The seed is fixed, so runs with the same N, word length, signedness and table can be
    // compared by their checksum.
    uint64_t seed = 1, sum = 0, steps = 0;
    for (uint64_t i = 0; i < n; i++) {
        // The two initializers run in order, a before b. As arguments of one call they would have
        // no fixed order, and the pairs could differ between compilers.
        uint64_t a = splitmix_operand(seed, is_signed, d.xlen), b = splitmix_operand(seed, is_signed, d.xlen);
        div_result r = srt_divide(a, b, is_signed, d);
        // The factor 31 makes the order of the results count: two results x and y give 31x + y,
        // not x + y. Unsigned arithmetic wraps modulo 2^64, so a large N is no problem.
        sum = sum * 31 + (r.quotient ^ r.remainder);
        steps += (uint64_t)r.iterations;
    }
    out_printf("%" PRIu64 " divisions, %" PRIu64 " iterations, checksum %016" PRIx64 "\n", n, steps, sum);
    return out_status();
}

// The options into *s: -1 to go on, else the exit status.
static int parse_args(int argc, char **argv, settings *s)
{
    // The long options without a letter are numbered from OPT_FIRST_OWN, so that their codes stay
    // apart from those below it; add new ones to this list.
    enum { OPT_VERSION = OPT_FIRST_OWN, OPT_BENCH, OPT_XLEN, OPT_OP, OPT_SVG, OPT_PARAMS, OPT_CONST_TIME, OPT_UNREACHABLE };
    const std::vector<option> longopts = model_longopts({
        { "help",    no_argument,       nullptr, 'h' },
        { "version", no_argument,       nullptr, OPT_VERSION },
        { "bench",   required_argument, nullptr, OPT_BENCH },
        { "xlen",    required_argument, nullptr, OPT_XLEN },
        { "op",      required_argument, nullptr, OPT_OP },
        { "svg",     required_argument, nullptr, OPT_SVG },
        { "params",  no_argument,       nullptr, OPT_PARAMS },
        { "constant-time", no_argument, nullptr, OPT_CONST_TIME },
        { "unreachable", no_argument,   nullptr, OPT_UNREACHABLE },
    });
    // The '+' stops getopt_long at the first operand instead of letting it reorder argv, since the
    // loop collects operands itself. The ':' makes a missing argument come back as ':' rather than
    // '?', so that option_error can tell the two apart.
    const std::string shorts = "+:" + model_shortopts() + "uvt:c:m:k:h";
    const char *xlen = nullptr;
    options_seen seen;
    opterr = 0;
    while (optind < argc) {
        // An operand may come anywhere; one that begins with '-' and a digit
        // is a negative number, not options.
        const char *arg = argv[optind];
        // This must come before getopt_long, which would read -5 as an option named 5. A number
        // that is an option's argument does not get here, because getopt_long consumes it together
        // with its option.
        if (arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9') {
            s->operands.push_back(arg);
            optind++;
            continue;
        }
        int c = getopt_long(argc, argv, shorts.c_str(), longopts.data(), nullptr);
        if (c == -1) {
            // At an operand, or past "--", after which all are operands.
            if (optind < argc && (argv[optind][0] != '-' || !argv[optind][1])) {
                // getopt_long does not step over an operand, so optind is advanced here; without
                // that the loop would stop at the same word for good. A lone "-" counts as an
                // operand too.
                s->operands.push_back(argv[optind++]);
                continue;
            }
            while (optind < argc)
                s->operands.push_back(argv[optind++]);
            break;
        }
        // Only options with an argument are checked for repetition, as a second value would
        // silently replace the first. A repeated flag such as -u just sets the same value again.
        if (optarg && once(&seen, c, argv))
            return 2;
        // 0 means that the option is not one of the model's and the switch below must handle it; 2
        // is an error, and another nonzero value means that it was stored.
        int taken = take_model_option(c, optarg, &s->model);
        if (taken == 2)
            return 2;
        if (taken)
            continue;
        switch (c) {
        case 'u': s->is_signed = false; break;
        case 'v': s->verbose = true; break;
        case 't':
            if (!*optarg)
                return usage_error("-t takes a table's file name, not \"\"");
            s->table_file = optarg;
            break;
        case 'c': s->check = optarg; break;
        case 'm': s->mode = optarg; break;
        // Help and version return at once, so they win over whatever follows them, but an error in
        // an earlier argument has already ended the run.
        case 'h': return print_help((std::string(help_head) + model_usage + help_tail).c_str());
        case OPT_VERSION: return print_version();
        case OPT_BENCH: s->bench_n = optarg; break;
        case OPT_XLEN: xlen = optarg; break;
        case OPT_OP: s->op = optarg; break;
        case OPT_SVG:
            if (!*optarg)
                return usage_error("--svg takes a file name, not \"\"");
            s->svg = optarg;
            break;
        case OPT_PARAMS: s->params = true; break;
        case OPT_CONST_TIME: s->const_time = true; break;
        case OPT_UNREACHABLE: s->unreachable = true; break;
        case 'k':
            if (!parse_choice(optarg, { 1, 2 }, &s->k))
                return usage_error("-k takes 1 or 2, not " + shown(optarg));
            s->k_given = 1;
            break;
        default: return option_error(c, argv, longopts.data());
        }
    }
    s->xlen = 64;
    // Parsed after the loop, so a bad word length is reported only when the rest of the options
    // could be read. The operands wait for srtdiv, as their range depends on it and on -u, which
    // may follow them.
    if (xlen && !parse_choice(xlen, { 8, 16, 32, 64 }, &s->xlen))
        return usage_error("--xlen takes 8, 16, 32 or 64, not " + shown(xlen));
    return -1;
}

// The combinations that make no sense: -1 when none, else 2 after the message.
static int conflicts(const settings &s)
{
    // This mode is tested first, so --params given with it is refused here and the block below
    // need not look for --unreachable. The chain names just the first clash it finds. The table,
    // the model and --xlen are not in it, because they choose the divider that the proof is about.
    if (s.unreachable) {
        const char *other = s.params ? "--params" : s.check ? "-c" : s.bench_n ? "--bench" : s.svg ? "--svg"
                          : s.verbose ? "-v" : !s.is_signed ? "-u" : s.mode ? "-m" : s.op ? "--op"
                          : s.k_given ? "-k" : s.const_time ? "--constant-time" : nullptr;
        if (other)
            return usage_error(std::string("--unreachable lists the keys of every division, signed or unsigned: no ") +
                               other);
        if (!s.operands.empty())
            return usage_error("no operands with --unreachable: " + shown(s.operands[0]));
        return -1;
    }
    // -k and --constant-time are missing from this chain because they belong to this mode.
    if (s.params) {
        const char *other = s.check ? "-c" : s.bench_n ? "--bench" : s.svg ? "--svg" : s.verbose ? "-v"
                          : !s.is_signed ? "-u" : s.mode ? "-m" : s.op ? "--op" : nullptr;
        if (other)
            return usage_error(std::string("--params prints the design's parameters: no ") + other);
        if (!s.operands.empty())
            return usage_error("no operands with --params: " + shown(s.operands[0]));
        return -1;
    }
    // Both modes above have returned by now, so either option here was given without --params.
    if (s.k_given || s.const_time)
        return usage_error(std::string(s.k_given ? "-k" : "--constant-time") + " goes with --params");
    if (s.check || s.bench_n) {
        if (s.check && s.bench_n)
            return usage_error("-c and --bench exclude each other");
        if (s.verbose || s.svg)
            return usage_error(std::string(s.verbose ? "-v traces" : "--svg draws") + " one division, not " +
                               (s.check ? "-c" : "--bench"));
        if (!s.operands.empty())
            return usage_error("no operands with -c or --bench: " + shown(s.operands[0]));
        if (s.mode && s.op)
            return usage_error("-m and --op exclude each other");
    } else {
        if (s.mode || s.op)
            return usage_error(std::string(s.mode ? "-m" : "--op") + " goes with -c");
        // srtdiv indexes operands[0] and operands[1] without a test of its own, and relies on this
        // count.
        if (s.operands.size() != 2)
            return usage_error(s.operands.size() < 2 ? "missing operand"
                                                     : "too many operands: " + shown(s.operands[2]));
    }
    // The table is read before the diagram is written: one file for both would lose it.
    if (s.svg && s.table_file && same_file(s.svg, s.table_file))
        return usage_error("--svg " + name_shown(s.svg) + " would overwrite the table " + name_shown(s.table_file));
    return -1;
}

static int srtdiv(int argc, char **argv)
{
    settings s;
    int status = parse_args(argc, argv, &s);
    if (status >= 0)
        return status;
    if ((status = conflicts(s)) >= 0)
        return status;
    uint64_t n = 0, a = 0, b = 0;
    // The count and the operands are parsed before the table is loaded, so a mistyped number is
    // reported without reading any file. A count of 0 divides nothing and prints zeros.
    if (s.bench_n && !parse_count(s.bench_n, UINT64_MAX, &n))
        return usage_error("--bench takes a count, not " + shown(s.bench_n));
    if (!s.check && !s.bench_n && !s.params && !s.unreachable) {
        std::string what = std::string(s.is_signed ? "not a signed " : "not an unsigned ") + std::to_string(s.xlen) +
                           "-bit operand: ";
        if (!parse_operand(s.operands[0], s.is_signed, s.xlen, &a))
            return usage_error(what + shown(s.operands[0]));
        if (!parse_operand(s.operands[1], s.is_signed, s.xlen, &b))
            return usage_error(what + shown(s.operands[1]));
    }
    divider d;
    std::string why;
    bool usage;
    table_needs needs;
    // The table must be usable as a case statement, the form in which -t takes it.
    needs.case_form = true;
    // On failure, usage says whose fault it was: a wrong use of the options gets the usage error,
    // and a table that cannot be used ends with status 2 and the reason.
    if (!load_divider(s.table_file, s.model, s.xlen, needs, &d, &why, &usage))
        return usage ? usage_error(why) : fail(2, why);
    if (s.params) {
        for (const auto &p : design_params(d.t.m, d.xlen, s.k, s.const_time))
            out_printf("%s=%d\n", p.first.c_str(), p.second);
        return out_status();
    }
    if (s.unreachable)
        return list_unreachable(d);
    if (s.check)
        return check_file(s, d);
    if (s.bench_n)
        return bench(n, s.is_signed, d);
    std::vector<path_point> path;
    // w holds pointers to d and path, both locals that live to the end of this function. The path
    // pointer stays null without --svg, so -v alone stores no points.
    watch w{ &d, s.verbose, s.svg ? &path : nullptr };
    // Without -v or --svg there is no callback, and the steps are not reported at all; w is still
    // passed but goes unread.
    div_result r = srt_divide(a, b, s.is_signed, d, s.verbose || s.svg ? watch_step : nullptr, &w);
    put_result("quotient ", r.quotient, s.is_signed, s.xlen);
    put_result("remainder", r.remainder, s.is_signed, s.xlen);
    // The diagram only once the results are written.
    if ((status = out_status()))
        return status;
    // The exit status is then that of writing the diagram, so a failed write shows even though the
    // results have been printed.
    return s.svg ? write_file(s.svg, svg_diagram(d.t, path)) : 0;
}

int main(int argc, char **argv)
{
    return cli_main("srtdiv", srtdiv, argc, argv);
}
