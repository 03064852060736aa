// divvec: its sets against exact arithmetic, the kinds of corner cases, the
// seed, the keys that cells reaches, the mutation score, the failure rules,
// and the vector file module: its lines, its operation rule, its checks.
#include "divider.h"
#include "run.h"
#include "scratch.h"
#include "vectors.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

static const std::string divvec = DIVVEC_PATH;
static const std::string fixtures = FIXTURE_DIR;

__extension__ typedef __int128 i128;

struct line {
    uint64_t a, b, r;
};

// The lines of a vector file; a line of another shape fails the test.
static std::vector<line> parse(const std::string &text)
{
    std::vector<line> v;
    std::istringstream in(text);
    for (std::string s; std::getline(in, s);) {
        unsigned long long a, b, r;
        char tail;
        EXPECT_EQ(s.size(), 50u) << s;
        EXPECT_EQ(sscanf(s.c_str(), "%16llx_%16llx_%16llx%c", &a, &b, &r, &tail), 3) << s;
        for (char c : s)
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '_') << s;
        v.push_back({ a, b, r });
    }
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    return v;
}

static void PrintTo(const op_info &op, std::ostream *os)
{
    *os << op.name;
}

// The operand as the op reads it: the value of its low width bits.
static i128 value(const op_info &op, uint64_t x)
{
    if (op.width == 32)
        return op.is_signed ? (i128)(int32_t)(uint32_t)x : (i128)(uint32_t)x;
    return op.is_signed ? (i128)(int64_t)x : (i128)x;
}

// The low width bits of v, sign-extended from 32 bits for the w forms.
static uint64_t result(const op_info &op, i128 v)
{
    uint64_t low = (uint64_t)v;
    return op.width == 32 ? (uint64_t)(int64_t)(int32_t)(uint32_t)low : low;
}

// The RISC-V M extension's result, in 128-bit arithmetic, where MIN / -1 is
// a plain division whose quotient 2^(width-1) wraps to MIN in the width.
static uint64_t riscv(const op_info &op, uint64_t a, uint64_t b)
{
    i128 x = value(op, a), y = value(op, b);
    if (y == 0)
        return result(op, op.remainder ? x : -1);
    return result(op, op.remainder ? x % y : x / y);
}

// A register holds a 32-bit value sign-extended.
static bool is_register(const op_info &op, uint64_t x)
{
    return op.width == 64 || x == (uint64_t)(int64_t)(int32_t)(uint32_t)x;
}

static run_result divvec_run(std::vector<std::string> args, run_options opt = {})
{
    args.insert(args.begin(), divvec);
    return run(args, opt);
}

// A folder of its own under $TMPDIR (or /tmp).
static std::string temp_dir()
{
    std::string name = temp_root() + "/divvec-XXXXXX";
    EXPECT_NE(mkdtemp(&name[0]), nullptr);
    return name;
}

class EveryOp : public testing::TestWithParam<op_info> {};

// All three sets, every line against exact arithmetic; the summary counts them.
TEST_P(EveryOp, EveryLineIsExact)
{
    const op_info &op = GetParam();
    run_result r = divvec_run({ "--op", op.name });
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<line> v = parse(r.out);
    for (const line &l : v) {
        ASSERT_TRUE(is_register(op, l.a) && is_register(op, l.b)) << std::hex << l.a << " " << l.b;
        ASSERT_EQ(l.r, riscv(op, l.a, l.b)) << std::hex << l.a << " " << l.b;
    }
    char want[100];
    snprintf(want, sizeof want, "divvec: %zu lines; cells cover ", v.size());
    EXPECT_EQ(r.err.substr(0, strlen(want)), want);
    EXPECT_NE(r.err.find(" of 546 reachable keys\n"), std::string::npos) << r.err;
}

