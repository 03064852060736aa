// srtgen: print a selection table that the exact check proves, with the least logic the search finds.
#include "cli.h"
#include "cost.h"
#include "diagram.h"
#include "fill.h"
#include "front.h"
#include "process.h"
#include "options.h"
#include "print.h"
#include "srt_table.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <string>
#include <unistd.h>
#include <vector>

static const char usage_head[] =
    "usage: srtgen [options]\n"
    "Prints an SRT quotient-digit selection table that the exact check proves,\n"
    "with the least logic the search finds, as a Verilog case statement in\n"
    "plagen's form, or as rows of thresholds m_A .. m_(-A+1). Without -w, the\n"
    "estimate is the narrowest that holds every reachable one.\n";
static const char usage_tail[] =
    "  --constants   print the thresholds instead of the case statement\n"
    "  --fill FILL   the digits of unreachable estimates: least (the least logic,\n"
    "                default) or safe (the digit of the nearest reachable\n"
    "                estimate of the row)\n"
    "  --cost PROG   then climb on the cost that PROG FILE prints for the table\n"
    "                in FILE (case form), such as a synthesis tool's cell count\n"
    "  --tries N     run PROG at most N times (default 100)\n"
    "  --timeout S   give each run of PROG at most S seconds (default 60)\n"
    "  --widths      list the (divisor bits, fraction bits) pairs that admit a\n"
    "                table where neither can be cut, for RADIX, A and the residual\n"
    "  --svg FILE    draw the table's P-D diagram into FILE\n"
    "  -h, --help    print this help and exit\n"
    "  --version     print the version and exit\n"
    "Exit status: 0 success, 1 no table exists or a failed write, 2 bad usage\n"
    "or a failed --cost program; 128 + the signal after SIGINT, SIGTERM or SIGHUP.\n";

