// srtdiv as a user runs it: its exact output, exit status and error messages.
#include "grid.h"
#include "reach.h"
#include "run.h"
#include "scratch.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Runs the srtdiv program as a child process and compares its standard output, standard error and
// exit status with exact expected text. Tests on the fixture get a scratch directory of their own,
// write small tables or vector files there, and hand lists of cases to two helpers that put the
// program's path in front of the arguments and run it in that directory. The iteration counts,
// checksums and key counts are pinned, so a change in the divider's steps shows even where
// quotients stay right. The key-reach test also computes its expected list in process, from the
// same library calls for each design of the grid.
static const std::string srtdiv = SRTDIV_PATH;
// A table whose key 110_0001100 holds digit 0, where the default table gives 1 (see iteration 1 of
// 100 / 7 in the traces). One changed digit is enough to make 100 / 7 come out as 5 and to stop
// the reach proof.
static const std::string broken = BROKEN_QSEL;
// Both names are built by joining adjacent string literals, so GRID_DIR has to be a literal macro.
// The model is spelled in the file name: r8a7d3f3w8 is what --params prints as RADIX=8, A=7,
// DBITS=3, FBITS=3, WBITS=8.
static const std::string radix8 = GRID_DIR "/r8a7d3f3w8.vh", radix2 = GRID_DIR "/r2a1d0f1w4.vh";

// Compared as a prefix of what --help prints, so any change to these four lines in the program has
// to be made here too.
static const char usage[] =
    "usage: srtdiv [MODEL] [-t FILE] [--xlen N] [-u] [-v] DIVIDEND DIVISOR\n"
    "       srtdiv [MODEL] [-t FILE] [--xlen N] [-u] -c [OP:]FILE [--op OP]\n"
    "       srtdiv [MODEL] [-t FILE] [--xlen N] [-u] --bench N\n"
    "       srtdiv [MODEL] [-t FILE] [--xlen N] [-u] --svg FILE DIVIDEND DIVISOR\n";

// expect_usage_errors appends this to each message, so the cases themselves leave it out.
static const char try_help[] = "Try 'srtdiv --help' for more information.\n";

// One run: its arguments and exactly what it writes and returns.
struct run_case {
    // The arguments after the program's name; expect_runs puts the path in front.
    std::vector<std::string> args;
    // Whole streams, compared by content with std::string, so neither may be null: a stream that
    // stays silent is written "".
    const char *out, *err;
    // The cases use 0 for success, 1 for a vector file with mismatches and 2 for input or usage
    // that is refused.
    int status;
};

