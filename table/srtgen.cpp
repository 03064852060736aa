// srtgen: print a selection table that the exact check proves, with the least logic the search finds.
#include "cost.h"
#include "diagram.h"
#include "options.h"
#include "print.h"
#include "srt_table.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

static const char usage_head[] =
    "usage: srtgen [options]\n"
    "Prints an SRT quotient-digit selection table that the exact check proves,\n"
    "with the least logic the search finds, as a Verilog case statement in\n"
    "plagen's form, or as rows of thresholds m_A .. m_(-A+1).\n";
static const char usage_tail[] =
    "  --constants   print the thresholds instead of the case statement\n"
    "  --fill FILL   the digits of unreachable estimates: least (the least logic,\n"
    "                default) or safe (the digit of the nearest reachable\n"
    "                estimate of the row)\n"
    "  --cost PROG   then climb on the cost that PROG FILE prints for the table\n"
    "                in FILE (case form), such as a synthesis tool's cell count\n"
    "  --tries N     run PROG at most N times (default 100)\n"
    "  --widths      list the (divisor bits, fraction bits) pairs that admit a\n"
    "                table where neither can be cut, for RADIX, A and the residual\n"
    "  --svg FILE    draw the table's P-D diagram into FILE\n"
    "  -h, --help    print this help and exit\n"
    "  --version     print the version and exit\n"
    "Exit status: 0 success, 1 no table exists or a failed write, 2 bad usage\n"
    "or a failed --cost program.\n";

static int bad_usage(const std::string &what)
{
    fprintf(stderr, "srtgen: %s\n", what.c_str());
    return 2;
}

// The narrowest estimate that holds every reachable estimate of m's other
// widths, or 0 when none within the model's limits does.
static int narrowest_estimate(srt_model m)
{
    for (m.wbits = 1; m.wbits <= MAX_WBITS && m.dbits + m.wbits <= MAX_KEY_BITS; m.wbits++)
        if (model_error(m).empty())
            return m.wbits;
    return 0;
}

// Whether a table exists with dbits and fbits (and the narrowest estimate
// that holds them); *wbits gets that width.
static bool exists_with(srt_model m, int dbits, int fbits, int *wbits)
{
    m.dbits = dbits;
    m.fbits = fbits;
    m.wbits = narrowest_estimate(m);
    *wbits = m.wbits;
    if (m.wbits == 0)
        return false;
    // Most widths fail on a key that admits no digit, and soon: row 0 has
    // the narrowest overlaps. Only then are the whole margins worth forming.
    for (int key = 0; key < key_count(m); key++) {
        if (!key_reachable(m, key))
            continue;
        int k = -m.a;
        while (k <= m.a && !digit_admissible(m, key, k, nullptr))
            k++;
        if (k > m.a)
            return false;
    }
    return table_exists(m);
}

// A point of the front: a table exists, and neither width can be cut alone.
struct widths {
    int dbits, fbits, wbits;
};

// The front for m's radix, digits and residual form, fewest divisor bits
// first. Each row of divisor bits tries the fraction bits from 0 up to one
// below the previous row's least, so a point found is one that the row
// before cannot reach with the same fraction bits.
static std::vector<widths> front(const srt_model &m)
{
    std::vector<widths> out;
    int ceiling = MAX_FBITS;
    for (int d = 0; d <= MAX_DBITS && ceiling >= 0; d++) {
        for (int f = 0; f <= ceiling; f++) {
            int w;
            if (exists_with(m, d, f, &w)) {
                out.push_back({ d, f, w });
                ceiling = f - 1;
                break;
            }
        }
    }
    return out;
}

static std::string model_name(const srt_model &m)
{
    return "radix " + std::to_string(m.radix) + ", digits -" + std::to_string(m.a) + ".." + std::to_string(m.a) +
           ", " + std::to_string(m.dbits) + " divisor bits, a " + std::to_string(m.wbits) + "-bit " +
           (m.carry_save ? "carry-save" : "non-redundant") + " estimate with " + std::to_string(m.fbits) +
           " fraction bits";
}

static std::string options_of(const widths &w)
{
    return "-d " + std::to_string(w.dbits) + " -f " + std::to_string(w.fbits) + " -w " + std::to_string(w.wbits);
}

