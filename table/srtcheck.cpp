// srtcheck: prove an SRT quotient-digit selection table admissible, exactly, or show where it fails.
#include "diagram.h"
#include "margins.h"
#include "options.h"
#include "srt_table.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <string>
#include <vector>

__extension__ typedef __int128 i128;

static const char usage_head[] =
    "usage: srtcheck [options] [FILE]\n"
    "Checks exactly that the SRT quotient-digit selection table in FILE (standard\n"
    "input when FILE is - or absent) keeps every converging division bounded.\n"
    "The table is a Verilog case statement as plagen prints it, or rows of\n"
    "thresholds m_A .. m_(-A+1), one row per divisor entry.\n";
static const char usage_tail[] =
    "  --margins     also print the thresholds that keep the table admissible\n"
    "  --svg FILE    draw the table's P-D diagram into FILE\n"
    "  -h, --help    print this help and exit\n"
    "  --version     print the version and exit\n"
    "Exit status: 0 admissible, 1 not admissible or a failed write, 2 bad input.\n";

static int bad_usage(const std::string &what)
{
    fprintf(stderr, "srtcheck: %s\n", what.c_str());
    return 2;
}

// The whole input, or false with errno set.
static bool slurp(FILE *in, std::string *text)
{
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0)
        text->append(buf, n);
    return !ferror(in);
}

static std::string fraction(ratio r)
{
    if (r.den == 1)
        return std::to_string(r.num);
    return std::to_string(r.num) + "/" + std::to_string(r.den);
}

static ratio sum(ratio x, ratio y, int sign)
{
    i128 num = (i128)x.num * y.den + sign * (i128)y.num * x.den, den = (i128)x.den * y.den;
    i128 g = num < 0 ? -num : num, h = den;
    while (h != 0) {
        i128 t = g % h;
        g = h;
        h = t;
    }
    return { (long long)(num / g), (long long)(den / g) };
}

// x < y
static bool below(ratio x, ratio y)
{
    return (i128)x.num * y.den < (i128)y.num * x.den;
}

static std::string signed_digit(int k)
{
    return (k > 0 ? "+" : "") + std::to_string(k);
}

static std::string key_text(const srt_table &t, int key)
{
    if (!t.constants)
        return key_name(t.m, key);
    return "row " + std::to_string(key_row(t.m, key)) + ", estimate " + std::to_string(key_estimate(t.m, key));
}

// The report: a line per failing key, then the counts and the verdict.
// Returns whether the table is admissible.
static bool report(const srt_table &t)
{
    const srt_model &m = t.m;
    int reachable = 0, failing = 0, tight_key = -1;
    ratio tight = { 0, 1 };
    for (int key = 0; key < key_count(m); key++) {
        int k = t.digit[key];
        ratio slack;
        if (!digit_slack(m, key, k, &slack))
            continue;
        reachable++;
        if (tight_key < 0 || below(slack, tight)) {
            tight = slack;
            tight_key = key;
        }
        failure f;
        if (digit_admissible(m, key, k, &f))
            continue;
        failing++;
        ratio bound = sum(f.y, f.excess, f.above ? -1 : 1);
        printf("%s: digit %s at d = %s, y = %s is %s (k %s rho)d = %s by %s\n", key_text(t, key).c_str(),
               signed_digit(k).c_str(), fraction(f.d).c_str(), fraction(f.y).c_str(), f.above ? "above" : "below",
               f.above ? "+" : "-", fraction(bound).c_str(), fraction(f.excess).c_str());
    }
    printf("keys: %d, reachable: %d, don't-care: %d\n", key_count(m), reachable, key_count(m) - reachable);
    if (tight_key >= 0)
        printf("smallest margin: %s at %s (digit %s)\n", fraction(tight).c_str(), key_text(t, tight_key).c_str(),
               signed_digit(t.digit[tight_key]).c_str());
    if (failing)
        printf("not admissible: %d %s\n", failing, failing == 1 ? "key fails" : "keys fail");
    else
        printf("admissible\n");
    return failing == 0;
}