// The kinds of case that the corner set must hold, looked for by their shape.
TEST_P(EveryOp, CornerKinds)
{
    const op_info &op = GetParam();
    run_result r = divvec_run({ "--op", op.name, "--set", "corner" });
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<line> v = parse(r.out);
    const i128 min = -((i128)1 << (op.width - 1));
    bool by_zero = false, overflow = false, signs[2][2] = {}, zero_rem_neg = false, larger_divisor = false,
         zero_by_zero = false, largest_dividend = false, top_bit_dividend = false;
    for (const line &l : v) {
        EXPECT_EQ(l.r, riscv(op, l.a, l.b));
        i128 a = value(op, l.a), b = value(op, l.b);
        by_zero |= b == 0 && a != 0;
        zero_by_zero |= a == 0 && b == 0;
        overflow |= op.is_signed && a == min && b == -1;
        if (a != 0 && b != 0)
            signs[a < 0 || (!op.is_signed && l.a >> 63)][b < 0 || (!op.is_signed && l.b >> 63)] = true;
        zero_rem_neg |= op.is_signed && a < 0 && b != 0 && a % b == 0 && a / b != 1 && a / b != -1;
        larger_divisor |= a != 0 && (a < 0 ? -a : a) < (b < 0 ? -b : b);
        // The largest value, and the pattern of the top bit alone: MIN when signed.
        largest_dividend |= a == (op.is_signed ? -min - 1 : ((i128)1 << op.width) - 1);
        top_bit_dividend |= op.is_signed ? a == min : a == -min;
    }
    EXPECT_TRUE(by_zero);
    EXPECT_TRUE(zero_by_zero);
    EXPECT_EQ(overflow, op.is_signed);
    EXPECT_TRUE(larger_divisor);
    EXPECT_TRUE(largest_dividend);
    EXPECT_TRUE(top_bit_dividend);
    if (op.is_signed) {
        EXPECT_TRUE(zero_rem_neg);
        EXPECT_TRUE(signs[0][0] && signs[0][1] && signs[1][0] && signs[1][1]);
    }
}

// The defined results, line for line where the corner set must hold them.
TEST_P(EveryOp, DefinedResultsOfTheEdges)
{
    const op_info &op = GetParam();
    run_result r = divvec_run({ "--op", op.name, "--set", "corner" });
    ASSERT_EQ(r.status, 0);
    static const struct { const char *op, *text; } want[] = {
        { "div",   "8000000000000000_ffffffffffffffff_8000000000000000" },
        { "div",   "0000000000000005_0000000000000000_ffffffffffffffff" },
        { "rem",   "8000000000000000_ffffffffffffffff_0000000000000000" },
        { "rem",   "fffffffffffffffd_0000000000000000_fffffffffffffffd" },
        { "rem",   "fffffffffffffffd_0000000000000002_ffffffffffffffff" },
        { "divu",  "ffffffffffffffff_0000000000000000_ffffffffffffffff" },
        { "divu",  "8000000000000000_ffffffffffffffff_0000000000000000" },
        { "remu",  "fffffffffffffffd_0000000000000000_fffffffffffffffd" },
        { "divw",  "ffffffff80000000_ffffffffffffffff_ffffffff80000000" },
        { "divw",  "0000000000000003_0000000000000000_ffffffffffffffff" },
        { "remw",  "ffffffff80000000_ffffffffffffffff_0000000000000000" },
        { "remw",  "fffffffffffffffd_0000000000000000_fffffffffffffffd" },
        { "divuw", "ffffffffffffffff_0000000000000001_ffffffffffffffff" },
        { "divuw", "ffffffffffffffff_0000000000000000_ffffffffffffffff" },
        { "divuw", "ffffffff80000000_0000000000000002_0000000040000000" },
        { "remuw", "fffffffffffffffd_0000000000000000_fffffffffffffffd" },
        { "remuw", "ffffffffffffffff_ffffffff80000000_000000007fffffff" },
    };
    for (const auto &w : want) {
        if (std::string(w.op) != op.name)
            continue;
        EXPECT_NE(r.out.find(std::string(w.text) + "\n"), std::string::npos) << w.text;
    }
}

// The divider runs the w forms on their extended operands: over the corner
// set, zero divisors and overflow included, it gives every file result.
// (div stands for the 64-bit forms, which are srtdiv's own.)
class DividerOnCorners : public testing::TestWithParam<op_info> {};

TEST_P(DividerOnCorners, GivesEveryResult)
{
    const op_info &op = GetParam();
    std::string dir = temp_dir();
    ASSERT_EQ(divvec_run({ "--op", op.name, "--set", "corner", "-o", dir + "/c" }).status, 0);
    run_result r = divvec_run({ "--op", op.name, "--score", dir + "/c" });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, 5), op.width == 64 ? "4900 " : "4096 ");
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

static std::string op_name(const testing::TestParamInfo<op_info> &p)
{
    return p.param.name;
}

// The module's table of the eight: DefinedResultsOfTheEdges holds each
// name to its width, signedness and result.
INSTANTIATE_TEST_SUITE_P(, EveryOp, testing::ValuesIn(riscv_ops), op_name);
INSTANTIATE_TEST_SUITE_P(, DividerOnCorners,
                         testing::Values(riscv_ops[0], riscv_ops[4], riscv_ops[5], riscv_ops[6], riscv_ops[7]), op_name);

