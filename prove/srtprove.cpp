// srtprove: prove with a SAT solver (CaDiCaL, or Yosys's own) that the Verilog divider keeps every division it runs converging.
#include "cli.h"
#include "divider.h"
#include "load.h"
#include "options.h"
#include "prove.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <string>
#include <unistd.h>
#include <vector>

// Reads the command line, loads the table and the Verilog sources, hands them to one of two proofs
// and prints the outcome. parse_args fills a settings, load_divider makes the divider from it, and
// prove then prints the script, runs prove_whole_runs for --run, or calls prove_design. Both
// proofs end in the same four ways: no verdict, vacuous, proven or disproven. The running
// programs' groups and the work folder are static, because the signal handler must reach them
// while a proof is under way.
static const char usage_head[] =
    "usage: srtprove [MODEL] [-t FILE] [--xlen N] [-k K] [--constant-time] [--rtl DIR] [--engine E]\n"
    "                [-j JOBS] [--timeout S]\n"
    "       srtprove --run [MODEL] [-t FILE] [--xlen 8|16] [-k K] [--constant-time] [--rtl DIR] [--timeout S]\n"
    "       srtprove --run --script [MODEL] [-t FILE] [--xlen 8|16] [-k K] [--constant-time]\n"
    "Proves with a SAT solver, on the Verilog divider (srtdiv.v, srt_iter.v,\n"
    "srt_qsel.v as built into this program) for a selection table, that from a\n"
    "reset, for every sequence of starts and every operand pair, each start in a\n"
    "cycle not busy is taken and gives RISC-V's quotient and remainder when done\n"
    "rises at the promised cycle: each iteration with the table keeps |w| <= rho d\n"
    "and subtracts q d exactly, and an invariant over every register, the digit\n"
    "free but for that bound, holds from the reset on. On failure it prints the\n"
    "counterexample, as the table's key or the run's operands and clock, and what\n"
    "the model makes of it. The last line says proven or not proven.\n"
    "  -t FILE       the table (srtgen's or plagen's); without it, plagen's,\n"
    "                built in (the default model only)\n"
    "MODEL: the table's estimate model, as srtcheck takes it, or its model line:\n";
// The usage is in two halves because the text for the model's options, model_usage, is put between
// them when the help is printed.
static const char usage_tail[] =
    "  --xlen N      the word length: 8, 16, 32 or 64 (default 64)\n"
    "  -k K          iterations a clock: 1 or 2 (default 1)\n"
    "  --run         prove whole runs another way, with the multiplier and no\n"
    "                invariant, at XLEN 8 (the default here) or 16: from a reset or\n"
    "                any idle state, a start with any operands gives RISC-V's\n"
    "                quotient and remainder when done rises, at the promised cycle\n"
    "  --constant-time  the design with CONST_TIME=1, whose every division must\n"
    "                end after the worst case's clocks, its results held until then\n"
    "  --script      with --run: print the Yosys script instead of running it; it\n"
    "                reads the design's four files and the table, as qsel_case.vh,\n"
    "                from the working directory\n"
    "  --rtl DIR     prove srtdiv.v, srt_iter.v, srt_qsel.v, srtdiv_run.v and\n"
    "                srtdiv_whole.vh from DIR instead\n"
    "  --engine E    what decides the iteration's, the design's and the whole\n"
    "                divider's proofs: cadical (the default; Yosys writes each as\n"
    "                CNF, CaDiCaL solves it, and Yosys's own solver shows a\n"
    "                counterexample it finds) or yosys (Yosys's own solver alone,\n"
    "                far slower); --run is always Yosys's\n"
    "  -j, --jobs JOBS  run up to JOBS CaDiCaLs at once, one a property of a\n"
    "                part (default: the processors it may run on, at most 64)\n"
    "  --timeout S   give each run of Yosys or CaDiCaL at most S seconds (default\n"
    "                3600)\n"
    "  -h, --help    print this help and exit\n"
    "  --version     print the version and exit\n"
    "Exit status: 0 proven, 1 not proven (a counterexample) or a failed write,\n"
    "2 bad input, no Yosys or CaDiCaL, or no verdict from them; 128 + the signal\n"
    "after SIGINT, SIGTERM or SIGHUP.\n";

// What a signal handler ends: the groups of Yosys and the CaDiCaLs, and the work directory.
static job_groups program_groups;
static work_dir work;

