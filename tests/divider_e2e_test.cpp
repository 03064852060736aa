// srtdiv as a user runs it: its exact output, exit status and error messages.
#include "run.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

static const std::string srtdiv = SRTDIV_PATH;
static const std::string broken = BROKEN_QSEL;

static const char usage[] =
    "Usage: srtdiv [-u] [-v] [-t FILE] DIVIDEND DIVISOR\n"
    "       srtdiv [-u] [-t FILE] -c FILE [-m quotient|remainder]\n"
    "       srtdiv [-u] [-t FILE] --bench N\n";

struct run_case {
    std::vector<std::string> args;
    const char *out;
    int status;
};

static void expect_runs(const run_case *cases, size_t n, const char *dir = nullptr)
{
    for (size_t i = 0; i < n; i++) {
        const run_case &c = cases[i];
        std::vector<std::string> argv = { srtdiv };
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        run_options opt;
        opt.dir = dir;
        run_result r = run(argv, opt);
        std::string line;
        for (const std::string &a : c.args)
            line += " " + a;
        EXPECT_EQ(r.out, c.out) << line;
        EXPECT_EQ(r.err, "") << line;
        EXPECT_EQ(r.status, c.status) << line;
    }
}

TEST(Srtdiv, Results)
{
    static const run_case cases[] = {
        { { "100", "7" },
          "quotient  0x000000000000000e 14\nremainder 0x0000000000000002 2\n", 0 },
        { { "-100", "7" },
          "quotient  0xfffffffffffffff2 -14\nremainder 0xfffffffffffffffe -2\n", 0 },
        { { "--", "-9223372036854775808", "-1" },
          "quotient  0x8000000000000000 -9223372036854775808\nremainder 0x0000000000000000 0\n", 0 },
        { { "0xffffffffffffffff", "0x2" },
          "quotient  0x0000000000000000 0\nremainder 0xffffffffffffffff -1\n", 0 },
        { { "-u", "0xffffffffffffffff", "0x2" },
          "quotient  0x7fffffffffffffff 9223372036854775807\nremainder 0x0000000000000001 1\n", 0 },
        { { "-u", "18446744073709551615", "0" },
          "quotient  0xffffffffffffffff 18446744073709551615\nremainder 0xffffffffffffffff 18446744073709551615\n", 0 },
        { { "9223372036854775807", "0" },
          "quotient  0xffffffffffffffff -1\nremainder 0x7fffffffffffffff 9223372036854775807\n", 0 },
        { { "0x00000000000000000001", "-0" },
          "quotient  0xffffffffffffffff -1\nremainder 0x0000000000000001 1\n", 0 },
        { { "-t", broken, "100", "7" },
          "quotient  0x0000000000000005 5\nremainder 0x0000000000000001 1\n", 0 },
        { { "-v", "100", "7" },
          "iter 1: sum 019000000000000000 carry 000000000000000000 key 110_0001100 q 1 Q 0000000000000001 QM 0000000000000000\n"
          "iter 2: sum 3ebfffffffffffffff carry 008000000000000001 key 110_1111001 q 0 Q 0000000000000004 QM 0000000000000003\n"
          "iter 3: sum 38fffffffffffffff8 carry 040000000000000008 key 110_1100111 q -2 Q 000000000000000e QM 000000000000000d\n"
          "quotient  0x000000000000000e 14\nremainder 0x0000000000000002 2\n", 0 },
        { { "-v", "3", "5" }, // no iteration
          "quotient  0x0000000000000000 0\nremainder 0x0000000000000003 3\n", 0 },
        { { "--version" }, "srtdiv (SRT divider toolkit) 1.0\n", 0 },
        { { "--bench", "1000" }, "1000 divisions, 5376 iterations, checksum 5202e398685d90a7\n", 0 },
        { { "-u", "--bench", "1000" }, "1000 divisions, 5779 iterations, checksum d4effeb312987d26\n", 0 },
    };
    expect_runs(cases, sizeof cases / sizeof cases[0]);
}