static std::string count_of(int n, const char *what)
{
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

static std::string model_name(const srt_model &m)
{
    return "radix " + std::to_string(m.radix) + ", digits -" + std::to_string(m.a) + ".." + std::to_string(m.a) +
           ", " + count_of(m.dbits, "divisor bit") + ", " + article(m.wbits) + " " + std::to_string(m.wbits) +
           "-bit " + (m.carry_save ? "carry-save" : "non-redundant") + " estimate with " +
           count_of(m.fbits, "fraction bit");
}

static std::string front_options(const srt_model &m)
{
    std::string s;
    for (const widths &w : width_front(m))
        s += (s.empty() ? "" : ", ") + std::string("-d ") + std::to_string(w.dbits) + " -f " +
             std::to_string(w.fbits) + " -w " + std::to_string(w.wbits);
    return s.empty() ? "none within the limits" : s;
}

// What a signal handler ends: the cost program's group and the temporary file.
static volatile sig_atomic_t child_group = 0;
static volatile sig_atomic_t temp_made = 0;
static const char *temp_path = nullptr;   // set before temp_made
static volatile sig_atomic_t shown_width = 0;  // of the progress line on the terminal
static char blank[80];                         // spaces, to wipe it; its bound

// Back to the start of the progress line and over it with spaces: what
// the terminal showed is gone.
static void wipe_progress()
{
    int n = shown_width;
    if (n > 0 && (write(2, "\r", 1) < 0 || write(2, blank, (size_t)n) < 0 || write(2, "\r", 1) < 0)) {
        // a terminal that went away: nothing to wipe
    }
    shown_width = 0;
}

static void on_signal(int sig)
{
    if (child_group > 0)
        kill(-child_group, SIGKILL);
    if (temp_made)
        unlink(temp_path);
    wipe_progress();
    _exit(128 + sig);
}

// The climb's state on standard error, when that is a terminal.
static void show_progress(int tries_done, int tries, long long least)
{
    char line[sizeof blank + 1];
    int n = snprintf(line, sizeof line, "srtgen: %d of %d tries, least cost %lld", tries_done, tries, least);
    n = n < 0 ? 0 : std::min(n, (int)sizeof line - 1);
    // the old line first wiped, in case the new one is shorter
    wipe_progress();
    if (write(2, line, (size_t)n) == n)
        shown_width = n;
}

// A measure by an outside program, run as PROG FILE with no shell between:
// FILE holds the candidate's case form, and PROG prints one whole number.
struct cost_program {
    const char *prog;
    int timeout;
    bool safe;        // the fill of the printed table
    bool terminal;    // progress on standard error
    int tries, done;  // of the climb
    long long least;  // of those done
    int status;       // srtgen's exit status once a run has failed
};

// The message for a run that did not give a cost, or "" with *cost.
static std::string cost_of_run(const program_run &r, const char *prog, long long *cost)
{
    std::string p = name_shown(prog);
    switch (r.end) {
    case run_end::cannot_run:
        return p + ": cannot run: " + strerror(r.code);
    case run_end::failed:
        return p + ": " + strerror(r.code);
    case run_end::timed_out:
        return p + ": no answer in " + std::to_string(r.code) + " s";
    case run_end::signalled:
        return p + ": killed by signal " + std::to_string(r.code);
    case run_end::exited:
        break;
    }
    if (r.code != 0)
        return p + ": exit status " + std::to_string(r.code);
    // One whole number, up to 18 digits, with white space around it.
    size_t b = r.out.find_first_not_of(" \t\n"), e = r.out.find_last_not_of(" \t\n");
    std::string digits = b == std::string::npos ? "" : r.out.substr(b, e - b + 1);
    uint64_t x;
    if (digits.size() > 18 || !parse_count(digits.c_str(), 999999999999999999ull, &x))
        return p + ": printed " + shown(digits) + ", not a cost (one whole number)";
    *cost = (long long)x;
    return "";
}

// Writes the case form of th's table to the temporary file, runs the
// program on it and reads its cost; false after a message, with p->status
// 1 for a failed write and 2 for a failed program.
static bool run_cost(const srt_model &m, const std::vector<int> &th, cost_program *p, long long *cost)
{
    srt_table t = table_from_thresholds(m, th);
    if (p->safe)
        fill_safe(&t);
    p->status = 1;
    std::string text = case_form(t);
    if (write_file(temp_path, text) != 0)
        return false;
    p->status = 2;
    char *args[] = { const_cast<char *>(p->prog), const_cast<char *>(temp_path), nullptr };
    std::string why = cost_of_run(run_program(args, p->timeout, &child_group), p->prog, cost);
    if (!why.empty()) {
        wipe_progress();
        fail(2, why);
        return false;
    }
    p->least = p->done++ == 0 ? *cost : std::min(p->least, *cost);
    if (p->terminal)
        show_progress(p->done, p->tries, p->least);
    return true;
}

// The climb on PROG from th, with a temporary file of its own that a signal
// removes too: srtgen's exit status.
static int climb_on(const srt_model &m, cost_program *p, std::vector<int> *th)
{
    const char *dir = getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/srtgen-XXXXXX";
    std::vector<char> path(name.begin(), name.end());
    path.push_back('\0');
    memset(blank, ' ', sizeof blank);
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigset_t ends, old;
    sigemptyset(&ends);
    for (int sig : { SIGINT, SIGTERM, SIGHUP }) {
        sigaddset(&ends, sig);
        sigaddset(&sa.sa_mask, sig);
    }
    for (int sig : { SIGINT, SIGTERM, SIGHUP })
        sigaction(sig, &sa, nullptr);
    // The file and the handler's knowledge of it, as one step.
    sigprocmask(SIG_BLOCK, &ends, &old);
    int fd = mkstemp(path.data());
    if (fd >= 0) {
        temp_path = path.data();
        temp_made = 1;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (fd < 0)
        return fail(1, name + ": " + strerror(errno));
    close(fd);
    long long least;
    bool measured = measured_climb(m, th, p->tries,
        [&](const std::vector<int> &cand, long long *x) { return run_cost(m, cand, p, x); }, &least);
    sigprocmask(SIG_BLOCK, &ends, &old);
    unlink(temp_path);
    temp_made = 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    wipe_progress();
    return measured ? 0 : p->status;
}

// A whole number from 1 to max (below 2^31) into *x.
static bool positive(const char *s, uint64_t max, int *x)
{
    uint64_t v;
    if (!parse_count(s, max, &v) || v < 1)
        return false;
    *x = (int)v;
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
    cli_program("srtgen");
    enum { OPT_CONSTANTS = OPT_FIRST_OWN, OPT_FILL, OPT_COST, OPT_TRIES, OPT_TIMEOUT, OPT_WIDTHS, OPT_SVG,
           OPT_VERSION };
    static const struct option longs[] = {
        { "code", required_argument, nullptr, OPT_CODE },
        { "constants", no_argument, nullptr, OPT_CONSTANTS },
        { "fill", required_argument, nullptr, OPT_FILL },
        { "cost", required_argument, nullptr, OPT_COST },
        { "tries", required_argument, nullptr, OPT_TRIES },
        { "timeout", required_argument, nullptr, OPT_TIMEOUT },
        { "widths", no_argument, nullptr, OPT_WIDTHS },
        { "svg", required_argument, nullptr, OPT_SVG },
        { "help", no_argument, nullptr, 'h' },
        { "version", no_argument, nullptr, OPT_VERSION },
        { nullptr, 0, nullptr, 0 },
    };
    model_options o;
    bool constants = false, list_widths = false, w_given = false;
    const char *svg = nullptr, *cost = nullptr, *fill = nullptr, *tries_given = nullptr, *timeout_given = nullptr;
    cost_program p{ nullptr, 60, false, false, 100, 0, 0, 0 };
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":r:a:d:w:f:nh", longs, nullptr)) != -1) {
        std::string why;
        int taken = model_option(c, optarg, &o, &why);
        if (taken < 0)
            return usage_error(why);
        w_given |= c == 'w';
        if (taken)
            continue;
        switch (c) {
        case OPT_CONSTANTS:
            constants = true;
            break;
        case OPT_FILL:
            if (strcmp(optarg, "safe") != 0 && strcmp(optarg, "least") != 0)
                return usage_error("--fill " + shown(optarg) + ": least or safe");
            fill = optarg;
            p.safe = strcmp(optarg, "safe") == 0;
            break;
        case OPT_COST:
            cost = optarg;
            break;
        case OPT_TRIES:
            if (!positive(optarg, 999999, &p.tries))
                return usage_error("--tries " + shown(optarg) + ": a whole number from 1 to 999999");
            tries_given = optarg;
            break;
        case OPT_TIMEOUT:
            if (!positive(optarg, 86400, &p.timeout))
                return usage_error("--timeout " + shown(optarg) + ": a whole number of seconds from 1 to 86400");
            timeout_given = optarg;
            break;
        case OPT_WIDTHS:
            list_widths = true;
            break;
        case OPT_SVG:
            svg = optarg;
            break;
        case 'h':
            return print_help((std::string(usage_head) + model_usage + usage_tail).c_str());
        case OPT_VERSION:
            return print_version();
        default:
            return option_error(c, argv);
        }
    }
    model_defaults(&o);
    srt_model &m = o.m;
    if (optind < argc)
        return usage_error("no operands: " + shown(argv[optind]));
    // Options that would do nothing.
    const struct {
        bool given;
        const char *what;
    } idle[] = {
        { list_widths && constants, "--constants has no effect with --widths" },
        { list_widths && fill, "--fill has no effect with --widths" },
        { list_widths && cost, "--cost has no effect with --widths" },
        { list_widths && svg, "--svg has no effect with --widths" },
        { list_widths && o.code, "--code has no effect with --widths" },
        { !cost && tries_given, "--tries has no effect without --cost" },
        { !cost && timeout_given, "--timeout has no effect without --cost" },
    };
    for (const auto &i : idle)
        if (i.given)
            return usage_error(i.what);
    // --widths searches every width itself.
    for (char letter : std::string("dwf"))
        if (list_widths && o.given.find(letter) != std::string::npos)
            return usage_error(std::string("-") + letter + " has no effect with --widths: it lists every width");

    // --widths chooses the widths itself: only the radix and the digits count.
    srt_model shape = m;
    if (list_widths) {
        shape.dbits = 1;
        shape.fbits = 0;
    }
    int narrowest = narrowest_estimate(shape);
    if (narrowest && (list_widths || !w_given))
        shape.wbits = narrowest;
    std::string error = model_error(shape);
    if (!error.empty() && w_given && narrowest)
        error += "; -w " + std::to_string(narrowest) + " holds every reachable estimate";
    if (!list_widths)
        m = shape;
    if (error.empty())
        error = code_error(&o);
    if (!error.empty())
        return usage_error(error);

    if (list_widths) {
        out_printf("divisor bits  fraction bits  estimate bits\n");
        for (const widths &w : width_front(m))
            out_printf("%12d  %13d  %13d\n", w.dbits, w.fbits, w.wbits);
        return out_status();
    }

    std::vector<int> th;
    if (!least_logic_thresholds(m, &th))
        return fail(1, "no table exists for " + model_name(m) + "; the smallest widths that work: " + front_options(m));
    if (cost) {
        p.prog = cost;
        p.terminal = isatty(2);
        int status = climb_on(m, &p, &th);
        if (status != 0)
            return status;
    }
    srt_table t = table_from_thresholds(m, th);
    if (p.safe)
        fill_safe(&t);
    int bad = first_failure(t);
    if (bad >= 0)
        return fail(1, "internal error: key " + key_name(m, bad) + " fails the check");
    out_put(constants ? constants_form(m, th) : case_form(t));
    int status = out_status();
    if (svg && write_file(svg, svg_diagram(t)) != 0)
        status = 1;
    return status;
}
