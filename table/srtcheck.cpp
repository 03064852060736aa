// srtcheck: prove an SRT quotient-digit selection table admissible, exactly, or show where it fails.
#include "cli.h"
#include "diagram.h"
#include "margins.h"
#include "options.h"
#include "srt_table.h"

#include <cstring>
#include <getopt.h>
#include <string>
#include <vector>

// Reads one table as text, settles the model, parses the table for that model and turns the
// verdict into the exit status. check drives these steps in this order because the model may come
// from the text itself, and parsing depends on it. report tests the digit of each key and alone
// decides the verdict; the threshold ranges and the diagram are extras that run after it and
// cannot change it. A failed write of the report stops the run before the diagram is drawn.
static const char usage_head[] =
    "usage: srtcheck [options] [FILE]\n"
    "Checks exactly that the SRT quotient-digit selection table in FILE (standard\n"
    "input when FILE is - or absent) keeps every converging division bounded.\n"
    "The table is a Verilog case statement as plagen prints it, or rows of\n"
    "thresholds m_A .. m_(-A+1), one row per divisor entry. A model line, as\n"
    "srtgen writes it (// model: -r 8 -a 7 -d 3 -w 8 -f 3), gives the model;\n"
    "options given as well must agree with it.\n";
static const char usage_tail[] =
    "  --margins     also print the thresholds that keep the table admissible\n"
    "  --svg FILE    draw the table's P-D diagram into FILE\n"
    "  -h, --help    print this help and exit\n"
    "  --version     print the version and exit\n"
    "Exit status: 0 admissible, 1 not admissible or a failed write, 2 bad input.\n";

// Names a key the way the input wrote it: a case table shows its key bits, while a constants table
// has none, so row and signed estimate stand in. With 3 divisor bits and 7 estimate bits, key 139
// is 1 << 7 | 11, shown as 001_0001011 or as row 1, estimate 11.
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
        // An unreachable key has no slack and accepts any digit, so it is skipped here and counted
        // as don't-care below.
        if (!digit_slack(m, key, k, &slack))
            continue;
        reachable++;
        // The first reachable key is taken whatever its slack, so the initial 0/1 is never
        // compared; the strict test then keeps the lowest key on a tie.
        if (tight_key < 0 || ratio_less(slack, tight)) {
            tight = slack;
            tight_key = key;
        }
        failure f;
        // f is filled only on failure, with a point of the region itself. The slack above covers
        // the closed reachable part, so the excess printed here may be smaller than the margin
        // negated.
        if (digit_admissible(m, key, k, &f))
            continue;
        failing++;
        // The excess is the distance from y to the broken bound, so the bound is recovered from
        // the two: y = 3/2 above by 1/4 gives 5/4, and y = 1/2 below by 1/4 gives 3/4.
        ratio bound = f.above ? ratio_difference(f.y, f.excess) : ratio_sum(f.y, f.excess);
        out_printf("%s: digit %s at d = %s, y = %s is %s (k %s rho)d = %s by %s\n", key_text(t, key).c_str(),
               signed_digit(k).c_str(), ratio_text(f.d).c_str(), ratio_text(f.y).c_str(), f.above ? "above" : "below",
               f.above ? "+" : "-", ratio_text(bound).c_str(), ratio_text(f.excess).c_str());
    }
    out_printf("keys: %d, reachable: %d, don't-care: %d\n", key_count(m), reachable, key_count(m) - reachable);
    // With no reachable key tight_key is still -1, and there is no margin to print.
    if (tight_key >= 0)
        out_printf("smallest margin: %s at %s (digit %s)\n", ratio_text(tight).c_str(), key_text(t, tight_key).c_str(),
               signed_digit(t.digit[tight_key]).c_str());
    if (failing)
        out_printf("not admissible: %d %s\n", failing, failing == 1 ? "key fails" : "keys fail");
    else
        out_printf("admissible\n");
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
    // One column per threshold, from m_a down to m_(-a+1): for a = 2 these are m_2, m_1, m_0 and
    // m_-1, the order in which th_lo, th_hi and own are indexed below.
    for (int k = m.a; k > -m.a; k--)
        cells[0].push_back("m_" + std::to_string(k));
    for (int row = 0; row < (int)rm.size(); row++) {
        std::vector<std::string> &line = cells[row + 1];
        line.push_back(std::to_string(row));
        // The row's lower divisor edge, 1/2 + row/2^(dbits+1), over one denominator: with 3
        // divisor bits, row 2 gives 10/16, printed as 5/8.
        line.push_back(ratio_text(reduced((1LL << m.dbits) + row, 2LL << m.dbits)));
        std::vector<int> own;
        bool has_own = row_thresholds(t, row, &own);
        for (int i = 0; i < 2 * m.a; i++) {
            const row_margins &r = rm[row];
            // A low end above the high end is an empty range: no value of this threshold keeps the
            // row admissible.
            std::string cell = r.th_lo[i] > r.th_hi[i] ? "none"
                                                       : std::to_string(r.th_lo[i]) + ".." + std::to_string(r.th_hi[i]);
            line.push_back(cell + (has_own ? " (" + std::to_string(own[i]) + ")" : " (-)"));
        }
    }
    // Each line has as many cells as the heads, so the heads' size fits them all.
    std::vector<size_t> width(cells[0].size(), 0);
    for (const auto &line : cells)
        for (size_t i = 0; i < line.size(); i++)
            width[i] = line[i].size() > width[i] ? line[i].size() : width[i];
    out_printf("thresholds that keep the table admissible, in units of 1/%d: lo..hi (the table's)\n", 1 << m.fbits);
    for (const auto &line : cells) {
        std::string text;
        for (size_t i = 0; i < line.size(); i++) {
            // the row number to the right, the rest to the left
            std::string pad(width[i] - line[i].size(), ' ');
            // The last column gets no padding, so lines do not end in blanks.
            text += i == 0 ? pad + line[i] : line[i] + (i + 1 < line.size() ? pad : "");
            if (i + 1 < line.size())
                text += "  ";
        }
        out_printf("%s\n", text.c_str());
    }
}