// mt19937_64's sequence is the standard's: these bytes hold on every machine.
TEST(Divvec, RandomSetBySeed)
{
    run_result one = divvec_run({ "--set", "random", "--count", "3" });
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.err, "divvec: 3 lines\n");
    EXPECT_EQ(one.out, "00000000000000a2_ffffffffffffffff_ffffffffffffff5e\n"
                       "ffffffffdb3c9ec2_ffffff69199872c7_0000000000000000\n"
                       "0002e2f3f015f9d1_ffffffffffff9aa5_fffffff8b5945199\n");
    EXPECT_EQ(divvec_run({ "--set", "random", "--count", "3", "-s", "1" }).out, one.out);
    EXPECT_EQ(divvec_run({ "--set", "random", "--count", "1" }).err, "divvec: 1 line\n");
    run_result big = divvec_run({ "--set", "random", "--count", "5000", "-s", "77" });
    EXPECT_EQ(divvec_run({ "--set", "random", "--count", "5000", "-s", "77" }).out, big.out);
    EXPECT_NE(divvec_run({ "--set", "random", "--count", "5000", "-s", "78" }).out, big.out);
    EXPECT_EQ(big.out.size(), 5000u * 51);
    EXPECT_EQ(divvec_run({ "--set", "random", "--count", "0" }).out, "");
    // Log-uniform magnitudes: every bit length turns up, and both signs.
    std::set<int> lengths;
    int negative = 0;
    for (const line &l : parse(big.out)) {
        int64_t a = (int64_t)l.a;
        uint64_t m = a < 0 ? -(uint64_t)a : (uint64_t)a;
        lengths.insert(m ? 64 - __builtin_clzll(m) : 0);
        negative += a < 0;
    }
    EXPECT_EQ(lengths.size(), 64u);
    EXPECT_GT(negative, 2000);
    EXPECT_LT(negative, 3000);
}

// The keys that a file's lines reach in the reference divider, for a 64-bit op.
struct reached_keys {
    std::vector<bool> hit = std::vector<bool>(key_count(srt_model{}));
};

static void note_hit(const srt_step &s, void *ctx)
{
    static_cast<reached_keys *>(ctx)->hit[s.key] = true;
}

static reached_keys keys(const std::vector<line> &v, bool is_signed)
{
    reached_keys k;
    for (const line &l : v)
        srt_divide(l.a, l.b, is_signed, builtin_divider(), note_hit, &k);
    return k;
}

static int count(const reached_keys &k)
{
    int n = 0;
    for (bool h : k.hit)
        n += h;
    return n;
}

static int reachable_hit(const reached_keys &k)
{
    int n = 0;
    for (int key = 0; key < key_count(srt_model{}); key++)
        n += k.hit[key] && key_reachable(srt_model{}, key);
    return n;
}

// cells reaches every key that a long random run reaches, and more.
TEST(Divvec, CellsCoverWhatRandomReaches)
{
    for (const op_info &op : { riscv_ops[0], riscv_ops[1] }) {
        run_result cells = divvec_run({ "--op", op.name, "--set", "cells" });
        ASSERT_EQ(cells.status, 0);
        run_result random = divvec_run({ "--op", op.name, "--set", "random", "--count", "200000", "-s", "5" });
        ASSERT_EQ(random.status, 0);
        reached_keys kc = keys(parse(cells.out), op.is_signed), kr = keys(parse(random.out), op.is_signed);
        for (int key = 0; key < key_count(srt_model{}); key++)
            EXPECT_TRUE(kc.hit[key] || !kr.hit[key]) << op.name << " key " << key;
        EXPECT_GT(count(kc), count(kr)) << op.name;
        EXPECT_EQ(count(kc), reachable_hit(kc));
        char want[100];
        snprintf(want, sizeof want, "; cells cover %d of %d reachable keys\n", count(kc), reachable_keys(srt_model{}));
        EXPECT_NE(cells.err.find(want), std::string::npos) << cells.err;
    }
}

static void write_file(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

static bool has_line(const std::string &text, const std::string &l)
{
    return ("\n" + text).find("\n" + l + "\n") != std::string::npos;
}

// A fixture of two lines that reach three keys: a mutant of one of them is
// killed, one of a key the lines never reach survives, and one that only
// some of its key's region exposes survives too.
TEST(Score, SmallFixture)
{
    run_result r = divvec_run({ "--score", "div:" + fixtures + "/divvec_two.vec" });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, r.out.find("survivor")),
              "2 lines reach 3 of 546 reachable keys\n"
              "2140 mutants: 1916 exposable, 224 that no division exposes\n"
              "killed 10 of 1916 exposable mutants (0.5%)\n");
    EXPECT_TRUE(has_line(r.out, "survivor: key 000_0000010 digit 2 (table 0)"));
    EXPECT_TRUE(has_line(r.out, "survivor: key 110_1100111 digit -1 (table -2)"));
    for (const char *digit : { "0 (table -2)", "1 (table -2)", "2 (table -2)" }) {
        EXPECT_FALSE(has_line(r.out, std::string("survivor: key 110_1100111 digit ") + digit));
        EXPECT_FALSE(has_line(r.out, std::string("no division exposes: key 110_1100111 digit ") + digit));
    }
    EXPECT_TRUE(has_line(r.out, "no division exposes: key 001_0010111 digit -2 (table 2)"));
}