static void on_signal(int sig)
{
    // The program's whole group ended before the folder it writes into goes
    end_program_groups(&program_groups);
    remove_work_dir(&work);
    // _exit, unlike exit, runs no atexit handlers and flushes no stdio buffers, which would not be
    // allowed inside a signal handler. SIGINT, signal 2, gives status 130.
    _exit(128 + sig);
}

static void catch_signals()
{
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    // The three signals are blocked while the handler runs, so a second one, such as SIGTERM after
    // SIGINT, cannot break into the cleanup halfway.
    sigemptyset(&sa.sa_mask);
    for (int sig : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&sa.sa_mask, sig);
    for (int sig : { SIGINT, SIGTERM, SIGHUP })
        sigaction(sig, &sa, nullptr);
}

struct settings {
    model_options model;
    // Both point into argv, which outlives the settings, so there is nothing to free. Null means
    // the option was not given: the built-in table, or the built-in sources.
    const char *table = nullptr, *rtl = nullptr;
    int xlen = 0, k = 1, timeout = 3600, jobs = 0;  // xlen 0: 64, or 8 with --run; jobs 0: the processors
    bool run = false, script = false, const_time = false;
    proof_engine engine = proof_engine::cadical;
    // Kept apart from engine because an explicit "--engine cadical" leaves engine at its default,
    // and --run has to refuse that too.
    bool engine_given = false;
};

// The options into *s: -1 to go on, else the exit status.
static int parse_args(int argc, char **argv, settings *s)
{
    enum { OPT_XLEN = OPT_FIRST_OWN, OPT_RTL, OPT_TIMEOUT, OPT_RUN, OPT_SCRIPT, OPT_ENGINE, OPT_VERSION, OPT_CONST_TIME };
    // --jobs and --help return the letters of their short forms, so one case in the switch serves
    // both spellings.
    const std::vector<option> longs = model_longopts({
        { "xlen", required_argument, nullptr, OPT_XLEN },
        { "rtl", required_argument, nullptr, OPT_RTL },
        { "run", no_argument, nullptr, OPT_RUN },
        { "script", no_argument, nullptr, OPT_SCRIPT },
        { "constant-time", no_argument, nullptr, OPT_CONST_TIME },
        { "timeout", required_argument, nullptr, OPT_TIMEOUT },
        { "engine", required_argument, nullptr, OPT_ENGINE },
        { "jobs", required_argument, nullptr, 'j' },
        { "help", no_argument, nullptr, 'h' },
        { "version", no_argument, nullptr, OPT_VERSION },
    });
    // The leading colon makes getopt_long return ':' for a missing argument and '?' for an unknown
    // option, so that the two can be told apart. With opterr at 0 it prints nothing itself, and
    // option_error words the message.
    const std::string shorts = ":" + model_shortopts() + "t:k:j:h";
    options_seen seen;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr)) != -1) {
        // Options with an argument are checked for repetition, since a second value would silently
        // replace the first. Repeating a flag such as --run changes nothing, so flags are let
        // through.
        if (optarg && once(&seen, c, argv))
            return 2;
        // The model's options are tried first: 2 is an error already reported, another nonzero
        // value means the option was used up, and 0 leaves it to the switch below.
        int taken = take_model_option(c, optarg, &s->model);
        if (taken == 2)
            return 2;
        if (taken)
            continue;
        uint64_t x;
        switch (c) {
        case 't':
            if (!*optarg)
                return usage_error("-t takes a table's file name, not \"\"");
            s->table = optarg;
            break;
        case 'k':
            if (!parse_choice(optarg, { 1, 2 }, &s->k))
                return usage_error("-k takes 1 or 2, not " + shown(optarg));
            break;
        case 'j': {
            std::string why;
            if (!parse_jobs(optarg, &s->jobs, &why))
                return usage_error(why);
            break;
        }
        case OPT_XLEN:
            if (!parse_choice(optarg, { 8, 16, 32, 64 }, &s->xlen))
                return usage_error("--xlen takes 8, 16, 32 or 64, not " + shown(optarg));
            break;
        case OPT_RTL:
            if (!*optarg)
                return usage_error("--rtl takes a folder, not \"\"");
            s->rtl = optarg;
            break;
        case OPT_RUN:
            s->run = true;
            break;
        case OPT_SCRIPT:
            s->script = true;
            break;
        case OPT_ENGINE:
            // strcmp gives 0 on a match, so both calls are nonzero only when the word is neither
            // name. On the next lines, anything but "yosys" must therefore be cadical.
            if (strcmp(optarg, "cadical") && strcmp(optarg, "yosys"))
                return usage_error("--engine takes cadical or yosys, not " + shown(optarg));
            s->engine = strcmp(optarg, "yosys") ? proof_engine::cadical : proof_engine::yosys;
            s->engine_given = true;
            break;
        case OPT_CONST_TIME:
            s->const_time = true;
            break;
        case OPT_TIMEOUT:
            // The upper limit of 86400 keeps the value within an int for the cast below. Zero
            // would pass parse_count, so it is refused separately.
            if (!parse_count(optarg, 86400, &x) || x < 1)
                return usage_error("--timeout " + shown(optarg) + ": a whole number of seconds from 1 to 86400");
            s->timeout = (int)x;
            break;
        case 'h':
            // Help and version return at once, so options after them are not looked at, and
            // neither are the checks on combinations below.
            return print_help((std::string(usage_head) + model_usage + usage_tail).c_str());
        case OPT_VERSION:
            return print_version();
        default:
            return option_error(c, argv, longs.data());
        }
    }
    if (optind < argc)
        return usage_error("no operands: " + shown(argv[optind]));
    // Combinations are checked after the loop, once the options are all known, so "--script --run"
    // works as well as "--run --script".
    if (s->script && !s->run)
        return usage_error("--script prints the whole run's Yosys script: it goes with --run");
    if (s->script && s->rtl)
        return usage_error("--script runs no Yosys: the script reads the design from the working directory, not --rtl");
    if (s->run && s->engine_given)
        return usage_error("--engine chooses the solver of the iteration and the design: --run is Yosys's alone");
    // An --xlen that was not given is still 0 here and passes.
    if (s->run && s->xlen > 16)
        return usage_error("--run proves whole runs at XLEN 8 or 16: beyond, the SAT solver does not finish");
    if (s->run && s->jobs)
        return usage_error("-j runs CaDiCaL on each property: --run is Yosys's alone");
    // The defaults come after the checks on purpose. If jobs were filled in earlier, --run would
    // be refused as though -j had been given.
    if (!s->xlen)
        s->xlen = s->run ? 8 : 64;
    if (!s->jobs)
        s->jobs = processors();
    // No exit status is negative, so prove can tell "go on" from a help text that ended with
    // status 0.
    return -1;
}

