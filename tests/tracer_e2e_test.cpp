// quadtrace and duotrace as a user runs them: exact bytes, stderr, exit status.
#include "run.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

// Launches each tracer as a child process through run() and compares what it printed and how it
// ended with fixed expectations. The tests share just the two program paths and the golden text,
// all constant, so they can run in any order. Whole outputs are compared for small inputs, and
// long or extreme runs are checked by a prefix, a tail, one line or the exit status. The expected
// statuses tell the outcomes apart: 0 for a trace, 1 for a usage or write error, 2 for a negative
// count.
static const std::string quad = QUADTRACE_PATH, duo = DUOTRACE_PATH;

static const char duo_golden[] =
    "N = 000.1000\n"
    "D = 000.1100\n"
    "N = 0.5, D = 0.75, N/D = 0.666667, num_iter = 3 \n"
    "\n"
    "rw --> 0.5\n"
    "2*W[n] = 000.1000\n"
    "q*D = 000.1100\n"
    "W[n+1] = 111.1100\n"
    "i = 0, q = 1, Q = 0.500000000000000000, W = -0.250000000000000000\n"
    "i = 0, q = 1, Q = 000.1000, W = 111.1100\n"
    "\n"
    "rw --> -0.5\n"
    "2*W[n] = 111.1000\n"
    "q*D = 0000000\n"
    "W[n+1] = 111.1000\n"
    "i = 1, q = 0, Q = 0.500000000000000000, W = -0.500000000000000000\n"
    "i = 1, q = 0, Q = 000.1000, W = 111.1000\n"
    "\n"
    "rw --> -1\n"
    "2*W[n] = 111.0000\n"
    "q*D = 111.0100\n"
    "W[n+1] = 111.1100\n"
    "i = 2, q = -1, Q = 0.375000000000000000, W = -0.250000000000000000\n"
    "i = 2, q = -1, Q = 000.0110, W = 111.1100\n"
    "\n"
    "\n"
    "Correcting Negative Remainder\n"
    "Q = 0.250000000000000000, W = 0.500000000000000000\n"
    "Q = 000.0100, W = 000.1000\n"
    "true = 0.666666666666666630, computed = 0.500000000000000000, \n"
    "true = 000.1010, computed = 000.1000\n"
    "\n"
    "REM = 0.500000000000000000 \n"
    "REM = 000.1000\n"
    "\n";

