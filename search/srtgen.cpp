// srtgen: print a selection table that the exact check proves, with the least logic the search finds.
#include "cli.h"
#include "cost.h"
#include "diagram.h"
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

// What a signal handler ends: the cost program's group and the temporary file.
static volatile sig_atomic_t child_group = 0;
static volatile sig_atomic_t temp_made = 0;
static const char *temp_path = nullptr;   // set before temp_made

static void on_signal(int sig)
{
    // the cost program (yosys-cells, say) given its grace to clean up
    end_program_group(&child_group);
    if (temp_made)
        unlink(temp_path);
    wipe_progress();
    _exit(128 + sig);
}

// The climb's state on standard error, when that is a terminal.
static void show_climb(int tries_done, int tries, long long least)
{
    show_progress("srtgen: " + std::to_string(tries_done) + " of " + std::to_string(tries) + " tries, least cost " +
                  std::to_string(least));
}

// A measure by an outside program, run as PROG FILE with no shell between:
// FILE holds the candidate's case form, and PROG prints one whole number.
struct cost_program {
    const char *prog;
    int timeout;
    bool terminal;    // progress on standard error
    int tries, done;  // of the climb
    long long least;  // of those done
    int status;       // srtgen's exit status once a run has failed
};

// The message for a run that did not give a cost, or "" with *cost.
static std::string cost_of_run(const program_run &r, const char *prog, long long *cost)
{
    std::string p = name_shown(prog);
    if (std::string failed = run_failure(p.c_str(), r.end, r.code); !failed.empty())
        return failed;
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
    p->status = 1;
    std::string text = case_form(table_from_thresholds(m, th));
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
        show_climb(p->done, p->tries, p->least);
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

// What the command line asks for.
struct request {
    model_options o;
    bool constants = false, list_widths = false;
    const char *svg = nullptr, *cost = nullptr;
    const char *tries_given = nullptr, *timeout_given = nullptr;
    int tries = 100, timeout = 60;
};

// The status with which parse ends srtgen, or GO_ON.
enum { GO_ON = -1 };

// The options into *q: GO_ON, or the status after a usage error, the help
// or the version.
static int parse(int argc, char **argv, request *q)
{
    enum { OPT_CONSTANTS = OPT_FIRST_OWN, OPT_COST, OPT_TRIES, OPT_TIMEOUT, OPT_WIDTHS, OPT_SVG, OPT_VERSION };
    const std::vector<option> longs = model_longopts({
        { "constants", no_argument, nullptr, OPT_CONSTANTS },
        { "cost", required_argument, nullptr, OPT_COST },
        { "tries", required_argument, nullptr, OPT_TRIES },
        { "timeout", required_argument, nullptr, OPT_TIMEOUT },
        { "widths", no_argument, nullptr, OPT_WIDTHS },
        { "svg", required_argument, nullptr, OPT_SVG },
        { "help", no_argument, nullptr, 'h' },
        { "version", no_argument, nullptr, OPT_VERSION },
    });
    const std::string shorts = ":" + model_shortopts() + "h";
    options_seen seen;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr)) != -1) {
        if (c == ':' || c == '?')
            return option_error(c, argv, longs.data());
        if (int twice = once(&seen, c, argv))
            return twice;
        int taken = take_model_option(c, optarg, &q->o);
        if (taken == 2)
            return 2;
        if (taken)
            continue;
        switch (c) {
        case OPT_CONSTANTS:
            q->constants = true;
            break;
        case OPT_COST:
            q->cost = optarg;
            break;
        case OPT_TRIES:
            if (!positive(optarg, 999999, &q->tries))
                return usage_error("--tries " + shown(optarg) + ": a whole number from 1 to 999999");
            q->tries_given = optarg;
            break;
        case OPT_TIMEOUT:
            if (!positive(optarg, 86400, &q->timeout))
                return usage_error("--timeout " + shown(optarg) + ": a whole number of seconds from 1 to 86400");
            q->timeout_given = optarg;
            break;
        case OPT_WIDTHS:
            q->list_widths = true;
            break;
        case OPT_SVG:
            q->svg = optarg;
            break;
        case 'h':
            return print_help((std::string(usage_head) + model_usage + usage_tail).c_str());
        default: // OPT_VERSION
            return print_version();
        }
    }
    if (optind < argc)
        return usage_error("no operands: " + shown(argv[optind]));
    model_defaults(&q->o);
    return GO_ON;
}

// Why no estimate width fits m's divisor and fraction bits within the
// limits, and the widths that would fit: for a model in range whose
// narrowest estimate is 0.
static std::string limit_hit(const srt_model &m)
{
    // the most fraction bits that fit with these divisor bits
    srt_model less = m;
    while (less.fbits > 0 && (reach_width(less) == 0 || less.dbits + reach_width(less) > MAX_KEY_BITS))
        less.fbits--;
    std::string fewer = "-d " + std::to_string(m.dbits) + ", -f " + std::to_string(less.fbits) + " or fewer";
    std::string with = "with " + count_of(m.fbits, "fraction bit") + ", the reachable estimates need ";
    int need = reach_width(m);
    if (need == 0)
        return with + "an estimate of more than " + std::to_string(MAX_WBITS) + " bits, the widest there is; with " +
               fewer + " fit";
    return with + article(need) + " " + std::to_string(need) + "-bit estimate: " + std::to_string(m.dbits) +
           " divisor bits and " + std::to_string(need) + " estimate bits make " + std::to_string(m.dbits + need) +
           " key bits, more than the " + std::to_string(MAX_KEY_BITS) + " a table may have; -d " +
           std::to_string(MAX_KEY_BITS - need) + " or fewer fit, or with " + fewer;
}