// Every unreachable key takes the digit of the nearest reachable key of its
// row (the lower one on a tie); a row with none keeps its digits.
static void fill_safe(srt_table *t)
{
    const srt_model &m = t->m;
    int rows = 1 << m.dbits, n = 1 << m.wbits, half = n / 2;
    for (int row = 0; row < rows; row++) {
        std::vector<int> reach;  // the row's reachable estimates, rising
        for (int e = -half; e < half; e++)
            if (key_reachable(m, make_key(m, row, e)))
                reach.push_back(e);
        if (reach.empty())
            continue;
        size_t next = 0;
        for (int e = -half; e < half; e++) {
            while (next < reach.size() && reach[next] < e)
                next++;
            if (next < reach.size() && reach[next] == e)
                continue;
            int near;
            if (next == 0)
                near = reach[0];
            else if (next == reach.size())
                near = reach.back();
            else
                near = e - reach[next - 1] <= reach[next] - e ? reach[next - 1] : reach[next];
            t->digit[make_key(m, row, e)] = t->digit[make_key(m, row, near)];
        }
    }
}

// A measure by an outside program, run as PROG FILE with no shell between:
// FILE holds the candidate's case form, and PROG prints one whole number.
struct cost_program {
    const char *prog;
    std::string path;  // a temporary file of srtgen's own
    bool safe;         // the fill of the printed table
    int status;        // srtgen's exit status once a run has failed
};

// Writes the case form of th's table to p->path, runs the program on it and
// reads its cost; false after a message on standard error, with p->status
// 1 for a failed write and 2 for a failed program.
static bool run_cost(const srt_model &m, const std::vector<int> &th, cost_program *p, long long *cost)
{
    srt_table t = table_from_thresholds(m, th);
    if (p->safe)
        fill_safe(&t);
    p->status = 1;
    if (!write_checked("srtgen", p->path.c_str(), case_form(t)))
        return false;
    p->status = 2;
    int out[2];
    if (pipe(out) != 0) {
        fprintf(stderr, "srtgen: %s: %s\n", p->prog, strerror(errno));
        return false;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addclose(&fa, out[1]);
    char *args[] = { const_cast<char *>(p->prog), const_cast<char *>(p->path.c_str()), nullptr };
    pid_t pid;
    int err = posix_spawnp(&pid, p->prog, &fa, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0 && text.size() < 4096)  // a cost is a short line; the rest is not kept
            text.append(buf, (size_t)n);
    close(out[0]);
    if (err != 0) {
        fprintf(stderr, "srtgen: %s: cannot run: %s\n", p->prog, strerror(err));
        return false;
    }
    int status;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            fprintf(stderr, "srtgen: %s: %s\n", p->prog, strerror(errno));
            return false;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (WIFEXITED(status))
            fprintf(stderr, "srtgen: %s: exit status %d\n", p->prog, WEXITSTATUS(status));
        else
            fprintf(stderr, "srtgen: %s: killed by signal %d\n", p->prog, WTERMSIG(status));
        return false;
    }
    // One whole number, up to 18 digits, with white space around it.
    size_t b = text.find_first_not_of(" \t\n"), e = text.find_last_not_of(" \t\n");
    std::string digits = b == std::string::npos ? "" : text.substr(b, e - b + 1);
    if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos) {
        if (digits.size() > 40)
            digits = digits.substr(0, 40) + "...";
        fprintf(stderr, "srtgen: %s: printed \"%s\", not a cost (one whole number)\n", p->prog, digits.c_str());
        return false;
    }
    *cost = strtoll(digits.c_str(), nullptr, 10);
    return true;
}

// The first reachable key whose digit the exact check rejects, or -1.
static int first_failure(const srt_table &t)
{
    for (int key = 0; key < key_count(t.m); key++)
        if (!digit_admissible(t.m, key, t.digit[key], nullptr))
            return key;
    return -1;
}