// Its own output kills every mutant that a division can expose; quotvec's
// and remvec's files far fewer. The op prefix reads each file as its own.
TEST(Score, OwnOutputAndTheOldFiles)
{
    std::string dir = temp_dir();
    run_result g = divvec_run({ "--op", "rem", "-o", dir + "/rem.vec" });
    ASSERT_EQ(g.status, 0) << g.err;
    run_result r = divvec_run({ "--op", "rem", "--score", dir + "/rem.vec" });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nkilled 1916 of 1916 exposable mutants (100.0%)\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("survivor"), std::string::npos);

    run_options in_dir;
    in_dir.dir = dir.c_str();
    run({ QUOTVEC_PATH }, in_dir);
    run({ REMVEC_PATH }, in_dir);
    r = divvec_run({ "--score", "div:" + dir + "/inttestvectors", "rem:" + dir + "/modtestvectors" });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, r.out.find("survivor")),
              "200 lines reach 85 of 546 reachable keys\n"
              "2140 mutants: 1916 exposable, 224 that no division exposes\n"
              "killed 284 of 1916 exposable mutants (14.8%)\n");
    // Their names tell the same.
    run_result guessed = divvec_run({ "--score", dir + "/inttestvectors", dir + "/modtestvectors" });
    EXPECT_EQ(guessed.status, 1);
    EXPECT_EQ(guessed.out, r.out);
    // Read as quotients, the remainders are wrong: bad input, and what to write.
    r = divvec_run({ "--score", "div:" + dir + "/modtestvectors" });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "divvec: " + dir + "/modtestvectors:1: div gives 0000000000000001, not 0000000000000000; "
                     "every line fits rem: name the operation: rem:" + dir + "/modtestvectors or --op rem\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A table that is itself broken where the file reaches fails the file.
TEST(Score, BrokenTable)
{
    run_result r = divvec_run({ "-t", BROKEN_QSEL, "--score", "div:" + fixtures + "/divvec_two.vec" });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "divvec: " + fixtures + "/divvec_two.vec:1: the divider with this table gives 0000000000000005, not 000000000000000e\n");
    EXPECT_EQ(r.out, "");
}

// divvec run as divvec_run does, with a limit of seconds of CPU time that
// the child inherits: a program that writes on after its first failed write
// dies of SIGXCPU in seconds instead of hanging the suite.
static run_result divvec_within(std::vector<std::string> args, unsigned seconds)
{
    rlimit was;
    EXPECT_EQ(getrlimit(RLIMIT_CPU, &was), 0);
    rusage used;
    EXPECT_EQ(getrusage(RUSAGE_SELF, &used), 0);
    rlimit limit = was;
    // The limit counts the test's own time too, which the child starts without.
    limit.rlim_cur = std::min<rlim_t>(was.rlim_max, (rlim_t)(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1 + seconds));
    EXPECT_EQ(setrlimit(RLIMIT_CPU, &limit), 0);
    run_result r = divvec_run(args);
    EXPECT_EQ(setrlimit(RLIMIT_CPU, &was), 0);
    return r;
}