// Spellings of the same four arguments, as "%lg" and "%d" read them; extra
// arguments are ignored.
TEST(Duotrace, GoldenRunWhateverTheSpelling)
{
    // All four rows must read as 0.5, 0.75, 3, 4. Hexadecimal 0x1.8p-1 is 1.5/2 = 0.75; in the
    // third row leading space is skipped and reading stops at the first character that does not
    // fit, so 0.75x gives 0.75 and 3.9 gives 3.
    static const std::vector<std::string> spellings[] = {
        { "0.5", "0.75", "3", "4" },
        { "0x1p-1", "0x1.8p-1", "3", "4" },
        { " 0.5", "0.75x", "3.9", "4x" },
        { "5e-1", "+.75", "3", "4", "extra", "args" },
    };
    for (const auto &args : spellings) {
        std::vector<std::string> argv = { duo };
        argv.insert(argv.end(), args.begin(), args.end());
        run_result r = run(argv);
        EXPECT_EQ(r.out, duo_golden) << args[0] << " " << args[1];
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Quadtrace, ExampleRun)
{
    // Here prec is twice the steps, so 2^-16 and the last digit's weight 4^-8 are the same number;
    // the golden rows below cover runs where the two differ.
    run_result r = run({ quad, "0.75", "0.875", "8", "16" });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The d line shows the divisor in sixteenths (0.875 * 16 = 14) and the rw line shows 4W in
    // eighths (0.75 * 8 = 6).
    const std::string head =
              "N = 000.1100000000000000\n"
              "D = 000.1110000000000000\n"
              "N = 0.75, D = 0.875, N/D = 0.857143, num_iter = 8 \n"
              "\n"
              "d  --> 14\n"
              "rw --> 6\n"
              "4*W[n] = 000.1100000000000000\n"
              "q*D = 000.1110000000000000\n";
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    // The true quotient is cut to 16 fraction bits here: 6/7 * 65536 is about 56173.7, printed as
    // 56173/65536 = 0.857131958.... The computed one is 4Q = 56172/65536, one unit lower, and the
    // remainder 0.375 accounts for the rest.
    const std::string tail =
        "\n\nCorrecting Negative Remainder\n"
        "Q = 0.214279174804687500, W = 0.375000000000000000\n"
        "Q = 000.0011011011011011, W = 000.0110000000000000\n"
        "true = 0.857131958007812500, computed = 0.857116699218750000, \n"
        "true = 000.1101101101101101, computed = 000.1101101101101100\n"
        "\n"
        "REM = 0.375000000000000000 \n"
        "REM = 000.0110000000000000\n"
        "\n";
    // Must stop the test: with a shorter output the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

// tests/golden/quadtrace_rows.txt: "$ quadtrace ARGS" lines, each followed by
// exactly what the command prints. One run per row of the digit table, each
// through a threshold of its row and ending with a negative remainder at a
// precision other than twice the steps, where Q is corrected by 2^-prec and
// not by the last digit's weight.
TEST(Quadtrace, GoldenRunPerDivisorRow)
{
    std::ifstream in(GOLDEN_DIR "/quadtrace_rows.txt");
    // Without this a missing file would yield no runs, and the failure would show up only as an
    // empty set of rows.
    ASSERT_TRUE(in) << GOLDEN_DIR;
    std::vector<std::pair<std::string, std::string>> runs; // arguments, output
    for (std::string line; std::getline(in, line);) {
        // 12 is the length of "$ quadtrace ", so the rest of the line is the argument list. Lines
        // before the first command are dropped, and each later line gets back the newline that
        // getline removed.
        if (line.compare(0, 12, "$ quadtrace ") == 0)
            runs.emplace_back(line.substr(12), "");
        else if (!runs.empty())
            runs.back().second += line + "\n";
    }
    std::set<int> rows;
    for (const auto &golden : runs) {
        std::istringstream words(golden.first);
        std::vector<std::string> argv = { quad };
        for (std::string w; words >> w;)
            argv.push_back(w);
        // The program plus four arguments; argv[3] and argv[4] are read as steps and prec further
        // down.
        ASSERT_EQ(argv.size(), 5u) << golden.first;
        run_result r = run(argv);
        EXPECT_EQ(r.out, golden.second) << golden.first;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        // What each run is there for.
        EXPECT_NE(std::stoi(argv[4]), 2 * std::stoi(argv[3])) << golden.first;
        EXPECT_NE(golden.second.find("\nCorrecting Negative Remainder\n"), std::string::npos) << golden.first;
        size_t d = golden.second.find("d  --> ");
        ASSERT_NE(d, std::string::npos);
        // 7 is the length of "d  --> ". The cast drops the fraction, so a divisor of 14.5
        // sixteenths counts for row 14.
        rows.insert((int)std::stod(golden.second.substr(d + 7)));
    }
    // Divisors in [1/2, 1) span 8 to 15 sixteenths. Comparing the whole set fails both when a row
    // loses its run and when a run falls outside the table.
    EXPECT_EQ(rows, (std::set<int>{ 8, 9, 10, 11, 12, 13, 14, 15 }));
}

// A zero final remainder has no correction block.
TEST(Quadtrace, ExactQuotientNeedsNoCorrection)
{
    // One step is enough: 4W = 0.5 minus 1 * 0.5 leaves W = 0, and Q = 1/4 gives computed = 4Q =
    // 1. Zero counts as nonnegative, so the output goes straight from the step to the quotients.
    run_result r = run({ quad, "0.5", "0.5", "1", "4" });
    EXPECT_EQ(r.out,
              "N = 000.1000\n"
              "D = 000.1000\n"
              "N = 0.5, D = 0.5, N/D = 1, num_iter = 1 \n"
              "\n"
              "d  --> 8\n"
              "rw --> 4\n"
              "4*W[n] = 000.1000\n"
              "q*D = 000.1000\n"
              "W[n+1] = 0000000\n"
              "i = 0, q = 1, Q = 0.250000000000000000, W = 0.000000000000000000\n"
              "i = 0, q = 1, Q = 000.0100, W = 0000000\n"
              "\n"
              "true = 1.000000000000000000, computed = 1.000000000000000000, \n"
              "true = 001.0000, computed = 001.0000\n"
              "\n"
              "REM = 0.000000000000000000 \n"
              "REM = 0000000\n"
              "\n");
}

// A divisor of exactly 1 lies beyond the table; the last row still converges.
TEST(Quadtrace, DivisorOfOneUsesTheLastRow)
{
    run_result r = run({ quad, "0.75", "1", "8", "16" });
    EXPECT_EQ(r.status, 0);
    // 1 is 16 sixteenths, one past the last row, 15.
    EXPECT_NE(r.out.find("d  --> 16\n"), std::string::npos);
    EXPECT_NE(r.out.find("true = 0.750000000000000000, computed = 0.750000000000000000, \n"),
              std::string::npos);
    EXPECT_NE(r.out.find("REM = 0.000000000000000000 \n"), std::string::npos);
}

TEST(Tracers, UsageErrors)
{
    // Too few arguments, or one from which no number can be read. "0x" is a case of its own:
    // strtod would accept its leading 0, but here it must be refused.
    static const std::vector<std::string> bad[] = {
        {},
        { "0.5", "0.75", "3" },
        { "abc", "0.75", "3", "4" },
        { "0x", "0.75", "3", "4" },
        { "0.5", "", "3", "4" },
        { "0.5", "0.75", "--help", "4" },
        { "0.5", "0.75", "3", "x4" },
    };
    for (const std::string &prog : { quad, duo }) {
        for (const auto &args : bad) {
            std::vector<std::string> argv = { prog };
            argv.insert(argv.end(), args.begin(), args.end());
            run_result r = run(argv);
            // The usage line repeats the program path as it was invoked, unlike the messages for
            // negative counts and failed writes, which start with the bare name.
            EXPECT_EQ(r.err, "Usage: " + prog + " numerator denominator num_iterations prec\n");
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.status, 1);
        }
    }
}

// The summary line of runs at the ends of every argument's range; they must
// finish cleanly (the sanitizer build turns any undefined behaviour into a failure).
struct extreme_case {
    std::vector<std::string> args;
    // The expected third line of output, or null where only the exit status is checked.
    const char *summary;
};

TEST(Tracers, ExtremeArguments)
{
    // At prec 0 the operands are rounded to whole numbers, so 0.5 becomes 0 and 0.75 becomes 1. In
    // the 1e308 row, scaling by 2^8 passes the largest double and gives inf, while 1e-308 rounds
    // to 0.
    static const extreme_case cases[] = {
        { { "0.5", "0.75", "0", "4" },            "N = 0.5, D = 0.75, N/D = 0.666667, num_iter = 0 \n" },
        { { "0.5", "0.75", "2", "0" },            "N = 0, D = 1, N/D = 0, num_iter = 2 \n" },
        // 2^prec overflows: the operands become inf/inf, a NaN whose sign
        // the processor chooses
        { { "-0.5", "0.75", "3", "1100" },        nullptr },
        { { "inf", "-inf", "3", "8" },            nullptr },
        { { "0.5", "0", "3", "8" },               "N = 0.5, D = 0, N/D = inf, num_iter = 3 \n" },
        { { "nan", "0.75", "3", "8" },            "N = nan, D = 0.75, N/D = nan, num_iter = 3 \n" },
        { { "1e308", "1e-308", "3", "8" },        "N = inf, D = 0, N/D = inf, num_iter = 3 \n" },
        { { "1e300", "0.75", "3", "8" },          "N = 1e+300, D = 0.75, N/D = 1.33333e+300, num_iter = 3 \n" },
    };
    for (const std::string &prog : { quad, duo }) {
        for (const extreme_case &c : cases) {
            std::vector<std::string> argv = { prog };
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            run_result r = run(argv);
            EXPECT_EQ(r.status, 0) << prog << " " << c.args[2] << " " << c.args[3] << "\n" << r.err;
            if (!c.summary)
                continue;
            // Start of the third line, after the two bit-string lines. If a newline is missing,
            // npos + 1 wraps to 0, so substr still gets a valid start.
            size_t at = r.out.find("\n", r.out.find("\n") + 1) + 1;
            EXPECT_EQ(r.out.substr(at, r.out.find("\n", at) + 1 - at), c.summary);
        }
    }
}

// A count below 0 is refused before anything is traced, the first such
// count named.
TEST(Tracers, NegativeCountsAreRefused)
{
    // Includes INT_MIN and values below it, which must be refused like any other negative count.
    // With both counts negative, num_iterations is the one named; "-5x" is read as -5, and the
    // extra argument changes nothing.
    static const struct {
        std::vector<std::string> args;
        const char *what;
    } cases[] = {
        { { "0.75", "0.875", "2", "-3" },            "prec" },
        { { "0.75", "0.875", "-1", "4" },            "num_iterations" },
        { { "0.5", "0.75", "-2147483648", "4" },     "num_iterations" },
        { { "0.5", "0.75", "-99999999999", "4" },    "num_iterations" },
        { { "0.5", "0.75", "2", "-2147483648" },     "prec" },
        { { "0.5", "0.75", "2", "-99999999999" },    "prec" },
        { { "0.5", "0.75", "2", "-1100" },           "prec" },
        { { "0.5", "0.75", "-1", "-1" },             "num_iterations" },
        { { "0.5", "0.75", "-5x", "4", "extra" },    "num_iterations" },
    };
    for (const std::string &name : { std::string("quadtrace"), std::string("duotrace") }) {
        const std::string &prog = name == "quadtrace" ? quad : duo;
        for (const auto &c : cases) {
            std::vector<std::string> argv = { prog };
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            run_result r = run(argv);
            EXPECT_EQ(r.err, name + ": " + c.what + " must be 0 or more\n") << c.args[2] << " " << c.args[3];
            EXPECT_EQ(r.out, "");
            // 2 rather than the 1 of a usage error: the arguments could be read but are out of
            // range.
            EXPECT_EQ(r.status, 2);
        }
    }
}

// The longest trace an int allows ends as any filter ends when its reader
// leaves early.
TEST(Tracers, ReaderHangingUpEndsTheRun)
{
    for (const std::string &prog : { quad, duo }) {
        run_options opt;
        // The reader closes its end early, so the next write raises SIGPIPE; its default action
        // ends the process, which is why a signal and not an exit status is expected.
        opt.hang_up_after = 100000;
        run_result r = run({ prog, "0.3", "0.9", "2147483647", "52" }, opt);
        EXPECT_EQ(r.signal, SIGPIPE) << prog << " " << r.err;
    }
}

TEST(Tracers, FailedWritesAreReported)
{
    for (const std::string &name : { std::string("quadtrace"), std::string("duotrace") }) {
        const std::string &prog = name == "quadtrace" ? quad : duo;
        run_options full;
        // On Linux, /dev/full opens normally but refuses each write with ENOSPC, the source of the
        // message text below.
        full.out = out_to::dev_full;
        run_result r = run({ prog, "0.75", "0.875", "8", "16" }, full);
        EXPECT_EQ(r.err, name + ": write error: No space left on device\n");
        EXPECT_EQ(r.status, 1);

        // A huge trace stops at the first failed step instead of running on.
        r = run({ prog, "0.75", "0.875", "2147483647", "16" }, full);
        EXPECT_EQ(r.status, 1);

        run_options closed;
        closed.out = out_to::closed;
        r = run({ prog, "0.75", "0.875", "8", "16" }, closed);
        // 14 is the length of ": write error:". Only this prefix is compared; the system's reason
        // after it is left open.
        EXPECT_EQ(r.err.compare(0, name.size() + 14, name + ": write error:"), 0) << r.err;
        EXPECT_EQ(r.status, 1);
    }
}
