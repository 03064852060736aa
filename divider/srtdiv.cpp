// srtdiv: divide as the radix-4 SRT divider does, bit for bit, or check a vector file.
#include "divider.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <string>
#include <vector>

static const char usage[] =
    "Usage: srtdiv [-u] [-v] [-t FILE] DIVIDEND DIVISOR\n"
    "       srtdiv [-u] [-t FILE] -c FILE [-m quotient|remainder]\n"
    "       srtdiv [-u] [-t FILE] --bench N\n";

static const char help[] =
    "Divides 64-bit integers as the radix-4 SRT divider does, bit for bit.\n"
    "Operands are decimal or 0x hexadecimal (the 64-bit pattern).\n"
    "  -u          unsigned operands (default: signed)\n"
    "  -v          one line per iteration: words, key, digit, quotient registers\n"
    "  -t FILE     the digits of the Verilog case table FILE, not plagen's\n"
    "  -c FILE     check each DIVIDEND_DIVISOR_RESULT line of FILE\n"
    "  -m MODE     what the file's results are: quotient or remainder\n"
    "              (default: remainder if the name begins with mod or rem,\n"
    "              quotient if with int or quot)\n"
    "  --bench N   divide N pseudo-random pairs, count their iterations\n"
    "  -h, --help  show this help\n"
    "  --version   show the version\n";

static int usage_error(const char *what, const char *arg)
{
    fprintf(stderr, "srtdiv: %s%s\n%s", what, arg, usage);
    return 2;
}

// A failed or short write: exit 1, never success.
static int finish()
{
    errno = 0;
    bool failed = fflush(stdout) != 0 || ferror(stdout);
    int err = errno;
    if (fclose(stdout) != 0 && !failed) {
        failed = true;
        err = errno;
    }
    if (!failed)
        return 0;
    fprintf(stderr, "srtdiv: write error: %s\n", err ? strerror(err) : "output not written");
    return 1;
}

// Decimal (a leading '-' only when signed) within the 64-bit range of the
// mode, or 0x and hex digits whose value fits 64 bits, taken as the pattern.
static bool parse_operand(const char *s, bool is_signed, uint64_t &v)
{
    uint64_t x = 0;
    if (s[0] == '0' && s[1] == 'x') {
        s += 2;
        if (!*s)
            return false;
        for (; *s; s++) {
            int h = hex_digit(*s);
            if (h < 0 || x >> 60)
                return false;
            x = x << 4 | (uint64_t)h;
        }
        v = x;
        return true;
    }
    bool neg = is_signed && *s == '-';
    s += neg;
    if (!*s)
        return false;
    // The magnitude's limit: 2^64 - 1 unsigned, 2^63 - 1 or 2^63 signed.
    uint64_t limit = !is_signed ? UINT64_MAX : neg ? (uint64_t)1 << 63 : INT64_MAX;
    for (; *s; s++) {
        if (*s < '0' || *s > '9')
            return false;
        unsigned d = (unsigned)(*s - '0');
        if (x > (limit - d) / 10)
            return false;
        x = x * 10 + d;
    }
    v = neg ? -x : x;
    return true;
}

static void put_word(u128 w)
{
    printf("%02x%016" PRIx64, (unsigned)(w >> 64), (uint64_t)w);
}

// The trace line of srtdiv(1); the design prints the same bytes.
static void trace_step(const div_step &s, void *)
{
    printf("iter %d: sum ", s.iter);
    put_word(s.sum);
    fputs(" carry ", stdout);
    put_word(s.carry);
    printf(" key %s q %d Q %016" PRIx64 " QM %016" PRIx64 "\n", key_name(s.key).c_str(), s.digit, s.q, s.qm);
}

static void put_result(const char *label, uint64_t x, bool is_signed)
{
    if (is_signed)
        printf("%s 0x%016" PRIx64 " %" PRId64 "\n", label, x, (int64_t)x);
    else
        printf("%s 0x%016" PRIx64 " %" PRIu64 "\n", label, x, x);
}

// The file's results from its name: 1 remainder, 0 quotient, -1 unknown.
static int mode_from_name(const char *path)
{
    const char *base = strrchr(path, '/');
    base = base ? base + 1 : path;
    if (!strncmp(base, "mod", 3) || !strncmp(base, "rem", 3))
        return 1;
    if (!strncmp(base, "int", 3) || !strncmp(base, "quot", 4))
        return 0;
    return -1;
}

// Every line through the model; 0 when all match, 1 otherwise, 2 on a bad line.
static int check_file(const char *path, bool remainder, bool is_signed, const div_table &t)
{
    std::string text;
    std::string err = read_file(path, text);
    if (!err.empty()) {
        fprintf(stderr, "srtdiv: %s\n", err.c_str());
        return 2;
    }
    // All lines first, so that a bad file reports nothing but the bad line.
    std::vector<div_vector> vecs;
    for (size_t pos = 0, line = 1; pos < text.size(); line++) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        div_vector v;
        if (const char *why = parse_vector(text.data() + pos, end - pos, v)) {
            fprintf(stderr, "srtdiv: %s:%zu: %s\n", path, line, why);
            return 2;
        }
        vecs.push_back(v);
        pos = end + 1;
    }
    key_hits keys{};
    size_t mismatches = 0;
    for (size_t i = 0; i < vecs.size(); i++) {
        const div_vector &v = vecs[i];
        div_result r = srt_divide(v.dividend, v.divisor, is_signed, t, key_hits_step, &keys);
        uint64_t got = remainder ? r.remainder : r.quotient;
        if (got != v.result) {
            mismatches++;
            printf("%s:%zu: %016" PRIx64 "_%016" PRIx64 "_%016" PRIx64 ": model gives %016" PRIx64 "\n",
                   path, i + 1, v.dividend, v.divisor, v.result, got);
        }
    }
    printf("%s: %zu %s, %zu mismatched; %d of %d reachable keys reached\n", path, vecs.size(),
           remainder ? "remainders" : "quotients", mismatches, reachable_keys_hit(keys),
           reachable_keys());
    int status = finish();
    return status ? status : mismatches ? 1 : 0;
}