TEST(Divvec, FailedWrites)
{
    static const std::vector<std::string> args[] = {
        { "--set", "corner" },
        { "--set", "random", "--count", "1" },
        { "--score", "div:" + fixtures + "/divvec_two.vec" },
        { "--help" },
        { "--version" },
    };
    for (const auto &a : args) {
        for (out_to o : { out_to::dev_full, out_to::closed }) {
            if (a[0] == "--score" && o == out_to::closed)
                continue; // the same write as to a full disk, after a search that takes a while
            run_options opt;
            opt.out = o;
            run_result r = divvec_run(a, opt);
            EXPECT_EQ(r.status, 1) << a[0];
            EXPECT_EQ(r.err, o == out_to::dev_full ? "divvec: write error: No space left on device\n"
                                                   : "divvec: write error: Bad file descriptor\n")
                << a[0];
        }
    }
    // Hours of lines if the first failed write did not end it; the corner
    // set first, then the random one alone.
    for (const char *set : { "all", "random" }) {
        run_result r = divvec_within({ "--set", set, "--count", "1000000000000", "-o", "/dev/full" }, 10);
        EXPECT_EQ(r.signal, 0) << set;
        EXPECT_EQ(r.status, 1) << set;
        EXPECT_EQ(r.err, "divvec: write error: No space left on device\n") << set;
    }
    run_result r;
    r = divvec_run({ "--set", "corner", "-o", "/nonexistent/dir/vectors" });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "divvec: /nonexistent/dir/vectors: No such file or directory\n");

    std::string dir = temp_dir();
    r = divvec_run({ "--set", "corner", "-o", dir + "/v" });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    std::ifstream in(dir + "/v", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), divvec_run({ "--set", "corner" }).out);
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// Each a usage error: the one line, then where to look.
TEST(Divvec, UsageErrors)
{
    static const struct { std::vector<std::string> args; const char *what; } cases[] = {
        { { "--op", "mul" },                     "unknown operation \"mul\": div, divu, rem, remu, divw, divuw, remw or remuw" },
        { { "--set", "corner,edges" },           "unknown set in \"corner,edges\": corner, random, cells or all" },
        { { "--set", "" },                       "unknown set in \"\": corner, random, cells or all" },
        { { "--count", "-1" },                   "--count takes a whole number, not \"-1\"" },
        { { "--count", "12x" },                  "--count takes a whole number, not \"12x\"" },
        { { "--count", "18446744073709551616" }, "--count takes a whole number, not \"18446744073709551616\"" },
        { { "-s", "18446744073709551616" },      "-s takes a whole number below 2^64, not \"18446744073709551616\"" },
        { { "--count" },                         "option \"--count\" needs a value" },
        { { "-s" },                              "option \"-s\" needs a value" },
        { { "--bogus" },                         "unknown option \"--bogus\"" },
        { { "--bogus=3" },                       "unknown option \"--bogus\"" },
        { { "-xh" },                             "unknown option \"-x\"" },
        { { "-n", "5" },                         "-n is the non-redundant residual elsewhere; the count is --count" },
        { { "--set", "random", "-n5" },          "-n is the non-redundant residual elsewhere; the count is --count" },
        { { "--set", "corner", "--count", "5" }, "--count goes with --set random" },
        { { "--set", "cells", "-s", "3" },       "-s goes with --set random" },
        { { "--set", "corner", "-t", "t.vh" },   "-t goes with --set cells or --score" },
        { { "file" },                            "no operands without --score: \"file\"" },
        { { "--score" },                         "--score needs a vector file" },
        { { "--score", "--set", "all", "f" },    "--score takes none of --set, --count, -s and -o" },
        { { "--score", "-o", "x", "div:f" },     "--score takes none of --set, --count, -s and -o" },
        { { "--op", "div", "--score", "rem:f" }, "--op reads no file: each names its operation before a colon" },
    };
    for (const auto &c : cases) {
        run_result r = divvec_run(c.args);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.err, std::string("divvec: ") + c.what + "\nTry 'divvec --help' for more information.\n");
        EXPECT_EQ(r.out, "");
    }
}