// The threshold ranges, one line per divisor entry, with the table's own
// thresholds where its digits never fall along the row.
static void print_margins(const srt_table &t)
{
    const srt_model &m = t.m;
    std::vector<row_margins> rm = table_margins(m);
    // cells[row + 1][column]; row 0 holds the heads
    std::vector<std::vector<std::string>> cells(rm.size() + 1);
    cells[0].push_back("row");
    cells[0].push_back("d from");
    for (int k = m.a; k > -m.a; k--)
        cells[0].push_back("m_" + std::to_string(k));
    for (int row = 0; row < (int)rm.size(); row++) {
        std::vector<std::string> &line = cells[row + 1];
        long long num = (1LL << m.dbits) + row, den = 2LL << m.dbits;
        while (num % 2 == 0) {
            num /= 2;
            den /= 2;
        }
        line.push_back(std::to_string(row));
        line.push_back(std::to_string(num) + "/" + std::to_string(den));
        std::vector<int> own;
        bool has_own = row_thresholds(t, row, &own);
        for (int i = 0; i < 2 * m.a; i++) {
            const row_margins &r = rm[row];
            std::string cell = r.th_lo[i] > r.th_hi[i] ? "none"
                                                       : std::to_string(r.th_lo[i]) + ".." + std::to_string(r.th_hi[i]);
            line.push_back(cell + (has_own ? " (" + std::to_string(own[i]) + ")" : " (-)"));
        }
    }
    std::vector<size_t> width(cells[0].size(), 0);
    for (const auto &line : cells)
        for (size_t i = 0; i < line.size(); i++)
            width[i] = line[i].size() > width[i] ? line[i].size() : width[i];
    printf("thresholds that keep the table admissible, in units of 1/%d: lo..hi (the table's)\n", 1 << m.fbits);
    for (const auto &line : cells) {
        std::string text;
        for (size_t i = 0; i < line.size(); i++) {
            // the row number to the right, the rest to the left
            std::string pad(width[i] - line[i].size(), ' ');
            text += i == 0 ? pad + line[i] : line[i] + (i + 1 < line.size() ? pad : "");
            if (i + 1 < line.size())
                text += "  ";
        }
        printf("%s\n", text.c_str());
    }
}

int main(int argc, char **argv)
{
    enum { OPT_MARGINS = OPT_FIRST_OWN, OPT_SVG, OPT_VERSION };
    static const struct option longs[] = {
        { "code", required_argument, nullptr, OPT_CODE },
        { "margins", no_argument, nullptr, OPT_MARGINS },
        { "svg", required_argument, nullptr, OPT_SVG },
        { "help", no_argument, nullptr, 'h' },
        { "version", no_argument, nullptr, OPT_VERSION },
        { nullptr, 0, nullptr, 0 },
    };
    model_options o;
    bool margins = false;
    const char *svg = nullptr;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":r:a:d:w:f:nh", longs, nullptr)) != -1) {
        std::string why;
        int taken = model_option(c, optarg, &o, &why);
        if (taken < 0)
            return bad_usage(why);
        if (taken)
            continue;
        switch (c) {
        case OPT_MARGINS:
            margins = true;
            break;
        case OPT_SVG:
            svg = optarg;
            break;
        case 'h':
            return write_checked("srtcheck", nullptr, std::string(usage_head) + model_usage + usage_tail) ? 0 : 1;
        case OPT_VERSION:
            return write_checked("srtcheck", nullptr, "srtcheck (SRT divider toolkit) 1.0\n") ? 0 : 1;
        case ':':
            return bad_usage(std::string("option ") + argv[optind - 1] + " needs a value");
        default:
            return bad_usage(std::string("unknown option ") + argv[optind - 1]);
        }
    }
    model_defaults(&o);
    if (argc - optind > 1)
        return bad_usage("one table at a time: " + std::string(argv[optind + 1]));
    std::string error = model_error(o.m);
    if (error.empty())
        error = code_error(&o);
    if (!error.empty())
        return bad_usage(error);
    const srt_model &m = o.m;

    const char *name = optind < argc ? argv[optind] : "-";
    errno = 0;
    FILE *in = strcmp(name, "-") == 0 ? stdin : fopen(name, "r");
    std::string text;
    if (!in || !slurp(in, &text)) {
        fprintf(stderr, "srtcheck: %s: %s\n", name, errno ? strerror(errno) : "read error");
        return 2;
    }
    if (in != stdin)
        fclose(in);
    srt_table t;
    read_error e{};
    if (!read_table(text, m, &t, &e)) {
        if (e.line)
            fprintf(stderr, "srtcheck: %s:%d: %s\n", name, e.line, e.what.c_str());
        else
            fprintf(stderr, "srtcheck: %s: %s\n", name, e.what.c_str());
        return 2;
    }

    bool ok = report(t);
    if (margins)
        print_margins(t);
    errno = 0;
    bool written = fflush(stdout) == 0 && !ferror(stdout);
    if (!written)
        fprintf(stderr, "srtcheck: write error: %s\n", errno ? strerror(errno) : "short write");
    if (svg)
        written = write_checked("srtcheck", svg, svg_diagram(t)) && written;
    return !written ? 1 : ok ? 0 : 1;
}