static int check(int argc, char **argv)
{
    enum { OPT_MARGINS = OPT_FIRST_OWN, OPT_SVG, OPT_VERSION };
    const std::vector<option> longs = model_longopts({
        { "margins", no_argument, nullptr, OPT_MARGINS },
        { "svg", required_argument, nullptr, OPT_SVG },
        { "help", no_argument, nullptr, 'h' },
        { "version", no_argument, nullptr, OPT_VERSION },
    });
    // The leading colon makes getopt_long return ':' for a missing value instead of '?', so the
    // two errors can be told apart; opterr = 0 below silences its own messages.
    const std::string shorts = ":" + model_shortopts() + "h";
    model_options o;
    bool margins = false;
    const char *svg = nullptr;
    options_seen seen;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr)) != -1) {
        // Only options that carry a value are checked for repeats; giving --margins twice merely
        // sets the flag again.
        if (optarg && once(&seen, c, argv))
            return 2;
        // 2 means the option was refused, 0 that it is not a model option and falls to the switch,
        // and anything else that it has been dealt with.
        int taken = take_model_option(c, optarg, &o);
        if (taken == 2)
            return 2;
        if (taken)
            continue;
        switch (c) {
        case OPT_MARGINS:
            margins = true;
            break;
        case OPT_SVG:
            if (!*optarg)
                return usage_error("--svg takes a file name, not \"\"");
            svg = optarg;
            break;
        case 'h':
            return print_help((std::string(usage_head) + model_usage + usage_tail).c_str());
        case OPT_VERSION:
            return print_version();
        default:
            return option_error(c, argv, longs.data());
        }
    }
    if (argc - optind > 1)
        return usage_error("one table at a time: " + shown(argv[optind + 1]));

    const char *name = optind < argc ? argv[optind] : "-";
    if (!*name)
        return usage_error("a table's file name, or - for standard input, not \"\"");
    // The table is read before the diagram is written: one file for both would lose it.
    const bool from_stdin = strcmp(name, "-") == 0;
    // Standard input is compared through /dev/stdin, so a table redirected from the same file that
    // --svg names is caught too.
    if (svg && same_file(svg, from_stdin ? "/dev/stdin" : name))
        return usage_error("--svg " + name_shown(svg) + " would overwrite the table " +
                           (from_stdin ? std::string("on standard input") : name_shown(name)));
    std::string text, why;
    if (!read_file(name, MAX_TABLE_BYTES, &text, &why))
        return fail(2, why);
    srt_model m;
    int line;
    // A nonzero line puts the fault in the table's text and is reported against the file; 0 puts
    // it in the options.
    why = model_for(o, text, name, &m, &line);
    if (!why.empty())
        return line ? input_error(name, line, why) : usage_error(why);
    srt_table t;
    read_error e{};
    if (!read_table(text, m, &t, &e))
        return input_error(name, e.line, e.what);

    // Each part only while the output so far has been written.
    bool ok = report(t);
    if (margins && out_flushed())
        print_margins(t);
    if (out_status())
        return 1;
    if (svg && write_file(svg, svg_diagram(t)))
        return 1;
    return ok ? 0 : 1;
}

int main(int argc, char **argv)
{
    return cli_main("srtcheck", check, argc, argv);
}