// A bad file ends divvec at once with the line, its bytes quoted: bad input.
TEST(Divvec, BadFiles)
{
    std::string dir = temp_dir();
    const std::string good = "0000000000000064_0000000000000007_000000000000000e\n";
    const struct { const char *name; std::string text; } files[] = {
        { "short.vec", good + "0064_0007_000e\n" },
        { "quoted.vec", good + good + "00\t\"\\_\n" },
        { "nul.vec", good + std::string("0000000000000064_00000000\0", 26) + std::string(200, '0') },
        { "empty.vec", "" },
        { "lines.vec", "\n" },
        { "w.vec", "00000000ffffffff_0000000000000007_000000000000000e\n" },
        { "wb.vec", "0000000000000001_00000000ffffffff_0000000000000000\n" },
        { "upper.vec", "0000000000000064_0000000000000007_000000000000000e\n"
                       "ffffffff00000064_0000000000000007_000000000000000e\n" },
        { "big.vec", std::string(VECTOR_FILE_MAX + 1, '0') },
        { "crlf.vec", good + "0000000000000064_0000000000000007_000000000000000e\r\n" },
    };
    for (const auto &f : files)
        write_file(dir + "/" + f.name, f.text);
    const std::string d = "divvec: " + dir;
    const struct { std::vector<std::string> args; std::string err; } cases[] = {
        { { "--score", "div:/nonexistent/f" }, "divvec: /nonexistent/f: No such file or directory" },
        { { "--score", "div:/dev/zero" },      "divvec: /dev/zero:1: a byte 0x00, not text" },
        { { "--score", "div:" + dir + "/short.vec" },
          d + "/short.vec:2: not DIVIDEND_DIVISOR_RESULT, 16 hex digits each: \"0064_0007_000e\"" },
        { { "--score", "div:" + dir + "/quoted.vec" },
          d + "/quoted.vec:3: not DIVIDEND_DIVISOR_RESULT, 16 hex digits each: \"00\\x09\\x22\\x5c_\"" },
        { { "--score", "div:" + dir + "/nul.vec" },   d + "/nul.vec:2: a byte 0x00, not text" },
        { { "--score", "div:" + dir + "/empty.vec" }, d + "/empty.vec: no vectors" },
        { { "--score", "div:" + dir + "/lines.vec" },
          d + "/lines.vec:1: not DIVIDEND_DIVISOR_RESULT, 16 hex digits each: \"\"" },
        { { "--score", "div:" + dir + "/big.vec" },   d + "/big.vec: larger than 67108864 bytes" },
        { { "--score", "div:" + dir + "/crlf.vec" },
          d + "/crlf.vec:2: a CR before the line feed: the file has DOS line ends" },
        { { "--score", "divw:" + dir + "/w.vec" },
          d + "/w.vec:1: divw dividend 00000000ffffffff is not sign-extended from bit 31" },
        { { "--score", "remuw:" + dir + "/wb.vec" },
          d + "/wb.vec:1: remuw divisor 00000000ffffffff is not sign-extended from bit 31; "
              "every line fits div: name the operation: div:" + dir + "/wb.vec or --op div" },
        // The hardware ignores the upper half; a file that sets it is wrong all the same.
        { { "--op", "divuw", "--score", dir + "/upper.vec" },
          d + "/upper.vec:2: divuw dividend ffffffff00000064 is not sign-extended from bit 31" },
        { { "--score", "div:" + dir + "/upper.vec" },
          d + "/upper.vec:2: div gives ffffffffdb6db6ea, not 000000000000000e" },
        { { "-t", "/nonexistent/t.vh" },       "divvec: /nonexistent/t.vh: No such file or directory" },
        // A file without its operation is read first: what is wrong with it comes before the operation.
        { { "--score", "/nonexistent/f.vec" }, "divvec: /nonexistent/f.vec: No such file or directory" },
        { { "--score", "/dev/zero" },          "divvec: /dev/zero:1: a byte 0x00, not text" },
        { { "--score", "div:" + dir + "/w.vec", dir + "/short.vec" },
          d + "/short.vec:2: not DIVIDEND_DIVISOR_RESULT, 16 hex digits each: \"0064_0007_000e\"" },
        // The hint names an operation that every line fits, else rem.
        { { "--score", dir + "/wb.vec" },
          "divvec: name the operation: div:" + dir + "/wb.vec or --op div\nTry 'divvec --help' for more information." },
        { { "--score", dir + "/upper.vec" },
          "divvec: name the operation: rem:" + dir + "/upper.vec or --op rem\nTry 'divvec --help' for more information." },
    };
    static_assert(VECTOR_FILE_MAX == 67108864, "the bound the messages name");
    for (const auto &c : cases) {
        run_result r = divvec_within(c.args, 10);
        EXPECT_EQ(r.signal, 0) << c.err;
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.err, c.err + "\n");
    }
    write_file(dir + "/bad.vh", "\tcase({D[5:3],Wmsbs})\n\t\tjunk\n");
    run_result r = divvec_run({ "-t", dir + "/bad.vh", "--set", "cells" });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, 8 + dir.size() + 10), "divvec: " + dir + "/bad.vh:2:");
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A table's model line tells its model: another than plagen's is refused
// before the search, plagen's named is plagen's.
TEST(Divvec, TableModels)
{
    std::string dir = temp_dir();
    write_file(dir + "/r8.vh", "// model: -r 8 -a 7 -d 3 -w 8 -f 3\n\tcase({D[5:3],Wmsbs})\n");
    for (const char *set : { "cells", "all" }) {
        run_result r = divvec_run({ "-t", dir + "/r8.vh", "--set", set });
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "divvec: " + dir + "/r8.vh is a table of the model -r 8 -a 7 -d 3 -w 8 -f 3; divvec works "
                         "on plagen's, -r 4 -a 2 -d 3 -w 7 -f 4, only\nTry 'divvec --help' for more information.\n");
        EXPECT_EQ(r.out, "");
    }
    run_result r = divvec_run({ "-t", dir + "/r8.vh", "--score", "div:" + fixtures + "/divvec_two.vec" });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    run_options in_dir;
    in_dir.dir = dir.c_str();
    run_result plagen = run({ PLAGEN_PATH }, in_dir);
    ASSERT_EQ(plagen.status, 0);
    write_file(dir + "/named.vh", "// model: -r 4 -a 2 -d 3 -w 7 -f 4\n" + plagen.out);
    r = divvec_run({ "-t", dir + "/named.vh", "--set", "cells" });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "divvec: 246 lines; cells cover 490 of 546 reachable keys\n");
    EXPECT_EQ(r.out.size(), 246u * 51);
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(Divvec, HelpAndVersion)
{
    run_result r = divvec_run({ "--version" });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "divvec (SRT divider toolkit) 1.0\n");
    r = divvec_run({ "-h" });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 13), "usage: divvec");
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\n  --count N "), std::string::npos);
    EXPECT_EQ(divvec_run({ "--help" }).out, r.out);
}