int main(int argc, char **argv)
{
    enum { OPT_CONSTANTS = OPT_FIRST_OWN, OPT_FILL, OPT_COST, OPT_TRIES, OPT_WIDTHS, OPT_SVG, OPT_VERSION };
    static const struct option longs[] = {
        { "code", required_argument, nullptr, OPT_CODE },
        { "constants", no_argument, nullptr, OPT_CONSTANTS },
        { "fill", required_argument, nullptr, OPT_FILL },
        { "cost", required_argument, nullptr, OPT_COST },
        { "tries", required_argument, nullptr, OPT_TRIES },
        { "widths", no_argument, nullptr, OPT_WIDTHS },
        { "svg", required_argument, nullptr, OPT_SVG },
        { "help", no_argument, nullptr, 'h' },
        { "version", no_argument, nullptr, OPT_VERSION },
        { nullptr, 0, nullptr, 0 },
    };
    model_options o;
    bool constants = false, safe = false, list_widths = false;
    const char *svg = nullptr, *cost = nullptr;
    int tries = 100;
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
        case OPT_CONSTANTS:
            constants = true;
            break;
        case OPT_FILL:
            if (strcmp(optarg, "safe") == 0)
                safe = true;
            else if (strcmp(optarg, "least") == 0)
                safe = false;
            else
                return bad_usage(std::string("--fill ") + optarg + ": least or safe");
            break;
        case OPT_COST:
            cost = optarg;
            break;
        case OPT_TRIES:
            if (!small_int(optarg, &tries) || tries < 1)
                return bad_usage(std::string("--tries ") + optarg + ": a whole number from 1 to 999999");
            break;
        case OPT_WIDTHS:
            list_widths = true;
            break;
        case OPT_SVG:
            svg = optarg;
            break;
        case 'h':
            return write_checked("srtgen", nullptr, std::string(usage_head) + model_usage + usage_tail) ? 0 : 1;
        case OPT_VERSION:
            return write_checked("srtgen", nullptr, "srtgen (SRT divider toolkit) 1.0\n") ? 0 : 1;
        case ':':
            return bad_usage(std::string("option ") + argv[optind - 1] + " needs a value");
        default:
            return bad_usage(std::string("unknown option ") + argv[optind - 1]);
        }
    }
    model_defaults(&o);
    srt_model &m = o.m;
    if (optind < argc)
        return bad_usage("no operands: " + std::string(argv[optind]));
    // --widths chooses the widths itself: only the radix and the digits count.
    srt_model shape = m;
    shape.dbits = 1;
    shape.fbits = 0;
    shape.wbits = narrowest_estimate(shape);
    std::string error = model_error(list_widths && shape.wbits ? shape : m);
    if (error.empty())
        error = code_error(&o);
    if (!error.empty())
        return bad_usage(error);

    if (list_widths) {
        std::string s = "divisor bits  fraction bits  estimate bits\n";
        for (const widths &w : front(m)) {
            char line[64];  // three numbers below 100 and the padding
            snprintf(line, sizeof line, "%12d  %13d  %13d\n", w.dbits, w.fbits, w.wbits);
            s += line;
        }
        return write_checked("srtgen", nullptr, s) ? 0 : 1;
    }

    std::vector<int> th;
    if (!least_logic_thresholds(m, &th)) {
        std::string fix;
        for (const widths &w : front(m))
            fix += (fix.empty() ? "" : ", ") + options_of(w);
        fprintf(stderr, "srtgen: no table exists for %s; the smallest widths that work: %s\n",
                model_name(m).c_str(), fix.empty() ? "none within the limits" : fix.c_str());
        return 1;
    }
    if (cost) {
        const char *dir = getenv("TMPDIR");
        std::string name = std::string(dir && *dir ? dir : "/tmp") + "/srtgen-XXXXXX";
        std::vector<char> path(name.begin(), name.end());
        path.push_back('\0');
        int fd = mkstemp(path.data());
        if (fd < 0) {
            fprintf(stderr, "srtgen: %s: %s\n", name.c_str(), strerror(errno));
            return 1;
        }
        close(fd);
        cost_program p{ cost, path.data(), safe, 0 };
        long long least;
        bool measured = measured_climb(m, &th, tries,
            [&](const std::vector<int> &cand, long long *x) { return run_cost(m, cand, &p, x); }, &least);
        unlink(p.path.c_str());
        if (!measured)
            return p.status;
    }
    srt_table t = table_from_thresholds(m, th);
    if (safe)
        fill_safe(&t);
    int bad = first_failure(t);
    if (bad >= 0) {
        fprintf(stderr, "srtgen: internal error: key %s fails the check\n", key_name(m, bad).c_str());
        return 1;
    }
    bool written = write_checked("srtgen", nullptr, constants ? constants_form(m, th) : case_form(t));
    if (svg)
        written = write_checked("srtgen", svg, svg_diagram(t)) && written;
    return written ? 0 : 1;
}