// N pseudo-random pairs; the checksum ties the work to the output.
static int bench(uint64_t n, bool is_signed, const div_table &t)
{
    uint64_t seed = 1, sum = 0, steps = 0;
    for (uint64_t i = 0; i < n; i++) {
        uint64_t a = random_operand(seed, is_signed), b = random_operand(seed, is_signed);
        div_result r = srt_divide(a, b, is_signed, t);
        sum = sum * 31 + (r.quotient ^ r.remainder);
        steps += (uint64_t)srt_iterations(a, b, is_signed);
    }
    printf("%" PRIu64 " divisions, %" PRIu64 " iterations, checksum %016" PRIx64 "\n", n, steps, sum);
    return finish();
}

int main(int argc, char **argv)
{
    enum { OPT_VERSION = 256, OPT_BENCH };
    static const option longopts[] = {
        { "help",    no_argument,       nullptr, 'h' },
        { "version", no_argument,       nullptr, OPT_VERSION },
        { "bench",   required_argument, nullptr, OPT_BENCH },
        { nullptr,   0,                 nullptr, 0 },
    };
    bool is_signed = true, verbose = false;
    const char *table_file = nullptr, *check = nullptr, *mode = nullptr, *bench_n = nullptr;
    // Operands may come anywhere; one that begins with '-' and a digit is a
    // negative number, not options.
    std::vector<const char *> operands;
    opterr = 0;
    while (optind < argc) {
        const char *arg = argv[optind];
        if (arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9') {
            operands.push_back(arg);
            optind++;
            continue;
        }
        int c = getopt_long(argc, argv, "+:uvt:c:m:h", longopts, nullptr);
        if (c == -1) {
            // At an operand, or past "--", after which all are operands.
            if (optind < argc && (argv[optind][0] != '-' || !argv[optind][1])) {
                operands.push_back(argv[optind++]);
                continue;
            }
            while (optind < argc)
                operands.push_back(argv[optind++]);
            break;
        }
        // A long option's error names it whole; a short one's, its letter.
        bool is_long = optopt == 0 || optopt >= 256 || !strncmp(argv[optind - 1], "--help", 6);
        char letter[3] = { '-', (char)optopt, 0 };
        const char *opt = is_long ? argv[optind - 1] : letter;
        switch (c) {
        case 'u': is_signed = false; break;
        case 'v': verbose = true; break;
        case 't': table_file = optarg; break;
        case 'c': check = optarg; break;
        case 'm': mode = optarg; break;
        case 'h':
            fputs(usage, stdout);
            fputs(help, stdout);
            return finish();
        case OPT_VERSION:
            puts("srtdiv (SRT divider toolkit) 1.0");
            return finish();
        case OPT_BENCH: bench_n = optarg; break;
        case ':': return usage_error("missing argument to ", opt);
        default: return usage_error("unknown option ", opt);
        }
    }
    int remainder = -1;
    if (mode) {
        if (!strcmp(mode, "quotient"))
            remainder = 0;
        else if (!strcmp(mode, "remainder"))
            remainder = 1;
        else
            return usage_error("-m takes quotient or remainder, not ", mode);
    }
    if (check || bench_n) {
        if (check && bench_n)
            return usage_error("-c and --bench exclude each other", "");
        if (verbose)
            return usage_error("-v traces one division, not ", check ? "-c" : "--bench");
        if (!operands.empty())
            return usage_error("no operands with -c or --bench: ", operands[0]);
    } else {
        if (mode)
            return usage_error("-m goes with -c", "");
        if (operands.size() != 2)
            return usage_error(operands.size() < 2 ? "missing operand" : "too many operands", "");
    }
    uint64_t n = 0;
    if (bench_n && !parse_operand(bench_n, false, n))
        return usage_error("--bench takes a count, not ", bench_n);
    if (check && remainder < 0 && (remainder = mode_from_name(check)) < 0)
        return usage_error("give -m: quotient or remainder cannot be told from the name ", check);
    uint64_t a = 0, b = 0;
    if (!check && !bench_n) {
        const char *what = is_signed ? "not a signed 64-bit operand: " : "not an unsigned 64-bit operand: ";
        if (!parse_operand(operands[0], is_signed, a))
            return usage_error(what, operands[0]);
        if (!parse_operand(operands[1], is_signed, b))
            return usage_error(what, operands[1]);
    }

    div_table own;
    const div_table *t = &builtin_table();
    if (table_file) {
        std::string err = load_table(table_file, own);
        if (!err.empty()) {
            fprintf(stderr, "srtdiv: %s\n", err.c_str());
            return 2;
        }
        t = &own;
    }

    if (check)
        return check_file(check, remainder == 1, is_signed, *t);
    if (bench_n)
        return bench(n, is_signed, *t);
    div_result r = srt_divide(a, b, is_signed, *t, verbose ? trace_step : nullptr);
    put_result("quotient ", r.quotient, is_signed);
    put_result("remainder", r.remainder, is_signed);
    return finish();
}