// The design's sources: built in, or from dir. false with *why.
static bool sources(const char *dir, std::vector<work_file> *rtl, std::string *why)
{
    for (int i = 0; i < built_rtl_count; i++) {
        work_file f{ built_rtl[i].name, built_rtl[i].text };
        // The built-in list fixes which files make up the design. With a folder, each of them must
        // be readable there under the same name, and its text replaces the built-in one; built-in
        // and given files are never mixed.
        if (dir) {
            std::string path = std::string(dir) + "/" + f.name;
            if (!read_file(path.c_str(), 1 << 20, &f.text, why))
                return false;
        }
        rtl->push_back(f);
    }
    return true;
}

// A proof whose assertions hold only because nothing meets its assumptions
// (or an assertion's premise): what of part, and the verdict.
static int vacuous(const char *part, const std::string &why)
{
    out_printf("the proof of %s holds only vacuously\n", part);
    out_printf("not proven: %s\n", why.c_str());
    // A failed write has a status of its own, which goes before the 1 for not proven. The same
    // rule ends the other paths that print "not proven".
    int status = out_status();
    return status ? status : 1;
}

// --run: the whole divider's runs, from start to done.
static int prove_whole_runs(const divider &d, const settings &s, const std::vector<work_file> &rtl)
{
    // The note goes to stderr, and only if that is a terminal, so redirected output holds just the
    // result.
    if (isatty(2))
        fprintf(stderr, "srtprove: Yosys proves every run of the design at XLEN %d, K %d\n", s.xlen, s.k);
    // One Yosys does this whole proof, so the first group is enough. Passing its address lets
    // on_signal end the program while prove_run waits for it.
    run_verdict v = prove_run(d, s.k, s.const_time, rtl, s.timeout, &program_groups.group[0], &work);
    if (v.end == proof_end::no_verdict)
        return fail(2, v.why);
    if (v.end == proof_end::vacuous)
        return vacuous("whole runs (srtdiv_run.v)", v.why);
    if (v.end == proof_end::proven) {
        out_printf("%s\n", run_claim(d, s.k, s.const_time).c_str());
        out_printf("proven\n");
        // A proof that succeeded still exits nonzero if its lines could not be written, so a
        // script that checks the status does not take a lost report for a success.
        return out_status();
    }
    for (const std::string &line : explain_run(d, s.k, s.const_time, v.cx))
        out_printf("%s\n", line.c_str());
    out_printf("not proven\n");
    int status = out_status();
    return status ? status : 1;
}