// googletest builds a new fixture object for every test, so no test sees files left by another.
// The expect_ helpers run srtdiv with the scratch directory as its working directory, which lets
// cases use bare names such as "quot" and keeps temporary paths out of the expected messages.
class Srtdiv : public testing::Test {
protected:
    void SetUp() override
    {
        std::string t = temp_root() + "/srtdiv-XXXXXX";
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer with its own
        // terminating zero, hence the copy into a vector.
        std::vector<char> name(t.begin(), t.end());
        name.push_back('\0');
        // A fatal failure leaves SetUp at once with dir still empty, and googletest then skips the
        // test's body.
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir = name.data();
    }
    void TearDown() override
    {
        // The single quotes keep a temporary root with spaces in it one argument to the shell.
        // system returns the shell's wait status, so 0 means that rm ran and succeeded.
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    void write(const std::string &name, const std::string &text) const
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before any program is started on it. Binary mode writes the text byte for byte,
        // a missing last newline included.
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    void make_vectors() const
    {
        // The two generators write inttestvectors and modtestvectors into their working directory,
        // so they have to run in dir. ASSERT returns from this helper alone; the calling test
        // carries on after a failure.
        run_options opt;
        opt.dir = dir.c_str();
        ASSERT_EQ(run({ QUOTVEC_PATH }, opt).status, 0);
        ASSERT_EQ(run({ REMVEC_PATH }, opt).status, 0);
    }
    void expect_runs(const run_case *cases, size_t n) const
    {
        // Cases run in order and all of them run, since EXPECT records a failure and goes on. The
        // joined arguments serve as the label that tells which case failed.
        for (size_t i = 0; i < n; i++) {
            const run_case &c = cases[i];
            std::vector<std::string> argv = { srtdiv };
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            run_options opt;
            opt.dir = dir.c_str();
            run_result r = run(argv, opt);
            std::string line;
            for (const std::string &a : c.args)
                line += " " + a;
            EXPECT_EQ(r.out, c.out) << line;
            EXPECT_EQ(r.err, c.err) << line;
            EXPECT_EQ(r.status, c.status) << line;
        }
    }
    // Usage errors: nothing on stdout, the message and the pointer to --help, 2.
    void expect_usage_errors(const std::vector<std::pair<std::vector<std::string>, std::string>> &cases) const
    {
        for (const auto &c : cases) {
            std::vector<std::string> argv = { srtdiv };
            argv.insert(argv.end(), c.first.begin(), c.first.end());
            run_options opt;
            opt.dir = dir.c_str();
            run_result r = run(argv, opt);
            // The pair's second string is the bare message: the program's name before it and the
            // --help line after it are added here. Standard error must match in full, so a second
            // message would fail the case too.
            EXPECT_EQ(r.err, "srtdiv: " + c.second + "\n" + try_help) << c.second;
            EXPECT_EQ(r.out, "") << c.second;
            EXPECT_EQ(r.status, 2) << c.second;
        }
    }
    // Without a trailing slash; set by SetUp. The run options hold a pointer into this string, so
    // it must not change while a run is using them.
    std::string dir;
};

// The rules for the hard cases: quotients round toward zero and the remainder takes the dividend's
// sign (-100 / 7 is -14 and -2); division by zero gives all ones and the dividend; the smallest
// value over -1 gives itself and 0.
TEST_F(Srtdiv, Results)
{
    // Hex operands name a bit pattern at the chosen width: with --xlen 8, 0x80 is -128, and -128 /
    // 7 gives -18 (0xee) and -2 (0xfe). A dash followed by digits is taken as an operand even
    // without "--", as -100 shows.
    static const run_case cases[] = {
        { { "100", "7" },
          "quotient  0x000000000000000e 14\nremainder 0x0000000000000002 2\n", "", 0 },
        { { "-100", "7" },
          "quotient  0xfffffffffffffff2 -14\nremainder 0xfffffffffffffffe -2\n", "", 0 },
        { { "--", "-9223372036854775808", "-1" },
          "quotient  0x8000000000000000 -9223372036854775808\nremainder 0x0000000000000000 0\n", "", 0 },
        { { "0xffffffffffffffff", "0x2" },
          "quotient  0x0000000000000000 0\nremainder 0xffffffffffffffff -1\n", "", 0 },
        { { "-u", "0xffffffffffffffff", "0x2" },
          "quotient  0x7fffffffffffffff 9223372036854775807\nremainder 0x0000000000000001 1\n", "", 0 },
        { { "-u", "18446744073709551615", "0" },
          "quotient  0xffffffffffffffff 18446744073709551615\nremainder 0xffffffffffffffff 18446744073709551615\n", "", 0 },
        { { "9223372036854775807", "0" },
          "quotient  0xffffffffffffffff -1\nremainder 0x7fffffffffffffff 9223372036854775807\n", "", 0 },
        { { "0x0000000000000001", "-0" },
          "quotient  0xffffffffffffffff -1\nremainder 0x0000000000000001 1\n", "", 0 },
        { { "-t", broken, "100", "7" },
          "quotient  0x0000000000000005 5\nremainder 0x0000000000000001 1\n", "", 0 },
        { { "--xlen", "8", "--", "-128", "-1" }, "quotient  0x80 -128\nremainder 0x00 0\n", "", 0 },
        { { "--xlen", "8", "0x80", "0x7" }, "quotient  0xee -18\nremainder 0xfe -2\n", "", 0 },
        { { "--xlen", "16", "-u", "0xffff", "0" }, "quotient  0xffff 65535\nremainder 0xffff 65535\n", "", 0 },
        { { "--xlen", "32", "--", "-7", "2" }, "quotient  0xfffffffd -3\nremainder 0xffffffff -1\n", "", 0 },
        { { "--xlen", "32", "-u", "4294967295", "65536" }, "quotient  0x0000ffff 65535\nremainder 0x0000ffff 65535\n", "", 0 },
        { { "-t", radix8, "--xlen", "16", "--", "-32768", "3" },
          "quotient  0xd556 -10922\nremainder 0xfffe -2\n", "", 0 },
        { { "-v", "3", "5" }, // no iteration
          "quotient  0x0000000000000000 0\nremainder 0x0000000000000003 3\n", "", 0 },
        { { "--version" }, "srtdiv (SRT divider toolkit) 1.0\n", "", 0 },
    };
    expect_runs(cases, sizeof cases / sizeof cases[0]);
}

// The trace of MODEL's line form: plagen's as it always was, and a radix-8 and
// a radix-2 design's, words ceil(W/4) digits, registers XLEN/4.
TEST_F(Srtdiv, Traces)
{
    // Each step makes Q = radix * Q + q, with QM = Q - 1 beside it. In radix 4 the digits 1, 0, -2
    // give 1, 4, 14. In radix 2 the digits 1, 0, 0, -1, 1 give 1, 2, 4, 7, 15, one too many: the
    // last residual is 64 - 224 = -160, so the result is QM, 14, and adding the divisor back gives
    // 64, which is 2 before the shift by 5. A key's first group, 110, is the divisor's bits after
    // its leading one; the radix-2 table uses none.
    static const run_case cases[] = {
        { { "-v", "100", "7" },
          "iter 1: sum 019000000000000000 carry 000000000000000000 key 110_0001100 q 1 Q 0000000000000001 QM 0000000000000000\n"
          "iter 2: sum 3ebfffffffffffffff carry 008000000000000001 key 110_1111001 q 0 Q 0000000000000004 QM 0000000000000003\n"
          "iter 3: sum 38fffffffffffffff8 carry 040000000000000008 key 110_1100111 q -2 Q 000000000000000e QM 000000000000000d\n"
          "quotient  0x000000000000000e 14\nremainder 0x0000000000000002 2\n", "", 0 },
        { { "-v", "--xlen", "8", "100", "7" },
          "iter 1: sum 0190 carry 0000 key 110_0001100 q 1 Q 01 QM 00\n"
          "iter 2: sum 3ebf carry 0081 key 110_1111001 q 0 Q 04 QM 03\n"
          "iter 3: sum 38f8 carry 0408 key 110_1100111 q -2 Q 0e QM 0d\n"
          "quotient  0x0e 14\nremainder 0x02 2\n", "", 0 },
        { { "-t", radix8, "-v", "100", "7" },
          "iter 1: sum 019000000000000000 carry 000000000000000000 key 110_00001100 q 2 Q 0000000000000002 QM 0000000000000001\n"
          "iter 2: sum fd7fffffffffffffff carry 010000000000000001 key 110_11110011 q -2 Q 000000000000000e QM 000000000000000d\n"
          "quotient  0x000000000000000e 14\nremainder 0x0000000000000002 2\n", "", 0 },
        { { "-t", radix2, "-v", "--xlen", "8", "100", "7" },
          "iter 1: sum 0c8 carry 000 key 0001 q 1 Q 01 QM 00\n"
          "iter 2: sum faf carry 021 key 1111 q 0 Q 02 QM 01\n"
          "iter 3: sum f1c carry 084 key 1111 q 0 Q 04 QM 03\n"
          "iter 4: sum f30 carry 010 key 1110 q -1 Q 07 QM 06\n"
          "iter 5: sum f80 carry 0c0 key 0000 q 1 Q 0f QM 0e\n"
          "quotient  0x0e 14\nremainder 0x02 2\n", "", 0 },
    };
    expect_runs(cases, sizeof cases / sizeof cases[0]);
}

// The same pairs on three radices: the same results (checksum), fewer iterations.
TEST_F(Srtdiv, Bench)
{
    // Exact counts and checksums hold only while --bench draws the same operands on every run. The
    // three signed runs must share one checksum, since the radix may change the number of steps
    // but no result; -u has a checksum of its own.
    static const run_case cases[] = {
        { { "--bench", "1000" }, "1000 divisions, 5376 iterations, checksum 5202e398685d90a7\n", "", 0 },
        { { "-u", "--bench", "1000" }, "1000 divisions, 5779 iterations, checksum d4effeb312987d26\n", "", 0 },
        { { "-t", radix8, "--bench", "1000" }, "1000 divisions, 3499 iterations, checksum 5202e398685d90a7\n", "", 0 },
        { { "-t", radix2, "--bench", "1000" }, "1000 divisions, 10048 iterations, checksum 5202e398685d90a7\n", "", 0 },
    };
    expect_runs(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(Srtdiv, HelpStartsWithTheUsage)
{
    run_result r = run({ srtdiv, "--help" });
    EXPECT_EQ(r.status, 0);
    // sizeof counts the literal's terminating zero, so one is taken off to compare the visible
    // text. Only the start is fixed; the two searches below check that the options are described
    // further on.
    EXPECT_EQ(r.out.compare(0, sizeof usage - 1, usage), 0) << r.out;
    EXPECT_NE(r.out.find("--bench N"), std::string::npos);
    EXPECT_NE(r.out.find("  -r RADIX"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

// Every case must be refused before anything reaches standard output. Several name files that this
// test does not create, such as inttestvectors with -v, so those conflicts have to be found before
// the file is opened.
TEST_F(Srtdiv, UsageErrors)
{
    // This file must exist: srtdiv reports a missing file before a missing operation, so without
    // it "-c vecs" would never get as far as "name the operation". The same goes for v32 and divw.
    write("vecs", "0000000000000001_0000000000000001_0000000000000001\n");
    write("v32", "00000001_00000001_00000001\n");
    std::ifstream in(radix8);
    // The parentheses around the first iterator are needed: without them the line would declare a
    // function named table.
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy in the scratch directory, so that if the overwrite check ever failed, the diagram
    // would replace the copy and not the grid's own table. The case with ./r8.vh shows that the
    // check must see through a different spelling of one file.
    write("r8.vh", table);
    // The operand cases sit just outside each range. At 8 bits decimal 128 is refused although the
    // pattern 0x80 is accepted, and a hex operand with 17 digits is refused for its length even
    // when its value is 1.
    expect_usage_errors({
        { { "1" }, "missing operand" },
        { { "1", "2", "3" }, "too many operands: \"3\"" },
        { { "-v", "1", "2", "3", "4" }, "too many operands: \"3\"" },
        // an option that takes a value, given twice, in any spelling; a flag given twice is harmless
        { { "-t", radix8, "-t", radix8, "1", "2" }, "option \"-t\" given twice" },
        { { "-r", "4", "-r", "8", "1", "2" }, "option \"-r\" given twice" },
        { { "--xlen", "8", "--xlen=16", "1", "2" }, "option \"--xlen\" given twice" },
        { { "--svg=a.svg", "--svg", "b.svg", "1", "2" }, "option \"--svg\" given twice" },
        { { "--op", "div", "--op", "div", "-c", "vecs" }, "option \"--op\" given twice" },
        { { "-c", "vecs", "-cvecs" }, "option \"-c\" given twice" },
        // empty names, quoted
        { { "-t", "", "1", "2" }, "-t takes a table's file name, not \"\"" },
        { { "--svg", "", "1", "2" }, "--svg takes a file name, not \"\"" },
        { { "-c", "" }, "-c \"\": no file name" },
        { { "-c", "div:" }, "-c \"div:\": no file name after the operation" },
        // the diagram over the table it reads
        { { "-t", "r8.vh", "--svg", "r8.vh", "100", "7" }, "--svg r8.vh would overwrite the table r8.vh" },
        { { "-t", "r8.vh", "--svg", "./r8.vh", "100", "7" }, "--svg ./r8.vh would overwrite the table r8.vh" },
        { { "1x", "2" }, "not a signed 64-bit operand: \"1x\"" },
        { { "1", "" }, "not a signed 64-bit operand: \"\"" },
        { { "+1", "2" }, "not a signed 64-bit operand: \"+1\"" },
        { { " 1", "2" }, "not a signed 64-bit operand: \" 1\"" },
        { { "1", "9223372036854775808" }, "not a signed 64-bit operand: \"9223372036854775808\"" },
        { { "--", "-9223372036854775809", "1" }, "not a signed 64-bit operand: \"-9223372036854775809\"" },
        { { "-u", "--", "-1", "1" }, "not an unsigned 64-bit operand: \"-1\"" },
        { { "-u", "18446744073709551616", "1" }, "not an unsigned 64-bit operand: \"18446744073709551616\"" },
        { { "0x", "1" }, "not a signed 64-bit operand: \"0x\"" },
        { { "0x10000000000000000", "1" }, "not a signed 64-bit operand: \"0x10000000000000000\"" },
        { { "0x00000000000000001", "1" }, "not a signed 64-bit operand: \"0x00000000000000001\"" },
        { { "0X1", "1" }, "not a signed 64-bit operand: \"0X1\"" },
        { { "--", "-0x1", "1" }, "not a signed 64-bit operand: \"-0x1\"" },
        { { "--xlen", "8", "0x100", "1" }, "not a signed 8-bit operand: \"0x100\"" },
        { { "--xlen", "8", "128", "1" }, "not a signed 8-bit operand: \"128\"" },
        { { "--xlen", "8", "--", "-129", "1" }, "not a signed 8-bit operand: \"-129\"" },
        { { "--xlen", "16", "-u", "65536", "1" }, "not an unsigned 16-bit operand: \"65536\"" },
        { { "--xlen", "12", "1", "1" }, "--xlen takes 8, 16, 32 or 64, not \"12\"" },
        { { "-x", "1", "2" }, "unknown option \"-x\"" },
        { { "--frob", "1", "2" }, "unknown option \"--frob\"" },
        { { "1", "2", "-t" }, "option \"-t\" needs a value" },
        { { "-r", "8", "-a", "7", "-d", "3", "-w", "8", "-f", "3", "1", "2" },
          "give -t FILE: srtgen prints a table for this model" },
        { { "-n", "1", "2" }, "give -t FILE: srtgen prints a table for this model" },
        { { "-r", "x", "1", "2" }, "-r \"x\": not a whole number of up to six digits" },
        { { "-t", radix8, "-r", "4", "1", "2" }, "-r 4 given, but " + radix8 + ":1 names -r 8" },
        { { "-t", radix8, "-n", "1", "2" }, "-n given, but " + radix8 + ":1 names a carry-save residual (no -n)" },
        { { "-m", "quot", "-c", "vecs" }, "-m takes quotient or remainder, not \"quot\"" },
        { { "--op", "frob", "-c", "vecs" }, "--op takes div divu rem remu divw divuw remw remuw, not \"frob\"" },
        { { "-m", "quotient", "1", "2" }, "-m goes with -c" },
        { { "--op", "div", "1", "2" }, "--op goes with -c" },
        { { "-m", "quotient", "--op", "div", "-c", "vecs" }, "-m and --op exclude each other" },
        { { "-v", "-c", "inttestvectors" }, "-v traces one division, not -c" },
        { { "--svg", "p.svg", "--bench", "1" }, "--svg draws one division, not --bench" },
        { { "-c", "inttestvectors", "1" }, "no operands with -c or --bench: \"1\"" },
        { { "-c", "vecs" }, "name the operation: div:vecs or --op div" },
        { { "-u", "-c", "vecs" }, "name the operation: divu:vecs or --op divu" },
        // an option that the file's prefix overrides, or -u with a signed operation, would do nothing
        { { "--op", "rem", "-c", "div:vecs" }, "--op reads no file: \"div:vecs\" names its operation before the colon" },
        { { "-m", "remainder", "-c", "div:vecs" }, "-m reads no file: \"div:vecs\" names its operation before the colon" },
        { { "-u", "-c", "div:vecs" }, "-u with div, a signed operation: divu is the unsigned one" },
        { { "-u", "--op", "remw", "-c", "vecs" }, "-u with remw, a signed operation: remuw is the unsigned one" },
        { { "--xlen", "32", "-c", "divw:v32" }, "divw is a 64-bit machine's: no --xlen 32" },
        { { "-c", "f", "--bench", "1" }, "-c and --bench exclude each other" },
        { { "--bench", "-1" }, "--bench takes a count, not \"-1\"" },
    });
}

// --params: the design's parameters for every table of the grid, each at
// two word lengths and both K, from the model that the grid names.
TEST_F(Srtdiv, ParamsOfTheGridDesigns)
{
    for (const design &g : grid) {
        for (int xlen : { 8, 64 }) {
            for (int k : { 1, 2 }) {
                // A plagen design is run with these arguments alone, so it checks the table and
                // model that srtdiv uses by default.
                std::vector<std::string> argv = { srtdiv, "--params", "--xlen", std::to_string(xlen), "-k",
                                                  std::to_string(k) };
                // the model options too: a fixture has no model line
                if (!g.plagen) {
                    // The design's name doubles as its command-line options, so splitting it at
                    // white space gives arguments ready to pass.
                    std::istringstream options(g.name);
                    for (std::string w; options >> w;)
                        argv.push_back(w);
                    argv.insert(argv.end(), { "-t", g.table });
                }
                const srt_model &m = g.m;
                // The expected ONE_HOT is 1 for radix 4 with largest digit 2, unless the table
                // codes its digits as signed numbers; every other model expects 0.
                const bool hot = m.radix == 4 && m.a == 2 && !m.signed_code;
                // The lines are compared as one string, so their order and the final newline are
                // part of what is checked.
                const std::string want = "RADIX=" + std::to_string(m.radix) + "\nA=" + std::to_string(m.a) +
                                         "\nDBITS=" + std::to_string(m.dbits) + "\nWBITS=" + std::to_string(m.wbits) +
                                         "\nFBITS=" + std::to_string(m.fbits) + "\nCARRY_SAVE=" +
                                         (m.carry_save ? "1" : "0") + "\nONE_HOT=" + (hot ? "1" : "0") +
                                         "\nXLEN=" + std::to_string(xlen) + "\nK=" + std::to_string(k) + "\n";
                run_result r = run(argv);
                EXPECT_EQ(r.out, want) << g.name << " " << xlen << " " << k;
                EXPECT_EQ(r.err, "") << g.name;
                EXPECT_EQ(r.status, 0) << g.name;
            }
        }
    }
    // The same table with the model options that name it; the table decides.
    const char *r8 = "RADIX=8\nA=7\nDBITS=3\nWBITS=8\nFBITS=3\nCARRY_SAVE=1\nONE_HOT=0\nXLEN=64\nK=1\n";
    // Neither case gives --xlen or -k, so the expected text also fixes their defaults, 64 and 1.
    // Options that agree with the table's model line are accepted before or after -t.
    const run_case agreeing[] = {
        { { "-r", "8", "-a", "7", "-t", radix8, "--params" }, r8, "", 0 },
        { { "-t", radix8, "--code", "signed", "--params" }, r8, "", 0 },
    };
    expect_runs(agreeing, sizeof agreeing / sizeof agreeing[0]);
    // An option that has no effect on the parameters is refused, not ignored, and -k is refused in
    // turn when --params is absent.
    expect_usage_errors({
        { { "--params", "1", "2" }, "no operands with --params: \"1\"" },
        { { "--params", "-c", "vecs" }, "--params prints the design's parameters: no -c" },
        { { "--params", "--bench", "1" }, "--params prints the design's parameters: no --bench" },
        { { "--params", "-v" }, "--params prints the design's parameters: no -v" },
        { { "--params", "-u" }, "--params prints the design's parameters: no -u" },
        { { "--params", "--svg", "p.svg" }, "--params prints the design's parameters: no --svg" },
        { { "--params", "-k", "3" }, "-k takes 1 or 2, not \"3\"" },
        { { "-k", "2", "1", "2" }, "-k goes with --params" },
        { { "-t", radix8, "-r", "4", "--params" }, "-r 4 given, but " + radix8 + ":1 names -r 8" },
        { { "-r", "8", "--params" }, "give -t FILE: srtgen prints a table for this model" },
    });
}

TEST_F(Srtdiv, BadTables)
{
    // The constants form, which the design cannot include.
    write("constants.txt", "# model: -r 2 -a 1 -d 0 -w 2 -f 0 -n\n# m_1 m_0\n\n 0 0\n");
    // srtgen's radix-8 table without its model line, read for plagen's model.
    std::ifstream in(radix8);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Drops the first line, which holds the model. srtdiv then falls back on its default model,
    // whose keys have 3 + 7 = 10 bits, and the first radix-8 key, with 3 + 8 = 11, gives the
    // mismatch away.
    write("nomodel.vh", text.substr(text.find('\n') + 1));
    write("badline.vh", "// a table\n// model: -r 4 -a 9 -d 3 -w 7 -f 4\n");
    static const run_case cases[] = {
        { { "-t", "/nonexistent/qsel.vh", "1", "2" }, "", "srtdiv: /nonexistent/qsel.vh: No such file or directory\n", 2 },
        { { "-t", "/dev/null", "1", "2" }, "", "srtdiv: /dev/null: empty input\n", 2 },
        { { "-t", "/dev/zero", "1", "2" }, "", "srtdiv: /dev/zero:1: a byte 0x00, not text\n", 2 },
        { { "-t", "constants.txt", "1", "2" }, "", "srtdiv: constants.txt:4: srtdiv needs the case form: srtgen prints it\n", 2 },
        { { "-t", "nomodel.vh", "1", "2" }, "",
          "srtdiv: nomodel.vh:2: key \"11'b000_00000000\" has 11 bits; the table's keys have 10\n", 2 },
        { { "-t", "badline.vh", "1", "2" }, "",
          "srtdiv: badline.vh:2: the model line's largest digit 9: rho = 9/3 is not in (1/2, 1]\n", 2 },
    };
    expect_runs(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(Srtdiv, TheShippedVectorFiles)
{
    make_vectors();
    // These two file names need no operation, unlike "vecs" among the usage errors. The counts
    // have to add up: 546 - 85 = 461 keys not reached, and 808 - 53 = 755 for radix 8. The keys
    // proven unreachable are part of those not reached.
    static const run_case cases[] = {
        { { "-c", "inttestvectors" }, "inttestvectors: 100 quotients, 0 mismatched; 85 of 546 reachable keys reached; of the 461 not reached, 56 are proven unreachable\n", "", 0 },
        { { "-c", "modtestvectors" }, "modtestvectors: 100 remainders, 0 mismatched; 85 of 546 reachable keys reached; of the 461 not reached, 56 are proven unreachable\n", "", 0 },
        { { "-u", "-c", "inttestvectors" }, "inttestvectors: 100 quotients, 0 mismatched; 85 of 546 reachable keys reached; of the 461 not reached, 56 are proven unreachable\n", "", 0 },
        { { "-t", radix8, "-c", "div:inttestvectors" }, "inttestvectors: 100 quotients, 0 mismatched; 53 of 808 reachable keys reached; of the 755 not reached, 9 are proven unreachable\n", "", 0 },
    };
    expect_runs(cases, sizeof cases / sizeof cases[0]);
    run_options opt;
    opt.dir = dir.c_str();
    // Read as remainders, the quotient file mismatches wherever the two differ.
    for (const char *op : { "-m", "--op" }) {
        // The second character tells the two spellings apart: 'm' in "-m", a dash in "--op". Both
        // must select the same check and give the same report.
        run_result r = run({ srtdiv, op, op[1] == 'm' ? "remainder" : "rem", "-c", "inttestvectors" }, opt);
        EXPECT_EQ(r.status, 1);
        // The first line of output: 1 / 1 has quotient 1, which the file holds, but remainder 0.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
                  "inttestvectors:1: 0000000000000001_0000000000000001_0000000000000001: model gives 0000000000000000\n");
        // The last line of output. The search starts at size - 2 to step over the final newline:
        // in "a\nb\n" it starts at index 2, finds the newline at 1 and leaves "b\n".
        EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1),
                  "inttestvectors: 100 remainders, 99 mismatched; 85 of 546 reachable keys reached; of the 461 not reached, 56 are proven unreachable\n");
    }
}

TEST_F(Srtdiv, MismatchesAndTheBrokenTable)
{
    // 0x64 / 7 is 0xe, so the second line is wrong on purpose. The other lines are an ordinary
    // division, the signed overflow and a division by zero. The last has no newline and must still
    // count, which makes four vectors.
    write("quot", "0000000000000064_0000000000000007_000000000000000e\n"
                  "0000000000000064_0000000000000007_000000000000000f\n"
                  "8000000000000000_ffffffffffffffff_8000000000000000\n"
                  "0000000000000001_0000000000000000_ffffffffffffffff");
    write("q8", "64_07_0e\n80_ff_80\n9c_07_f2\n");
    // divw's: the operands and the 32-bit result sign-extended from bit 31.
    write("w", "0000000000000064_0000000000000007_000000000000000e\n"
               "ffffffff80000000_ffffffffffffffff_ffffffff80000000\n"
               "fffffffffffffff9_0000000000000002_fffffffffffffffd\n");
    // A mismatch ends with status 1, not 2, and the summary still follows the reported lines. For
    // divuw the low halves are divided: fffffff9 / 2 is 7ffffffc, whose bit 31 is clear, so it is
    // widened with zeros.
    static const run_case cases[] = {
        { { "-c", "quot" },
          "quot:2: 0000000000000064_0000000000000007_000000000000000f: model gives 000000000000000e\n"
          "quot: 4 quotients, 1 mismatched; 7 of 546 reachable keys reached; of the 539 not reached, 56 are proven unreachable\n", "", 1 },
        { { "-t", broken, "-c", "quot" },
          "quot:1: 0000000000000064_0000000000000007_000000000000000e: model gives 0000000000000005\n"
          "quot:2: 0000000000000064_0000000000000007_000000000000000f: model gives 0000000000000005\n"
          "quot: 4 quotients, 2 mismatched; 6 of 546 reachable keys reached; of the 540 not reached, 0 are proven unreachable\n", "", 1 },
        { { "--xlen", "8", "-c", "div:q8" }, "q8: 3 quotients, 0 mismatched; 7 of 546 reachable keys reached; of the 539 not reached, 81 are proven unreachable\n", "", 0 },
        { { "--xlen", "8", "-u", "-c", "divu:q8" },
          "q8:2: 80_ff_80: model gives 00\n"
          "q8:3: 9c_07_f2: model gives 16\n"
          "q8: 3 quotients, 2 mismatched; 7 of 546 reachable keys reached; of the 539 not reached, 81 are proven unreachable\n", "", 1 },
        { { "-c", "divw:w" }, "w: 3 quotients, 0 mismatched; 9 of 546 reachable keys reached; of the 537 not reached, 56 are proven unreachable\n", "", 0 },
        { { "-c", "divuw:w" },
          "w:2: ffffffff80000000_ffffffffffffffff_ffffffff80000000: model gives 0000000000000000\n"
          "w:3: fffffffffffffff9_0000000000000002_fffffffffffffffd: model gives 000000007ffffffc\n"
          "w: 3 quotients, 2 mismatched; 9 of 546 reachable keys reached; of the 537 not reached, 56 are proven unreachable\n", "", 1 },
    };
    expect_runs(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(Srtdiv, BadVectorFiles)
{
    write("empty", "");
    write("quot", "0000000000000064_0000000000000007_000000000000000e\n");
    // A w form's operands as a register holds them; the divider reads the
    // low halves only, so these would pass as results.
    write("upper", "0000000000000064_0000000000000007_000000000000000e\n"
                   "ffffffff00000064_0000000000000007_000000000000000e\n");
    // Bit 31 of the divisor is set but the upper half is zero, so this is no sign-extended 32-bit
    // operand. Read at 64 bits, the remainder of 1 by 4294967295 is 1, as the file says, which is
    // why the message can suggest rem.
    write("wb", "0000000000000001_00000000ffffffff_0000000000000001\n");
    // The file's name holds a real escape byte. The hex escape in the literal ends at the bracket,
    // which is not a hex digit.
    write("e\x1b[2J", "0000000000000064_0000000000000007_000000000000000e\n");
    static const run_case cases[] = {
        // a name's control bytes reach neither the terminal nor the message
        { { "-c", "div:e\x1b[2J" }, "e\\x1b[2J: 1 quotient, 0 mismatched; 3 of 546 reachable keys reached; of the 543 not reached, 56 are proven unreachable\n", "", 0 },
        { { "-c", "div:n\x1b[2J" }, "", "srtdiv: n\\x1b[2J: No such file or directory\n", 2 },
        // The file first: a missing one is missing whatever its operation.
        { { "-c", "nosuch" }, "", "srtdiv: nosuch: No such file or directory\n", 2 },
        { { "-c", "div:nosuch" }, "", "srtdiv: nosuch: No such file or directory\n", 2 },
        { { "-c", "empty" }, "", "srtdiv: empty: no vectors\n", 2 },
        { { "-c", "/dev/zero" }, "", "srtdiv: /dev/zero:1: a byte 0x00, not text\n", 2 },
        { { "-c", "/", "-m", "quotient" }, "", "srtdiv: /: Is a directory\n", 2 },
        { { "--xlen", "32", "-c", "quot" }, "",
          "srtdiv: quot:1: not DIVIDEND_DIVISOR_RESULT, 8 hex digits each: "
          "\"0000000000000064_0000000000000007_000000000000000e\"\n", 2 },
        { { "--op", "divuw", "-c", "upper" }, "",
          "srtdiv: upper:2: divuw dividend ffffffff00000064 is not sign-extended from bit 31\n", 2 },
        { { "-c", "remuw:wb" }, "",
          "srtdiv: wb:1: remuw divisor 00000000ffffffff is not sign-extended from bit 31; "
          "every line fits rem: name the operation: rem:wb or --op rem\n", 2 },
    };
    expect_runs(cases, sizeof cases / sizeof cases[0]);
}

// The program on PATH, or "" when there is none.
static std::string on_path(const std::string &prog)
{
    // getenv returns null when PATH is not set, and a std::string cannot be built from null.
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "";
    // The bound includes dirs.size() so that an empty last entry is visited too. With "a:b", i
    // takes 0 and 2 and then ends at 4, one past the size, because a missing colon sets end to the
    // size.
    for (size_t i = 0; i <= dirs.size();) {
        size_t end = dirs.find(':', i);
        if (end == std::string::npos)
            end = dirs.size();
        std::string p = dirs.substr(i, end - i) + "/" + prog;
        if (access(p.c_str(), X_OK) == 0)
            return p;
        i = end + 1;
    }
    return "";
}

// The diagram with the division's path: one numbered point per iteration,
// in order, and well-formed XML.
TEST_F(Srtdiv, DiagramWithThePath)
{
    // points is the number of iterations the division takes. 3 / 5 takes none, so its diagram has
    // no path at all.
    static const struct { std::vector<std::string> args; int points; } cases[] = {
        { { "--svg", "p.svg", "1000", "7" }, 5 },
        { { "-t", radix8, "--svg", "p.svg", "1000", "7" }, 3 },
        { { "-t", radix2, "--xlen", "8", "--svg", "p.svg", "100", "7" }, 5 },
        { { "--svg", "p.svg", "3", "5" }, 0 },
    };
    std::string xmllint = on_path("xmllint");
    // In CI a missing xmllint is a failure, so the XML check cannot drop out unnoticed; elsewhere
    // the test goes on without it.
    if (xmllint.empty() && getenv("CI") && std::string(getenv("CI")) == "true")
        ADD_FAILURE() << "xmllint is missing";
    run_options opt;
    opt.dir = dir.c_str();
    for (const auto &c : cases) {
        std::vector<std::string> argv = { srtdiv };
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        run_result r = run(argv, opt);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> plain = argv;
        // Removes the option and its value together. Both positions are found before erase moves
        // anything, so the iterators are still valid when it runs.
        plain.erase(std::find(plain.begin(), plain.end(), "--svg"), std::find(plain.begin(), plain.end(), "p.svg") + 1);
        EXPECT_EQ(r.out, run(plain, opt).out); // the results as without --svg
        std::ifstream in(dir + "/p.svg");
        std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The path's group: a dot and its number per iteration, in order,
        // all at d = 7/8 (x = 80 + (d - 1/2) * 1240 in the plot).
        size_t at = svg.find("<polyline"), end = svg.find("</g>", at);
        // No polyline means no path, and the group is then empty, which is what the case with no
        // iterations expects.
        std::string group = at == std::string::npos ? "" : svg.substr(at, end - at);
        std::string want;
        // The divisor is 7 in every case that has points, so each dot lies at 80 + 0.375 * 1240 =
        // 545.
        for (int k = 1; k <= c.points; k++)
            want += "<circle cx=\"545.00\">" + std::to_string(k) + "\n";
        std::string got;
        for (size_t i = group.find("<circle"); i != std::string::npos; i = group.find("<circle", i + 1)) {
            size_t label = group.find("\">", group.find("<text", i)) + 2;
            // The first 19 characters are the tag up to the end of cx="545.00", so a dot at
            // another place shows in the comparison. The label is the text between the end of the
            // next text tag and the following '<'.
            got += group.substr(i, 19) + ">" + group.substr(label, group.find('<', label) - label) + "\n";
        }
        EXPECT_EQ(got, want) << c.args[c.args.size() - 2];
        if (!xmllint.empty()) {
            EXPECT_EQ(run({ xmllint, "--noout", dir + "/p.svg" }).status, 0);
        }
    }
    // The results are already printed when the diagram cannot be written, so standard output is
    // complete and the status is 1 for a failed write.
    run_result r = run({ srtdiv, "--svg", "/nonexistent/p.svg", "100", "7" });
    EXPECT_EQ(r.out, "quotient  0x000000000000000e 14\nremainder 0x0000000000000002 2\n");
    EXPECT_EQ(r.err, "srtdiv: write error: /nonexistent/p.svg: No such file or directory\n");
    EXPECT_EQ(r.status, 1);
    // The results not written: no diagram either, and the table refused as its file stays whole.
    for (out_to o : { out_to::dev_full, out_to::closed }) {
        // Removes the diagram left by the previous round, so that a file found afterwards could
        // come only from this run.
        std::filesystem::remove(dir + "/p.svg");
        opt.out = o;
        r = run({ srtdiv, "-v", "--svg", "p.svg", "100", "7" }, opt);
        EXPECT_EQ(r.status, 1);
        // rfind with position 0 can match only at the start, so this tests the prefix. The reason
        // after it differs between a full device and a closed stream.
        EXPECT_EQ(r.err.rfind("srtdiv: write error: ", 0), 0u) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir + "/p.svg"));
    }
    write("t.vh", "// a table\n");
    // opt still points standard output at the closed stream from the loop; it must go back to a
    // pipe for r.out to be captured.
    opt.out = out_to::pipe;
    r = run({ srtdiv, "-t", "t.vh", "--svg", "t.vh", "100", "7" }, opt);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    std::ifstream kept(dir + "/t.vh");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "// a table\n");
}

TEST_F(Srtdiv, FailedWriteOfACheck)
{
    // The vector mismatches on purpose, so the status would be 1 even if the output were written.
    // The message on standard error is what proves that the failed write was noticed.
    write("quot", "0000000000000064_0000000000000007_000000000000000f\n");
    run_options opt;
    opt.dir = dir.c_str();
    opt.out = out_to::dev_full;
    run_result r = run({ srtdiv, "-c", "quot" }, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "srtdiv: write error: No space left on device\n");
}

TEST(SrtdivWrites, FailedWrites)
{
    // One entry for each kind of output that needs no file: results, a trace, --version, --help
    // and --bench. The suite has no fixture because nothing here uses a scratch directory.
    static const std::vector<std::string> runs[] = {
        { "100", "7" }, { "-v", "100", "7" }, { "--version" }, { "--help" }, { "--bench", "10" },
    };
    for (const auto &args : runs) {
        std::vector<std::string> argv = { srtdiv };
        argv.insert(argv.end(), args.begin(), args.end());
        for (out_to o : { out_to::dev_full, out_to::closed }) {
            run_options opt;
            opt.out = o;
            run_result r = run(argv, opt);
            EXPECT_EQ(r.status, 1) << args[0];
            EXPECT_EQ(r.err, o == out_to::dev_full ? "srtdiv: write error: No space left on device\n"
                                                   : "srtdiv: write error: Bad file descriptor\n")
                << args[0];
        }
    }
}

// Callback for srt_divide; ctx must point to a vector<char> with an element for each key of the
// table. Marking a key twice changes nothing, so one vector can gather the lookups of many
// divisions.
static void mark_key(const srt_step &st, void *ctx)
{
    (*static_cast<std::vector<char> *>(ctx))[(size_t)st.key] = 1;
}

// --unreachable lists, one a line as srtcheck names keys, the keys that the
// proof gives, and says how many on standard error; at 8 bits no pair of
// either sign looks one of them up. A table that lets the residual grow
// proves nothing: status 1, and why.
TEST_F(Srtdiv, UnreachableKeys)
{
    // Adds up the keys proven unreachable at 8 bits over the whole grid. Without the lower bound
    // at the end, a proof that found nothing would pass, as there would be no key to contradict
    // it.
    int proven = 0;
    for (const design &g : grid) {
        srt_table t;
        ASSERT_EQ(design_table(g, &t), "");
        for (int xlen : { 8, 64 }) {
            std::vector<std::string> argv = { srtdiv, "--unreachable", "--xlen", std::to_string(xlen) };
            if (!g.plagen) {
                std::istringstream options(g.name);
                for (std::string w; options >> w;)
                    argv.push_back(w);
                argv.insert(argv.end(), { "-t", g.table });
            }
            run_result r = run(argv);
            EXPECT_EQ(r.status, 0) << g.name << ": " << r.err;
            divider d;
            ASSERT_EQ(make_divider(t, xlen, &d), "");
            key_reach kr = reach_keys(d);
            std::string want;
            std::set<int> listed;
            // Keys are walked in ascending order, which is also the order the program must print
            // them in. A key that key_reachable already rules out is not listed: the proof is
            // credited just with those it adds.
            for (int key = 0; key < key_count(t.m); key++)
                if (key_reachable(t.m, key) && !kr.may[(size_t)key]) {
                    want += key_name(t.m, key) + "\n";
                    listed.insert(key);
                }
            EXPECT_EQ(r.out, want) << g.name << " xlen " << xlen;
            EXPECT_EQ(r.err, "srtdiv: " + std::to_string(listed.size()) + " of " + std::to_string(reachable_keys(t.m)) +
                                 " reachable keys proven unreachable at XLEN " + std::to_string(xlen) + "\n");
            // Only 8 bits are few enough to try every pair: 2 * 256 * 256 = 131072 divisions for
            // each design. At 64 bits the output is compared with the library's answer and nothing
            // more.
            if (xlen != 8)
                continue;
            proven += (int)listed.size();
            std::vector<char> hit((size_t)key_count(t.m), 0);
            for (bool is_signed : { false, true })
                for (uint64_t a = 0; a < 256; a++)
                    for (uint64_t b = 0; b < 256; b++)
                        srt_divide(a, b, is_signed, d, mark_key, &hit);
            // The check goes one way. A listed key that some division looks up refutes the proof,
            // but a key that no division meets and that is not listed is accepted, since the proof
            // may leave such keys open.
            for (int key : listed)
                EXPECT_FALSE(hit[(size_t)key]) << g.name << ": " << key_name(t.m, key) << " is looked up";
        }
    }
    EXPECT_GT(proven, 1000);
    // With digit 0 where 1 belongs, nothing is subtracted at that key and the residual can outgrow
    // its bound, so the program must list no key at all instead of a partial list.
    run_result r = run({ srtdiv, "-t", broken, "--unreachable" });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "srtdiv: the reach proof stopped, proving no key unreachable: digit 0 at key 110_0001100 may let "
                     "the residual leave |w| <= rho d\n");
    expect_usage_errors({
        { { "--unreachable", "1", "2" }, "no operands with --unreachable: \"1\"" },
        { { "--unreachable", "-u" }, "--unreachable lists the keys of every division, signed or unsigned: no -u" },
        { { "--unreachable", "--params" }, "--unreachable lists the keys of every division, signed or unsigned: no --params" },
        { { "--unreachable", "-c", "vecs" }, "--unreachable lists the keys of every division, signed or unsigned: no -c" },
    });
}