// The model that q asks for into *m, its estimate the narrowest that holds
// every reachable one when -w is not given (or for --widths): GO_ON, or the
// status after a usage error.
static int check(request *q, srt_model *m)
{
    const model_options &o = q->o;
    bool w_given = o.given.find('w') != std::string::npos;
    // Options that would do nothing.
    const struct {
        bool given;
        const char *what;
    } idle[] = {
        { q->list_widths && q->constants, "--constants has no effect with --widths" },
        { q->list_widths && q->cost, "--cost has no effect with --widths" },
        { q->list_widths && q->svg, "--svg has no effect with --widths" },
        { q->list_widths && o.code, "--code has no effect with --widths" },
        { !q->cost && q->tries_given, "--tries has no effect without --cost" },
        { !q->cost && q->timeout_given, "--timeout has no effect without --cost" },
    };
    for (const auto &i : idle)
        if (i.given)
            return usage_error(i.what);
    // --widths searches every width itself.
    for (char letter : std::string("dwf"))
        if (q->list_widths && o.given.find(letter) != std::string::npos)
            return usage_error(std::string("-") + letter + " has no effect with --widths: it lists every width");

    // --widths chooses the widths itself: only the radix and the digits count.
    *m = o.m;
    if (q->list_widths) {
        m->dbits = 1;
        m->fbits = 0;
    }
    int narrowest = narrowest_estimate(*m);
    if (narrowest && (q->list_widths || !w_given))
        m->wbits = narrowest;
    std::string error = model_error(*m);
    srt_model any_width = *m;
    any_width.wbits = 1;
    if (!error.empty() && !narrowest && range_error(any_width).empty())
        error = (w_given ? error + "; " : "") + limit_hit(*m);
    else if (!error.empty() && w_given && narrowest)
        error += "; -w " + std::to_string(narrowest) + " holds every reachable estimate";
    if (error.empty()) {
        q->o.m = *m;
        error = code_error(&q->o);
        *m = q->o.m;
    }
    return error.empty() ? GO_ON : usage_error(error);
}

static std::string front_options(const srt_model &m)
{
    std::string s;
    for (const widths &w : width_front(m))
        s += (s.empty() ? "" : ", ") + std::string("-d ") + std::to_string(w.dbits) + " -f " +
             std::to_string(w.fbits) + " -w " + std::to_string(w.wbits);
    return s;
}

// The digit sets of m's radix other than m's own that admit a table with
// m's divisor and fraction bits, as options: "-a 6, -a 7 -w 9", the estimate
// kept when it holds their reach and otherwise the narrowest that does
// (named when -w was given; without it srtgen takes the narrowest itself).
static std::string other_digits(const srt_model &m, bool w_given)
{
    std::string s;
    for (int a = m.radix / 2; a < m.radix; a++) {
        srt_model x = m;
        x.a = a;
        if (a == m.a || !model_error(x).empty())
            x.wbits = narrowest_estimate(x);
        if (a == m.a || x.wbits == 0 || !model_error(x).empty() || !exists_at(x))
            continue;
        s += (s.empty() ? "-a " : ", -a ") + std::to_string(a);
        if (w_given && x.wbits != m.wbits)
            s += " -w " + std::to_string(x.wbits);
    }
    return s;
}

// What would work where m admits no table: the smallest widths for its
// digits, and the other digits that its widths admit; failing both, the
// smallest widths of the first digit set that has any.
static std::string way_forward(const srt_model &m, bool w_given)
{
    std::string front = front_options(m), digits = other_digits(m, w_given);
    std::string s = "the smallest widths that work: " + (front.empty() ? "none within the limits" : front);
    if (!digits.empty())
        return s + "; with -d " + std::to_string(m.dbits) + " -f " + std::to_string(m.fbits) + ", other digits work: " +
               digits;
    if (!front.empty())
        return s;
    for (int a = m.radix / 2; a < m.radix; a++) {
        srt_model x = m;
        x.a = a;
        if (a == m.a || !model_error(x).empty() || (front = front_options(x)).empty())
            continue;
        return s + "; with -a " + std::to_string(a) + ": " + front;
    }
    return s + "; no digit set of radix " + std::to_string(m.radix) + " has any";
}

// --widths, or the table (climbed on --cost) and its diagram: srtgen's exit status.
static int run(const request &q, const srt_model &m)
{
    if (q.list_widths) {
        out_printf("divisor bits  fraction bits  estimate bits\n");
        for (const widths &w : width_front(m))
            out_printf("%12d  %13d  %13d\n", w.dbits, w.fbits, w.wbits);
        return out_status();
    }
    std::vector<int> th;
    if (!least_logic_thresholds(m, &th))
        return fail(1, "no table exists for " + model_name(m) + "; " + way_forward(m, q.o.given.find('w') != std::string::npos));
    if (q.cost) {
        cost_program p{ q.cost, q.timeout, isatty(2) != 0, q.tries, 0, 0, 0 };
        if (int status = climb_on(m, &p, &th))
            return status;
    }
    srt_table t = table_from_thresholds(m, th);
    int bad = first_failure(t);
    if (bad >= 0)
        return fail(1, "internal error: key " + key_name(m, bad) + " fails the check");
    out_put(q.constants ? constants_form(m, th) : case_form(t));
    // The diagram only once the table is out: a failed write stops here.
    if (int status = out_status())
        return status;
    return q.svg ? write_file(q.svg, svg_diagram(t)) : 0;
}

static int srtgen(int argc, char **argv)
{
    request q;
    srt_model m;
    int status = parse(argc, argv, &q);
    if (status == GO_ON)
        status = check(&q, &m);
    return status == GO_ON ? run(q, m) : status;
}

int main(int argc, char **argv)
{
    return cli_main("srtgen", srtgen, argc, argv);
}