static int prove(int argc, char **argv)
{
    settings s;
    int status = parse_args(argc, argv, &s);
    // parse_args has already printed its message, or the help, when it returns a status.
    if (status >= 0)
        return status;
    divider d;
    std::string why;
    bool usage;
    // usage says which kind of failure it was: a wrong use of the options or bad input such as the
    // table. Both go out with why as their text.
    if (!load_divider(s.table, s.model, s.xlen, table_needs{}, &d, &why, &usage))
        return usage ? usage_error(why) : fail(2, why);
    // Refused before Yosys starts: beyond, its memory grows past what a machine holds.
    const srt_model &m = d.t.m;
    // The key is the divisor's and the residual's estimate bits together, so each further bit
    // doubles the table and the memory. The check comes before the --script branch, so no script
    // is printed for such a table either.
    if (m.dbits + m.wbits > MAX_PROOF_KEY_BITS) {
        // Kilobytes to megabytes, rounded down, and to gigabytes from 1024 MB on: 3000 MB is shown
        // as 2 GB.
        const long long keys = key_count(m), mb = keys * PROOF_KB_PER_KEY / 1024;
        const std::string size = mb < 1024 ? std::to_string(mb) + " MB" : std::to_string(mb / 1024) + " GB";
        return fail(2, "a table of " + std::to_string(keys) + " keys (2^" + std::to_string(m.dbits + m.wbits) +
                           "): its proof would hold about " + size + " in Yosys; srtprove proves tables of up to 2^" +
                           std::to_string(MAX_PROOF_KEY_BITS) + " keys");
    }
    // Printing the script needs neither the sources nor signal handlers, as no program is started
    // and no folder made.
    if (s.script) {
        out_put(run_script(d, s.k, s.const_time));
        return out_status();
    }
    std::vector<work_file> rtl;
    if (!sources(s.rtl, &rtl, &why))
        return fail(2, why);

    // The handlers must be in place before either proof starts a program or fills the work folder.
    // Until here there is nothing to clean up, and the signals' default action will do.
    catch_signals();
    if (s.run)
        return prove_whole_runs(d, s, rtl);
    // A proof at 64 bits takes a minute or more: say what runs.
    if (isatty(2))
        fprintf(stderr, "srtprove: %s proves the iteration at XLEN %d, K %d, then the whole divider\n",
                s.engine == proof_engine::cadical ? "CaDiCaL" : "Yosys", s.xlen, s.k);
    // This proof gets the whole set of groups, not just one, because up to s.jobs solvers may run
    // at the same time and a signal has to end each of them.
    proof_verdict v = prove_design(d, s.k, rtl, s.timeout, s.jobs, &program_groups, &work, s.engine, s.const_time);
    if (v.end == proof_end::no_verdict)
        return fail(2, v.why);
    if (v.end == proof_end::vacuous)
        return vacuous(part_name(v.cx.part), v.why);
    if (v.end == proof_end::proven) {
        for (const std::string &line : proven_claim(d, s.k, s.const_time))
            out_printf("%s\n", line.c_str());
        out_printf("proven\n");
        return out_status();
    }
    std::vector<std::string> lines = explain(d, v.cx);
    // A counterexample that explain cannot tie to a property gives status 2, no verdict, rather
    // than 1: the disagreement would be between the solver and this program, and it says nothing
    // certain about the design.
    if (lines.empty())
        return fail(2, "Yosys's counterexample breaks no property that srtprove checks");
    for (const std::string &line : lines)
        out_printf("%s\n", line.c_str());
    out_printf("not proven\n");
    status = out_status();
    return status ? status : 1;
}

int main(int argc, char **argv)
{
    return cli_main("srtprove", prove, argc, argv);
}