// The line's writer and reader, at each width: the bytes both ways.
TEST(VectorFile, LinesBothWays)
{
    static const struct { int digits; test_vector v; const char *text; } cases[] = {
        { 16, { 0x64, 0x7, 0xe },                     "0000000000000064_0000000000000007_000000000000000e\n" },
        { 16, { ~0ull, 0x8000000000000000, 0x123456789abcdef0 },
                                                      "ffffffffffffffff_8000000000000000_123456789abcdef0\n" },
        { 8,  { 0xffffff9c, 0x7, 0xfffffff2 },        "ffffff9c_00000007_fffffff2\n" },
        { 2,  { 0x80, 0xff, 0x80 },                   "80_ff_80\n" },
    };
    for (const auto &c : cases) {
        char buf[VECTOR_LINE_MAX];
        size_t n = write_vector_line(c.v, c.digits, buf);
        EXPECT_EQ(std::string(buf, n), c.text);
        test_vector v{};
        EXPECT_TRUE(read_vector_line(c.text, strlen(c.text) - 1, c.digits, &v)) << c.text;
        EXPECT_EQ(v.dividend, c.v.dividend);
        EXPECT_EQ(v.divisor, c.v.divisor);
        EXPECT_EQ(v.result, c.v.result);
    }
    test_vector v{};
    EXPECT_TRUE(read_vector_line("00000000000000FF_000000000000000A_0000000000000019", 50, 16, &v));
    EXPECT_EQ(v.dividend, 0xffu);
    EXPECT_EQ(v.divisor, 0xau);
    EXPECT_EQ(v.result, 0x19u);
    EXPECT_EQ(vector_shape(8), "DIVIDEND_DIVISOR_RESULT, 8 hex digits each");
    EXPECT_EQ(vector_field(0xab, 4), "00ab");
}

TEST(VectorFile, LinesRefused)
{
    static const struct { int digits; const char *text; } cases[] = {
        { 16, "0000000000000064_0000000000000007_000000000000000" },   // a digit short
        { 16, "0000000000000064_0000000000000007_000000000000000e0" }, // one more
        { 16, "0000000000000064_0000000000000007_000000000000000e\r" },
        { 16, "0000000000000064-0000000000000007_000000000000000e" },
        { 16, "0000000000000064_0000000000000007-000000000000000e" },
        { 16, "000000000000006g_0000000000000007_000000000000000e" },
        { 16, "0000000000000064_+000000000000007_000000000000000e" },
        { 16, "0000000000000064_0000000000000007_ 00000000000000e" },
        { 16, "0x00000000000064_0000000000000007_000000000000000e" },
        { 16, "ffffff9c_00000007_fffffff2" },
        { 8,  "0000000000000064_0000000000000007_000000000000000e" },
        { 8,  "ffffff9c__0000007_fffffff2" },
        { 2,  "" },
    };
    for (const auto &c : cases) {
        test_vector v{};
        EXPECT_FALSE(read_vector_line(c.text, strlen(c.text), c.digits, &v)) << c.text;
    }
}