TEST(Srtdiv, HelpStartsWithTheUsage)
{
    run_result r = run({ srtdiv, "--help" });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.compare(0, sizeof usage - 1, usage), 0) << r.out;
    EXPECT_NE(r.out.find("--bench N"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

TEST(Srtdiv, UsageErrors)
{
    static const struct { std::vector<std::string> args; const char *err; } cases[] = {
        { { "1" }, "missing operand" },
        { { "1", "2", "3" }, "too many operands" },
        { { "1x", "2" }, "not a signed 64-bit operand: 1x" },
        { { "1", "" }, "not a signed 64-bit operand: " },
        { { "+1", "2" }, "not a signed 64-bit operand: +1" },
        { { " 1", "2" }, "not a signed 64-bit operand:  1" },
        { { "1", "9223372036854775808" }, "not a signed 64-bit operand: 9223372036854775808" },
        { { "--", "-9223372036854775809", "1" }, "not a signed 64-bit operand: -9223372036854775809" },
        { { "-u", "--", "-1", "1" }, "not an unsigned 64-bit operand: -1" },
        { { "-u", "18446744073709551616", "1" }, "not an unsigned 64-bit operand: 18446744073709551616" },
        { { "0x", "1" }, "not a signed 64-bit operand: 0x" },
        { { "0x10000000000000000", "1" }, "not a signed 64-bit operand: 0x10000000000000000" },
        { { "0X1", "1" }, "not a signed 64-bit operand: 0X1" },
        { { "--", "-0x1", "1" }, "not a signed 64-bit operand: -0x1" },
        { { "-x", "1", "2" }, "unknown option -x" },
        { { "--frob", "1", "2" }, "unknown option --frob" },
        { { "1", "2", "-t" }, "missing argument to -t" },
        { { "-m", "quot", "-c", "f" }, "-m takes quotient or remainder, not quot" },
        { { "-m", "quotient", "1", "2" }, "-m goes with -c" },
        { { "-v", "-c", "inttestvectors" }, "-v traces one division, not -c" },
        { { "-c", "inttestvectors", "1" }, "no operands with -c or --bench: 1" },
        { { "-c", "vectors" }, "give -m: quotient or remainder cannot be told from the name vectors" },
        { { "-c", "f", "--bench", "1" }, "-c and --bench exclude each other" },
        { { "--bench", "-1" }, "--bench takes a count, not -1" },
    };
    for (const auto &c : cases) {
        std::vector<std::string> argv = { srtdiv };
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        run_result r = run(argv);
        EXPECT_EQ(r.err, std::string("srtdiv: ") + c.err + "\n" + usage) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_EQ(r.status, 2) << c.err;
    }
}

TEST(Srtdiv, UnreadableAndBadTables)
{
    run_result r = run({ srtdiv, "-t", "/nonexistent/qsel.vh", "1", "2" });
    EXPECT_EQ(r.err, "srtdiv: /nonexistent/qsel.vh: No such file or directory\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
    r = run({ srtdiv, "-t", "/dev/null", "1", "2" });
    EXPECT_EQ(r.err.compare(0, 18, "srtdiv: /dev/null:"), 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
}

class SrtdivCheck : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/srtdiv-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    void write(const std::string &name, const std::string &text) const
    {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    void make_vectors() const
    {
        run_options opt;
        opt.dir = dir.c_str();
        ASSERT_EQ(run({ QUOTVEC_PATH }, opt).status, 0);
        ASSERT_EQ(run({ REMVEC_PATH }, opt).status, 0);
    }
    std::string dir;
};

TEST_F(SrtdivCheck, TheShippedVectorFiles)
{
    make_vectors();
    static const run_case cases[] = {
        { { "-c", "inttestvectors" }, "inttestvectors: 100 quotients, 0 mismatched; 85 of 546 reachable keys reached\n", 0 },
        { { "-c", "modtestvectors" }, "modtestvectors: 100 remainders, 0 mismatched; 85 of 546 reachable keys reached\n", 0 },
        { { "-u", "-c", "inttestvectors" }, "inttestvectors: 100 quotients, 0 mismatched; 85 of 546 reachable keys reached\n", 0 },
    };
    expect_runs(cases, sizeof cases / sizeof cases[0], dir.c_str());
    run_options opt;
    opt.dir = dir.c_str();
    // Read as remainders, the quotient file mismatches wherever the two differ.
    run_result r = run({ srtdiv, "-m", "remainder", "-c", "inttestvectors" }, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              "inttestvectors:1: 0000000000000001_0000000000000001_0000000000000001: model gives 0000000000000000\n");
    EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1),
              "inttestvectors: 100 remainders, 99 mismatched; 85 of 546 reachable keys reached\n");
}

TEST_F(SrtdivCheck, MismatchesAndTheBrokenTable)
{
    write("quot", "0000000000000064_0000000000000007_000000000000000e\n"
                  "0000000000000064_0000000000000007_000000000000000f\n"
                  "8000000000000000_ffffffffffffffff_8000000000000000\n"
                  "0000000000000001_0000000000000000_ffffffffffffffff");
    static const run_case cases[] = {
        { { "-c", "quot" },
          "quot:2: 0000000000000064_0000000000000007_000000000000000f: model gives 000000000000000e\n"
          "quot: 4 quotients, 1 mismatched; 7 of 546 reachable keys reached\n", 1 },
        { { "-t", broken, "-c", "quot" },
          "quot:1: 0000000000000064_0000000000000007_000000000000000e: model gives 0000000000000005\n"
          "quot:2: 0000000000000064_0000000000000007_000000000000000f: model gives 0000000000000005\n"
          "quot: 4 quotients, 2 mismatched; 6 of 546 reachable keys reached\n", 1 },
        { { "-m", "quotient", "-c", "/dev/null" },
          "/dev/null: 0 quotients, 0 mismatched; 0 of 546 reachable keys reached\n", 0 },
    };
    expect_runs(cases, sizeof cases / sizeof cases[0], dir.c_str());
}

TEST_F(SrtdivCheck, MalformedLines)
{
    static const struct { const char *text; const char *err; } cases[] = {
        { "0000000000000064_0000000000000007_000000000000000e\n\n", "srtdiv: f:2: not DIVIDEND_DIVISOR_RESULT, 16 hex digits each\n" },
        { "0000000000000064_0000000000000007_000000000000000e\r\n", "srtdiv: f:1: not DIVIDEND_DIVISOR_RESULT, 16 hex digits each\n" },
        { "0000000000000064_0000000000000007_000000000000000e\n0000000000000064_00000000000000070000000000000000e\n",
          "srtdiv: f:2: not DIVIDEND_DIVISOR_RESULT, 16 hex digits each\n" },
    };
    run_options opt;
    opt.dir = dir.c_str();
    for (const auto &c : cases) {
        write("f", c.text);
        run_result r = run({ srtdiv, "-m", "quotient", "-c", "f" }, opt);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 2);
    }
    run_result r = run({ srtdiv, "-c", "intnothere" }, opt);
    EXPECT_EQ(r.err, "srtdiv: intnothere: No such file or directory\n");
    EXPECT_EQ(r.status, 2);
    r = run({ srtdiv, "-c", "/" , "-m", "quotient" }, opt);
    EXPECT_EQ(r.err, "srtdiv: /: Is a directory\n");
    EXPECT_EQ(r.status, 2);
}

TEST(Srtdiv, FailedWrites)
{
    static const std::vector<std::string> runs[] = {
        { "100", "7" }, { "-v", "100", "7" }, { "--version" }, { "--help" }, { "--bench", "10" },
        { "-m", "quotient", "-c", "/dev/null" },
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