// The one rule for a file's operation: the prefix, the option, the name.
TEST(VectorFile, WhichOperation)
{
    static const struct {
        const char *arg, *given;
        bool is_unsigned;
        const char *op, *path; // op nullptr: none
        op_source from;
    } cases[] = {
        { "rem:f",              nullptr, false, "rem",  "f",                  FROM_PREFIX },
        { "rem:f",              "divu",  true,  "rem",  "f",                  FROM_PREFIX },
        { "remuw:dir/x.vec",    nullptr, false, "remuw", "dir/x.vec",         FROM_PREFIX },
        { "div:",               nullptr, false, "div",  "",                   FROM_PREFIX },
        { "div:a:b",            nullptr, false, "div",  "a:b",                FROM_PREFIX },
        { "f.vec",              "divw",  false, "divw", "f.vec",              FROM_OPTION },
        { "modtestvectors",     "div",   false, "div",  "modtestvectors",     FROM_OPTION },
        { "dvi:f",              "div",   false, "div",  "dvi:f",              FROM_OPTION },
        { "modtestvectors",     nullptr, false, "rem",  "modtestvectors",     FROM_NAME },
        { "modtestvectors",     nullptr, true,  "remu", "modtestvectors",     FROM_NAME },
        { "dir/remainders",     nullptr, false, "rem",  "dir/remainders",     FROM_NAME },
        { "dir/inttestvectors", nullptr, false, "div",  "dir/inttestvectors", FROM_NAME },
        { "quot.vec",           nullptr, true,  "divu", "quot.vec",           FROM_NAME },
        { "mod:f",              nullptr, false, "rem",  "mod:f",              FROM_NAME },
        { "dir/mod/x.vec",      nullptr, false, nullptr, "dir/mod/x.vec",     FROM_NAME },
        { "Modtestvectors",     nullptr, false, nullptr, "Modtestvectors",    FROM_NAME },
        { "dvi:f",              nullptr, false, nullptr, "dvi:f",             FROM_NAME },
        { ":f",                 nullptr, false, nullptr, ":f",                FROM_NAME },
        { "vectors",            nullptr, false, nullptr, "vectors",           FROM_NAME },
    };
    for (const auto &c : cases) {
        op_choice got = choose_op(c.arg, c.given ? find_op(c.given) : nullptr, c.is_unsigned);
        EXPECT_EQ(got.op ? got.op->name : "none", std::string(c.op ? c.op : "none")) << c.arg;
        EXPECT_EQ(got.path, c.path) << c.arg;
        EXPECT_EQ(got.from, c.from) << c.arg;
    }
    EXPECT_EQ(op_needed("dir/x.vec"), "name the operation: rem:dir/x.vec or --op rem");
    EXPECT_EQ(op_needed("x", "divu"), "name the operation: divu:x or --op divu");
}

// A file's lines against an operation: the first wrong one, and which of
// the eight fits them all.
TEST(VectorFile, LinesAgainstTheOperation)
{
    const std::vector<test_vector> rem_only = { { 100, 7, 2 }, { (uint64_t)-100, 7, (uint64_t)-2 } };
    const std::vector<test_vector> remu_only = { { ~0ull, 2, 1 } };
    const std::vector<test_vector> w_upper = { { 1, 1, 1 }, { 0x0000000080000000, 1, 0xffffffff80000000 } };
    const std::vector<test_vector> any = { { 0, 0, ~0ull } };
    static const struct { const char *op; const std::vector<test_vector> *v; const char *fits, *why; } cases[] = {
        { "rem",  &rem_only,  "rem",  "" },
        { "div",  &rem_only,  "rem",  "f:1: div gives 000000000000000e, not 0000000000000002; every line fits rem: "
                                      "name the operation: rem:f or --op rem" },
        { "remu", &rem_only,  "rem",  "f:2: remu gives 0000000000000000, not fffffffffffffffe; every line fits rem: "
                                      "name the operation: rem:f or --op rem" },
        { "rem",  &remu_only, "remu", "f:1: rem gives ffffffffffffffff, not 0000000000000001; every line fits remu: "
                                      "name the operation: remu:f or --op remu" },
        { "divw", &w_upper,   nullptr, "f:2: divw dividend 0000000080000000 is not sign-extended from bit 31" },
        { "div",  &w_upper,   nullptr, "f:2: div gives 0000000080000000, not ffffffff80000000" },
        { "divu", &any,       "div",  "" },
        { "remw", &any,       "div",  "f:1: remw gives 0000000000000000, not ffffffffffffffff; every line fits div: "
                                      "name the operation: div:f or --op div" },
    };
    for (const auto &c : cases) {
        std::string why;
        EXPECT_EQ(check_vectors("f", *find_op(c.op), *c.v, &why), !*c.why) << c.op << " " << c.why;
        EXPECT_EQ(why, c.why);
        const op_info *fits = op_of_vectors(*c.v);
        EXPECT_EQ(fits ? fits->name : "none", std::string(c.fits ? c.fits : "none")) << c.why;
    }
    // The operands alone: a wrong result is the reader's to report.
    std::string why;
    EXPECT_TRUE(check_operands("f", *find_op("div"), rem_only, &why));
    EXPECT_TRUE(check_operands("f", *find_op("remw"), any, &why));
    EXPECT_EQ(why, "");
    EXPECT_FALSE(check_operands("f", *find_op("divuw"), w_upper, &why));
    EXPECT_EQ(why, "f:2: divuw dividend 0000000080000000 is not sign-extended from bit 31");
}
