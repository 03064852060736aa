// divvec: its sets against exact arithmetic, the kinds of corner cases, the
// seed, the keys that cells reaches, the mutation score, the failure rules,
// and the vector file module: its lines, its operation rule, its checks.
#include "divider.h"
#include "grid.h"
#include "print.h"
#include "reach.h"
#include "run.h"
#include "scratch.h"
#include "vectors.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

static const std::string divvec = DIVVEC_PATH;
static const std::string fixtures = FIXTURE_DIR;
static const std::string golden = GOLDEN_DIR;

struct line {
    uint64_t a, b, r;
};

// The lines of a vector file of digits hex digits a field (16 for a 64-bit
// machine, 8 for a 32-bit one); a line of another shape fails the test.
static std::vector<line> parse(const std::string &text, int digits = 16)
{
    const std::string f = "%" + std::to_string(digits) + "llx";
    const std::string format = f + "_" + f + "_" + f + "%c";
    std::vector<line> v;
    std::istringstream in(text);
    for (std::string s; std::getline(in, s);) {
        unsigned long long a, b, r;
        char tail;
        EXPECT_EQ(s.size(), (size_t)(3 * digits + 2)) << s;
        EXPECT_EQ(sscanf(s.c_str(), format.c_str(), &a, &b, &r, &tail), 3) << s;
        for (char c : s)
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '_') << s;
        v.push_back({ a, b, r });
    }
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    return v;
}

// A score's first line, with its newline.
static std::string first_line(const std::string &out)
{
    return out.substr(0, out.find('\n') + 1);
}

// Whether a score's first line names the model and XLEN it scored against, as its end.
static bool names_model(const std::string &out, const std::string &model)
{
    std::string first = first_line(out), tail = " reachable keys of " + model + "\n";
    return first.size() > tail.size() && first.compare(first.size() - tail.size(), tail.size(), tail) == 0;
}

static void PrintTo(const op_info &op, std::ostream *os)
{
    *os << op.name;
}

// The operand as the op reads it: the value of its low width bits.
static s128 value(const op_info &op, uint64_t x)
{
    if (op.width == 32)
        return op.is_signed ? (s128)(int32_t)(uint32_t)x : (s128)(uint32_t)x;
    return op.is_signed ? (s128)(int64_t)x : (s128)x;
}

// The low width bits of v, sign-extended from 32 bits for the w forms.
static uint64_t result(const op_info &op, s128 v)
{
    uint64_t low = (uint64_t)v;
    return op.width == 32 ? (uint64_t)(int64_t)(int32_t)(uint32_t)low : low;
}

// The RISC-V M extension's result, in 128-bit arithmetic, where MIN / -1 is
// a plain division whose quotient 2^(width-1) wraps to MIN in the width.
static uint64_t riscv(const op_info &op, uint64_t a, uint64_t b)
{
    s128 x = value(op, a), y = value(op, b);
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

// FNV-1a, 64 bits: a digest of a whole output for the golden bytes.
static uint64_t digest(const std::string &text)
{
    uint64_t h = 0xcbf29ce484222325;
    for (unsigned char c : text)
        h = (h ^ c) * 0x100000001b3;
    return h;
}

// All three sets, every line against exact arithmetic; the summary counts
// them; and the bytes of plagen's 64-bit vectors are those that divvec
// wrote for that model alone, before it took any other.
TEST_P(EveryOp, EveryLineIsExact)
{
    static const struct { const char *op; uint64_t digest; const char *err; } was[] = {
        { "div",   0x1926f30ec45d5779, "divvec: 6146 lines reach 490 of 546 reachable keys\n" },
        { "divu",  0x3114c1e9e34d5250, "divvec: 6166 lines reach 490 of 546 reachable keys\n" },
        { "rem",   0xaa752857ebd1add5, "divvec: 6159 lines reach 490 of 546 reachable keys\n" },
        { "remu",  0x120e107c0f62047f, "divvec: 6182 lines reach 490 of 546 reachable keys\n" },
        { "divw",  0x2a0e94d9fcae8b7f, "divvec: 5433 lines reach 489 of 546 reachable keys\n" },
        { "divuw", 0x510827521c529025, "divvec: 5439 lines reach 489 of 546 reachable keys\n" },
        { "remw",  0xbd6077c8bacce333, "divvec: 5447 lines reach 489 of 546 reachable keys\n" },
        { "remuw", 0xfe077fb33d9cfbc3, "divvec: 5448 lines reach 489 of 546 reachable keys\n" },
    };
    const op_info &op = GetParam();
    run_result r = divvec_run({ "--op", op.name });
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<line> v = parse(r.out);
    for (const line &l : v) {
        ASSERT_TRUE(is_register(op, l.a) && is_register(op, l.b)) << std::hex << l.a << " " << l.b;
        ASSERT_EQ(l.r, riscv(op, l.a, l.b)) << std::hex << l.a << " " << l.b;
    }
    char want[100];
    snprintf(want, sizeof want, "divvec: %zu lines reach ", v.size());
    EXPECT_EQ(r.err.substr(0, strlen(want)), want);
    for (const auto &w : was) {
        if (std::string(w.op) != op.name)
            continue;
        EXPECT_EQ(digest(r.out), w.digest);
        EXPECT_EQ(r.err, w.err);
    }
    // The keys set of div, line for line, for a diff when the digest differs.
    if (std::string(op.name) == "div") {
        size_t corner_random = (size_t)(70 * 70 + 1000) * 51;
        EXPECT_EQ(r.out.substr(corner_random), file_text(golden + "/divvec_keys_div.vec"));
    }
}

// The kinds of case that the corner set must hold, looked for by their shape.
TEST_P(EveryOp, CornerKinds)
{
    const op_info &op = GetParam();
    run_result r = divvec_run({ "--op", op.name, "--set", "corner" });
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<line> v = parse(r.out);
    const s128 min = -((s128)1 << (op.width - 1));
    bool by_zero = false, overflow = false, signs[2][2] = {}, zero_rem_neg = false, larger_divisor = false,
         zero_by_zero = false, largest_dividend = false, top_bit_dividend = false;
    for (const line &l : v) {
        EXPECT_EQ(l.r, riscv(op, l.a, l.b));
        s128 a = value(op, l.a), b = value(op, l.b);
        by_zero |= b == 0 && a != 0;
        zero_by_zero |= a == 0 && b == 0;
        overflow |= op.is_signed && a == min && b == -1;
        if (a != 0 && b != 0)
            signs[a < 0 || (!op.is_signed && l.a >> 63)][b < 0 || (!op.is_signed && l.b >> 63)] = true;
        zero_rem_neg |= op.is_signed && a < 0 && b != 0 && a % b == 0 && a / b != 1 && a / b != -1;
        larger_divisor |= a != 0 && (a < 0 ? -a : a) < (b < 0 ? -b : b);
        // The largest value, and the pattern of the top bit alone: MIN when signed.
        largest_dividend |= a == (op.is_signed ? -min - 1 : ((s128)1 << op.width) - 1);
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
    EXPECT_TRUE(names_model(r.out, "-r 4 -a 2 -d 3 -w 7 -f 4 at XLEN 64")) << r.out;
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

// The keys set reaches every key that a long random run reaches, and more;
// the note counts the keys its lines reach. "cells", its first name, is
// the same set.
TEST(Divvec, KeysCoverWhatRandomReaches)
{
    for (const op_info &op : { riscv_ops[0], riscv_ops[1] }) {
        run_result keyed = divvec_run({ "--op", op.name, "--set", "keys" });
        ASSERT_EQ(keyed.status, 0);
        run_result random = divvec_run({ "--op", op.name, "--set", "random", "--count", "200000", "-s", "5" });
        ASSERT_EQ(random.status, 0);
        reached_keys kc = keys(parse(keyed.out), op.is_signed), kr = keys(parse(random.out), op.is_signed);
        for (int key = 0; key < key_count(srt_model{}); key++)
            EXPECT_TRUE(kc.hit[key] || !kr.hit[key]) << op.name << " key " << key;
        EXPECT_GT(count(kc), count(kr)) << op.name;
        EXPECT_EQ(count(kc), reachable_hit(kc));
        char want[100];
        snprintf(want, sizeof want, "divvec: %zu lines reach %d of %d reachable keys\n", parse(keyed.out).size(),
                 count(kc), reachable_keys(srt_model{}));
        EXPECT_EQ(keyed.err, want);
        run_result old = divvec_run({ "--op", op.name, "--set", "cells" });
        EXPECT_EQ(old.status, 0);
        EXPECT_EQ(old.out, keyed.out);
        EXPECT_EQ(old.err, keyed.err);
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

// The key that key_name wrote: its bits without the underscore.
static int key_of_name(const std::string &name)
{
    int key = 0;
    for (char c : name)
        if (c != '_')
            key = key << 1 | (c == '1');
    return key;
}

// The score's second line: "N mutants: E exposed, H proven harmless (...),
// U undecided"; -1 for a number it lacks.
struct mutants_line { int total = -1, exposed = -1, harmless = -1, undecided = -1; };

static mutants_line mutants_of_line(const std::string &l)
{
    mutants_line m;
    if (sscanf(l.c_str(), "%d mutants: %d exposed, %d proven harmless", &m.total, &m.exposed, &m.harmless) != 3)
        return mutants_line();
    size_t at = l.rfind(", ", l.find(" undecided"));
    if (at != std::string::npos)
        sscanf(l.c_str() + at, ", %d undecided", &m.undecided);
    return m;
}

// The score's lines of the mutants that no division exposes, held to what
// the proofs give for d: "proven harmless ... (key unreachable)" only at a
// key that reach_keys proves no division looks up, "(digit keeps the
// bound)" only where change_harmless proves it, "undecided" only where
// neither does; their numbers as the mutants line counts them, which add
// up with the exposed ones.
struct unexposed { int harmless = 0, undecided = 0; };

static unexposed unexposed_lines(const std::string &out, const divider &d)
{
    key_reach kr = reach_keys(d);
    unexposed u;
    std::istringstream in(out);
    mutants_line m;
    for (std::string l; std::getline(in, l);) {
        if (l.find(" mutants: ") != std::string::npos)
            m = mutants_of_line(l);
        for (bool proven : { true, false }) {
            const std::string head = proven ? "proven harmless: key " : "undecided: key ";
            if (l.compare(0, head.size(), head) != 0)
                continue;
            std::string name = l.substr(head.size(), l.find(' ', head.size()) - head.size());
            int key = key_of_name(name), digit = 99;
            EXPECT_EQ(key_name(d.t.m, key), name) << l;
            EXPECT_EQ(sscanf(l.c_str() + head.size() + name.size(), " digit %d", &digit), 1) << l;
            bool unreachable = !kr.may[(size_t)key];
            bool keeps = !unreachable && change_harmless(d, key, digit);
            if (!proven)
                EXPECT_TRUE(!unreachable && !keeps) << l;
            else if (l.find(" (key unreachable)") != std::string::npos)
                EXPECT_TRUE(unreachable) << l;
            else if (l.find(" (key unreachable, by the solver)") != std::string::npos)
                EXPECT_FALSE(unreachable) << l;  // the solver is asked only what the proof leaves open
            else
                EXPECT_TRUE(keeps && l.find(" (digit keeps the bound)") != std::string::npos) << l;
            (proven ? u.harmless : u.undecided)++;
        }
    }
    EXPECT_EQ(m.harmless, u.harmless) << out;
    EXPECT_EQ(m.undecided, u.undecided) << out;
    EXPECT_EQ(m.total, m.exposed + m.harmless + m.undecided) << out;
    return u;
}

// The harmless part of the second line for h mutants at unreachable keys.
static std::string harmless_part(int h)
{
    return std::to_string(h) + " proven harmless" + (h ? " (" + std::to_string(h) + " at keys proven unreachable)" : "");
}

// A fixture of two lines that reach three keys: a mutant of one of them is
// killed, one of a key the lines never reach survives, and one that only
// some of its key's region exposes survives too. The 224 mutants that no
// division exposes are harmless or undecided as reach_keys proves.
TEST(Score, SmallFixture)
{
    run_result r = divvec_run({ "--score", "div:" + fixtures + "/divvec_two.vec" });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    unexposed u = unexposed_lines(r.out, builtin_divider());
    EXPECT_EQ(u.harmless + u.undecided, 224);
    EXPECT_EQ(r.out.substr(0, r.out.find("survivor")),
              "2 lines reach 3 of 546 reachable keys of -r 4 -a 2 -d 3 -w 7 -f 4 at XLEN 64\n"
              "2140 mutants: 1916 exposed, " + harmless_part(u.harmless) + ", " + std::to_string(u.undecided) +
                  " undecided\n"
              "killed 10 of 1916 exposed mutants (0.5%)\n");
    EXPECT_TRUE(has_line(r.out, "survivor: key 000_0000010 digit 2 (table 0)"));
    EXPECT_TRUE(has_line(r.out, "survivor: key 110_1100111 digit -1 (table -2)"));
    for (const char *digit : { "0", "1", "2" }) {
        EXPECT_FALSE(has_line(r.out, std::string("survivor: key 110_1100111 digit ") + digit + " (table -2)"));
        EXPECT_FALSE(has_line(r.out, std::string("undecided: key 110_1100111 digit ") + digit));
        EXPECT_FALSE(has_line(r.out, std::string("proven harmless: key 110_1100111 digit ") + digit));
    }
    EXPECT_TRUE(has_line(r.out, "undecided: key 001_0010111 digit -2") ||
                has_line(r.out, "proven harmless: key 001_0010111 digit -2 (key unreachable)"));
    // Survivors first, then the harmless ones, then the undecided ones.
    size_t last_survivor = r.out.rfind("survivor: "), first_other = r.out.find("harmless: ");
    first_other = std::min(first_other, r.out.find("undecided: "));
    EXPECT_LT(last_survivor, first_other);
    if (u.harmless && u.undecided) {
        EXPECT_LT(r.out.rfind("proven harmless: "), r.out.find("undecided: "));
    }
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
    EXPECT_NE(r.out.find("\nkilled 1916 of 1916 exposed mutants (100.0%)\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("survivor"), std::string::npos);
    unexposed u = unexposed_lines(r.out, builtin_divider());
    EXPECT_EQ(u.harmless + u.undecided, 224);
    const std::string mutants_line = "2140 mutants: 1916 exposed, " + harmless_part(u.harmless) + ", " +
                                     std::to_string(u.undecided) + " undecided\n";

    run_options in_dir;
    in_dir.dir = dir.c_str();
    run({ QUOTVEC_PATH }, in_dir);
    run({ REMVEC_PATH }, in_dir);
    r = divvec_run({ "--score", "div:" + dir + "/inttestvectors", "rem:" + dir + "/modtestvectors" });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, r.out.find("survivor")),
              "200 lines reach 85 of 546 reachable keys of -r 4 -a 2 -d 3 -w 7 -f 4 at XLEN 64\n" + mutants_line +
              "killed 284 of 1916 exposed mutants (14.8%)\n");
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

// The design's table in the case form, written into dir.
static std::string table_file(const design &g, const std::string &dir)
{
    srt_table t;
    EXPECT_EQ(design_table(g, &t), "");
    std::string path = dir + "/" + grid_name(g) + ".vh";
    write_file(path, case_form(t));
    return path;
}

// The design's divider at 64 bits.
static divider divider_of(const design &g)
{
    srt_table t;
    EXPECT_EQ(design_table(g, &t), "");
    divider d;
    EXPECT_EQ(make_divider(t, 64, &d), "");
    return d;
}

// The keys that the lines reach in the divider, for a signed op of its width.
static std::vector<bool> hit_by(const std::vector<line> &v, const divider &d)
{
    std::vector<bool> hit(d.digit.size());
    auto note = [](const srt_step &st, void *ctx) { (*static_cast<std::vector<bool> *>(ctx))[(size_t)st.key] = true; };
    for (const line &l : v)
        srt_divide(l.a, l.b, true, d, note, &hit);
    return hit;
}

class GridDesign : public testing::TestWithParam<int> {};

// For each design at XLEN 64: every line of --set all exact; its cells reach
// every key that 100,000 log-uniform pairs reach; the note counts the
// reachable keys that all the lines reach; and its score, which names the model, kills every mutant that the
// search exposes, the others harmless or undecided as reach_keys proves.
TEST_P(GridDesign, AllKillsWhatCanBeExposed)
{
    const design &g = grid[GetParam()];
    const divider d = divider_of(g);
    std::string dir = temp_dir(), table = table_file(g, dir), all = dir + "/all.vec";
    run_result gen = divvec_run({ "-t", table, "-o", all });
    ASSERT_EQ(gen.status, 0) << gen.err;
    std::vector<line> v = parse(file_text(all));
    for (const line &l : v)
        ASSERT_EQ(l.r, riscv(riscv_ops[0], l.a, l.b)) << std::hex << l.a << " " << l.b;
    const size_t corner_random = 70 * 70 + 1000;
    ASSERT_GT(v.size(), corner_random);
    std::vector<bool> keyed = hit_by(std::vector<line>(v.begin() + corner_random, v.end()), d), every = hit_by(v, d);
    std::vector<line> random;
    uint64_t state = 1;
    for (int i = 0; i < 100000; i++) {
        uint64_t a = splitmix_operand(state, true, 64);
        random.push_back({ a, splitmix_operand(state, true, 64), 0 });
    }
    std::vector<bool> by_random = hit_by(random, d);
    int covered = 0;
    for (int key = 0; key < key_count(g.m); key++) {
        EXPECT_TRUE(keyed[(size_t)key] || !by_random[(size_t)key]) << g.name << " key " << key_name(g.m, key);
        EXPECT_TRUE(!keyed[(size_t)key] || key_reachable(g.m, key)) << g.name << " key " << key_name(g.m, key);
        covered += every[(size_t)key] && key_reachable(g.m, key);
    }
    EXPECT_EQ(gen.err, "divvec: " + std::to_string(v.size()) + " lines reach " + std::to_string(covered) + " of " +
                           std::to_string(reachable_keys(g.m)) + " reachable keys\n");

    run_result sc = divvec_run({ "-t", table, "--score", "div:" + all });
    EXPECT_EQ(sc.status, 0) << sc.out;
    EXPECT_EQ(sc.err, "");
    EXPECT_TRUE(names_model(sc.out, model_args(g.m) + " at XLEN 64")) << sc.out;
    int total = 0, exposable = 0, killed = 0, of = 0;
    const char *second = strchr(sc.out.c_str(), '\n') + 1;
    ASSERT_EQ(sscanf(second, "%d mutants: %d exposed, ", &total, &exposable), 2) << sc.out;
    ASSERT_EQ(sscanf(strchr(second, '\n') + 1, "killed %d of %d exposed mutants (100.0%%)", &killed, &of), 2);
    EXPECT_EQ(killed, exposable);
    EXPECT_EQ(of, exposable);
    EXPECT_GT(exposable, 0);
    EXPECT_EQ(sc.out.find("survivor"), std::string::npos);
    unexposed_lines(sc.out, d);
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(, GridDesign, testing::Range(0, (int)(sizeof grid / sizeof *grid)),
                         [](const testing::TestParamInfo<int> &p) { return grid_name(grid[p.param]); });

// A file written for one design scores against another design's table: its
// results are the operation's, not the table's, and the score names the
// model of the table it scored against.
TEST(GridDesigns, OneDesignsFileAgainstAnothersTable)
{
    std::string dir = temp_dir();
    static const struct { int from, to; } pairs[] = {
        { 0, 5 },  // radix 2 -1..1 against radix 4 -3..3
        { 5, 4 },  // against the non-redundant radix 4
        { 8, 1 },  // radix 8 -7..7 against the non-redundant radix 2
    };
    for (const auto &p : pairs) {
        const design &from = grid[p.from], &to = grid[p.to];
        std::string vec = dir + "/" + grid_name(from) + ".vec";
        ASSERT_EQ(divvec_run({ "-t", table_file(from, dir), "--set", "keys", "-o", vec }).status, 0);
        size_t lines = parse(file_text(vec)).size();
        run_result r = divvec_run({ "-t", table_file(to, dir), "--score", "div:" + vec });
        EXPECT_TRUE(r.status == 0 || r.status == 1) << from.name << " against " << to.name;
        EXPECT_EQ(r.err, "") << from.name << " against " << to.name;
        EXPECT_TRUE(names_model(r.out, model_args(to.m) + " at XLEN 64")) << r.out;
        std::string first = first_line(r.out);
        EXPECT_EQ(first.substr(0, first.find(" reach ")), std::to_string(lines) + " lines");
        EXPECT_NE(first.find(" of " + std::to_string(reachable_keys(to.m)) + " reachable keys of "),
                  std::string::npos) << first;
        unexposed_lines(r.out, divider_of(to));
    }
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A narrower machine's result (8, 16 or 32 bits) as the compiler's / and %
// give it on the values of the width, with RISC-V's rules where C leaves
// them undefined: x / 0 all ones, x % 0 x, MIN / -1 MIN and MIN % -1 0.
static uint64_t narrow(const op_info &op, uint64_t a, uint64_t b)
{
    const int w = op.width;
    const uint64_t mask = ((uint64_t)1 << w) - 1;
    a &= mask;
    b &= mask;
    if (b == 0)
        return op.remainder ? a : mask;
    if (!op.is_signed)
        return op.remainder ? a % b : a / b;
    int64_t x = (int64_t)(a << (64 - w)) >> (64 - w), y = (int64_t)(b << (64 - w)) >> (64 - w);
    if (x == -((int64_t)1 << (w - 1)) && y == -1)
        return op.remainder ? 0 : a;
    return (uint64_t)(op.remainder ? x % y : x / y) & mask;
}

// The four of a narrower machine.
static std::vector<op_info> narrow_ops()
{
    std::vector<op_info> v;
    for (int xlen : { 32, 16, 8 }) {
        size_t n;
        const op_info *ops = ops_of_xlen(xlen, &n);
        EXPECT_EQ(n, 4u);
        v.insert(v.end(), ops, ops + n);
    }
    return v;
}

class NarrowOp : public testing::TestWithParam<op_info> {};

// At --xlen 32, 16 and 8 the four of RV32M at that width, xlen/4 hex digits
// a field, every line the compiler's; the corner set holds division by
// zero and, signed, the overflow.
TEST_P(NarrowOp, ResultsAreTheCompilers)
{
    const op_info &op = GetParam();
    const std::string xlen = std::to_string(op.xlen);
    run_result r = divvec_run({ "--xlen", xlen, "--op", op.name, "--set", "corner,random", "--count", "3000" });
    ASSERT_EQ(r.status, 0) << r.err;
    const int corners = op.xlen == 32 ? 64 : op.xlen == 16 ? 58 : 40;
    EXPECT_EQ(r.err, "divvec: " + std::to_string(corners * corners + 3000) + " lines\n");
    const uint64_t top = (uint64_t)1 << (op.xlen - 1);
    bool by_zero = false, overflow = false, negative_result = false; // overflow: the pattern, for divu too
    for (const line &l : parse(r.out, op.xlen / 4)) {
        ASSERT_EQ(l.r, narrow(op, l.a, l.b)) << std::hex << l.a << " " << l.b;
        by_zero |= l.b == 0;
        overflow |= l.a == top && l.b == top * 2 - 1;
        negative_result |= (l.r & top) != 0;
    }
    EXPECT_TRUE(by_zero);
    EXPECT_TRUE(overflow);
    EXPECT_TRUE(negative_result);
}

INSTANTIATE_TEST_SUITE_P(, NarrowOp, testing::ValuesIn(narrow_ops()),
                         [](const testing::TestParamInfo<op_info> &p) {
                             return std::string(p.param.name) + "_" + std::to_string(p.param.xlen);
                         });

// The op of that name at xlen.
static const op_info *ops_at(int xlen, const char *name)
{
    return op_at_xlen(*find_op(name), xlen);
}

// The keys set of a 32-bit divider, plagen's table and radix 8's: exact
// results, the score at XLEN 32 kills what can be exposed and says so; a
// 32-bit file is not a 64-bit one, and its messages quote 8 digits.
TEST(Rv32, KeysAndTheirScore)
{
    std::string dir = temp_dir(), f = dir + "/keys.vec";
    run_result r = divvec_run({ "--xlen", "32", "--set", "keys", "-o", f });
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<line> v = parse(file_text(f), 8);
    for (const line &l : v)
        ASSERT_EQ(l.r, narrow(*ops_at(32, "div"), l.a, l.b));
    EXPECT_NE(r.err.find(" of 546 reachable keys\n"), std::string::npos) << r.err;
    r = divvec_run({ "--xlen", "32", "--score", "div:" + f });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(names_model(r.out, "-r 4 -a 2 -d 3 -w 7 -f 4 at XLEN 32")) << r.out;
    EXPECT_NE(r.out.find(" exposed mutants (100.0%)\n"), std::string::npos);
    divider d32;
    ASSERT_EQ(make_divider(builtin_divider().t, 32, &d32), "");
    unexposed_lines(r.out, d32);

    r = divvec_run({ "--score", "div:" + f });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find(':', 8 + f.size()) + 1), "divvec: " + f + ":");
    EXPECT_NE(r.err.find(": not DIVIDEND_DIVISOR_RESULT, 16 hex digits each: "), std::string::npos) << r.err;
    r = divvec_run({ "--xlen", "32", "--score", "rem:" + f });
    EXPECT_EQ(r.status, 2);
    char want[200];
    snprintf(want, sizeof want, "divvec: %s:1: rem gives %08x, not %08x; every line fits div: "
             "name the operation: div:%s or --op div\n", f.c_str(),
             (uint32_t)narrow(*ops_at(32, "rem"), v[0].a, v[0].b), (uint32_t)v[0].r, f.c_str());
    EXPECT_EQ(r.err, want);
    // A name that tells nothing: div's, as divvec writes by default.
    EXPECT_EQ(divvec_run({ "--xlen", "32", "--score", f }).out, divvec_run({ "--xlen", "32", "--score", "div:" + f }).out);

    const std::string r8 = std::string(GRID_DIR) + "/r8a7d3f3w8.vh";
    r = divvec_run({ "--xlen", "32", "-t", r8, "--op", "remu", "--set", "keys", "-o", f });
    ASSERT_EQ(r.status, 0) << r.err;
    for (const line &l : parse(file_text(f), 8))
        ASSERT_EQ(l.r, narrow(*ops_at(32, "remu"), l.a, l.b));
    r = divvec_run({ "--xlen", "32", "-t", r8, "--score", "remu:" + f });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(names_model(r.out, "-r 8 -a 7 -d 3 -w 8 -f 3 at XLEN 32")) << r.out;
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// The mutants that some division of op's 65,536 pairs of 8-bit operands
// exposes, found by dividing each pair under each mutant of the keys it
// reaches: as "key digit" for the score's lines.
static std::set<std::string> exposed_at_8_bits(const op_info &op, const divider &d)
{
    std::set<std::string> exposed;
    divider mutated = d;
    std::vector<bool> hit(d.digit.size());
    auto note = [](const srt_step &st, void *ctx) { (*static_cast<std::vector<bool> *>(ctx))[(size_t)st.key] = true; };
    for (uint64_t a = 0; a < 256; a++) {
        for (uint64_t b = 0; b < 256; b++) {
            std::fill(hit.begin(), hit.end(), false);
            srt_divide(a, b, op.is_signed, d, note, &hit);
            for (int key = 0; key < (int)hit.size(); key++) {
                if (!hit[(size_t)key])
                    continue;
                for (int k = -d.t.m.a; k <= d.t.m.a; k++) {
                    std::string name = key_name(d.t.m, key) + " digit " + std::to_string(k);
                    if (k == d.digit[(size_t)key] || exposed.count(name))
                        continue;
                    mutated.digit[(size_t)key] = (signed char)k;
                    div_result r = srt_divide(a, b, op.is_signed, mutated);
                    mutated.digit[(size_t)key] = d.digit[(size_t)key];
                    if ((op.remainder ? r.remainder : r.quotient) != narrow(op, a, b))
                        exposed.insert(name);
                }
            }
        }
    }
    return exposed;
}

// At 8 bits every pair is divided: the score is exact. The mutants it
// calls exposable are those that some division exposes, every other one
// is proven harmless, none undecided; and divvec's own lines kill every
// exposable one. At 16 bits the search and the proof, as at 64.
TEST(Narrow, EightBitsExactSixteenSearched)
{
    std::string dir = temp_dir(), f = dir + "/v.vec";
    const std::string r8 = std::string(GRID_DIR) + "/r8a7d3f3w8.vh";
    static const struct { const char *table, *op; } cases[] = { { nullptr, "div" }, { "r8", "remu" } };
    for (const auto &c : cases) {
        std::vector<std::string> table;
        if (c.table)
            table = { "-t", r8 };
        std::vector<std::string> gen = table, score = table;
        for (const char *a : { "--xlen", "8", "--op", c.op, "-o" })
            gen.push_back(a);
        gen.push_back(f);
        run_result r = divvec_run(gen);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string note = r.err;
        const op_info &op = *ops_at(8, c.op);
        for (const line &l : parse(file_text(f), 2))
            ASSERT_EQ(l.r, narrow(op, l.a, l.b)) << std::hex << l.a << " " << l.b;
        for (const char *a : { "--xlen", "8", "--score" })
            score.push_back(a);
        score.push_back(std::string(c.op) + ":" + f);
        r = divvec_run(score);
        EXPECT_EQ(r.status, 0) << r.out;

        srt_table t = builtin_divider().t;
        if (c.table) {
            design g{};
            for (const design &x : grid)
                if (grid_name(x) == "r8a7d3f3w8")
                    g = x;
            ASSERT_EQ(design_table(g, &t), "");
        }
        divider d;
        ASSERT_EQ(make_divider(t, 8, &d), "");
        EXPECT_TRUE(names_model(r.out, model_args(t.m) + " at XLEN 8")) << r.out;
        std::set<std::string> exposed = exposed_at_8_bits(op, d);
        // The keys set reaches every key that some pair reaches.
        std::vector<bool> hit(d.digit.size());
        auto mark = [](const srt_step &st, void *ctx) { (*static_cast<std::vector<bool> *>(ctx))[(size_t)st.key] = true; };
        for (uint64_t a = 0; a < 256; a++)
            for (uint64_t b = 0; b < 256; b++)
                srt_divide(a, b, op.is_signed, d, mark, &hit);
        int reached = 0;
        for (size_t key = 0; key < hit.size(); key++)
            reached += hit[key] && key_reachable(t.m, (int)key);
        EXPECT_NE(note.find(" lines reach " + std::to_string(reached) + " of " + std::to_string(reachable_keys(t.m)) +
                            " reachable keys\n"), std::string::npos) << note;
        int total = 0, exposable = 0, harmless = 0, undecided = -1;
        const char *second = strchr(r.out.c_str(), '\n') + 1;
        ASSERT_EQ(sscanf(second, "%d mutants: %d exposed, %d proven harmless (no pair of operands exposes them), %d undecided",
                         &total, &exposable, &harmless, &undecided), 4) << r.out;
        EXPECT_EQ(exposable, (int)exposed.size()) << c.op;
        EXPECT_EQ(undecided, 0);
        EXPECT_EQ(total, exposable + harmless);
        EXPECT_NE(r.out.find("\nkilled " + std::to_string(exposable) + " of " + std::to_string(exposable) +
                             " exposed mutants (100.0%)\n"), std::string::npos) << r.out;
        int lines = 0;
        std::istringstream in(r.out);
        for (std::string l; std::getline(in, l);) {
            const std::string head = "proven harmless: key ", tail = " (no pair exposes it)";
            if (l.compare(0, head.size(), head) != 0)
                continue;
            lines++;
            ASSERT_GT(l.size(), head.size() + tail.size()) << l;
            EXPECT_EQ(l.substr(l.size() - tail.size()), tail) << l;
            EXPECT_EQ(exposed.count(l.substr(head.size(), l.size() - head.size() - tail.size())), 0u) << l;
        }
        EXPECT_EQ(lines, harmless);
    }

    run_result r = divvec_run({ "--xlen", "16", "--op", "divu", "-o", f });
    ASSERT_EQ(r.status, 0) << r.err;
    for (const line &l : parse(file_text(f), 4))
        ASSERT_EQ(l.r, narrow(*ops_at(16, "divu"), l.a, l.b)) << std::hex << l.a << " " << l.b;
    r = divvec_run({ "--xlen", "16", "--score", "divu:" + f });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(names_model(r.out, "-r 4 -a 2 -d 3 -w 7 -f 4 at XLEN 16")) << r.out;
    EXPECT_NE(r.out.find(" exposed mutants (100.0%)\n"), std::string::npos);
    divider d16;
    ASSERT_EQ(make_divider(builtin_divider().t, 16, &d16), "");
    unexposed_lines(r.out, d16);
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
        EXPECT_EQ(r.err, "divvec: write error: /dev/full: No space left on device\n") << set;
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
        { { "--set", "corner,edges" },           "unknown set in \"corner,edges\": corner, random, keys or all" },
        { { "--set", "" },                       "unknown set in \"\": corner, random, keys or all" },
        { { "--count", "-1" },                   "--count takes a whole number, not \"-1\"" },
        { { "--count", "12x" },                  "--count takes a whole number, not \"12x\"" },
        { { "--count", "18446744073709551616" }, "--count takes a whole number, not \"18446744073709551616\"" },
        { { "-s", "18446744073709551616" },      "-s takes a whole number below 2^64, not \"18446744073709551616\"" },
        { { "--count" },                         "option \"--count\" needs a value" },
        { { "-s" },                              "option \"-s\" needs a value" },
        { { "--bogus" },                         "unknown option \"--bogus\"" },
        { { "--bogus=3" },                       "unknown option \"--bogus\"" },
        { { "-xh" },                             "unknown option \"-x\"" },
        { { "-n", "5" },                         "no operands without --score: \"5\"" },
        { { "--set", "random", "-n5" },          "unknown option \"-5\"" },
        { { "-n" },                              "give -t FILE: srtgen prints a table for this model" },
        { { "-r", "8", "--set", "keys" },        "give -t FILE: srtgen prints a table for this model" },
        { { "-r", "x8" },                        "-r \"x8\": not a whole number of up to six digits" },
        { { "--set", "corner", "-r", "8" },      "-r goes with --set keys or --score" },
        { { "--set", "random", "-n" },           "-n goes with --set keys or --score" },
        { { "--set", "random", "--code", "signed" }, "--code goes with --set keys or --score" },
        { { "--set", "corner", "--solve" },      "--solve goes with --set keys or --score" },
        { { "-j", "2" },                         "-j runs the solver's queries at once: it goes with --solve" },
        { { "--solve", "--jobs", "0" },          "-j \"0\": a whole number of solvers from 1 to 64" },
        { { "--solve", "-j", "65" },             "-j \"65\": a whole number of solvers from 1 to 64" },
        { { "--queries", "5" },                  "--queries bounds the solver's questions: it goes with --solve" },
        { { "--solve", "--queries", "0" },       "--queries takes a whole number from 1 to 2147483647, not \"0\"" },
        { { "--solve", "--queries", "2147483648" }, "--queries takes a whole number from 1 to 2147483647, not \"2147483648\"" },
        { { "--solve", "--queries=1", "--queries", "2" }, "option \"--queries\" given twice" },
        { { "--xlen", "12" },                    "--xlen takes 8, 16, 32 or 64, not \"12\"" },
        { { "--xlen", "0x40" },                  "--xlen takes 8, 16, 32 or 64, not \"0x40\"" },
        { { "--xlen", "" },                      "--xlen takes 8, 16, 32 or 64, not \"\"" },
        { { "--xlen" },                          "option \"--xlen\" needs a value" },
        { { "--xlen", "32", "--op", "divw" },    "divw is RV64's: --xlen 32 has div, divu, rem and remu" },
        { { "--op", "remuw", "--xlen", "32" },   "remuw is RV64's: --xlen 32 has div, divu, rem and remu" },
        { { "--xlen", "8", "--op", "remw" },     "remw is RV64's: --xlen 8 has div, divu, rem and remu" },
        { { "--xlen", "32", "--score", "divuw:f" }, "divuw is RV64's: --xlen 32 has div, divu, rem and remu" },
        { { "--set", "corner", "--count", "5" }, "--count goes with --set random" },
        { { "--set", "cells", "-s", "3" },       "-s goes with --set random" },
        { { "--set", "corner", "-t", "t.vh" },   "-t goes with --set keys or --score" },
        { { "-o", "" },                          "-o takes a file name, not \"\"" },
        { { "-t", "", "--set", "keys" },         "-t takes a file name, not \"\"" },
        { { "--score", "div:" },                 "--score takes file names, not \"div:\"" },
        { { "--score", "" },                     "--score takes file names, not \"\"" },
        // Each option once; only --set adds up.
        { { "-t", "a.vh", "-t", "b.vh" },        "option \"-t\" given twice" },
        { { "-o", "a", "-ob" },                  "option \"-o\" given twice" },
        { { "--op", "div", "--op", "rem" },      "option \"--op\" given twice" },
        { { "--xlen", "32", "--xlen=64" },       "option \"--xlen\" given twice" },
        { { "--count", "1", "--count", "2" },    "option \"--count\" given twice" },
        { { "-s", "1", "-s", "1" },              "option \"-s\" given twice" },
        { { "--score", "--score", "div:f" },     "option \"--score\" given twice" },
        { { "-r", "4", "-r", "8" },              "option \"-r\" given twice" },
        { { "-nn" },                             "option \"-n\" given twice" },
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
        { "good.vec", good },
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
        // A file whose name tells nothing holds div's results, as divvec writes them.
        { { "--score", "/nonexistent/f.vec" }, "divvec: /nonexistent/f.vec: No such file or directory" },
        { { "--score", "/dev/zero" },          "divvec: /dev/zero:1: a byte 0x00, not text" },
        { { "--score", dir + "/upper.vec" },   d + "/upper.vec:2: div gives ffffffffdb6db6ea, not 000000000000000e" },
        { { "--score", "div:" + dir + "/crlf.vec", dir + "/short.vec" },
          d + "/crlf.vec:2: a CR before the line feed: the file has DOS line ends" },
        // The files are read in order: the first bad one is named.
        { { "--score", dir + "/good.vec", dir + "/short.vec" },
          d + "/short.vec:2: not DIVIDEND_DIVISOR_RESULT, 16 hex digits each: \"0064_0007_000e\"" },
    };
    static_assert(VECTOR_FILE_MAX == 67108864, "the bound the messages name");
    for (const auto &c : cases) {
        run_result r = divvec_within(c.args, 10);
        EXPECT_EQ(r.signal, 0) << c.err;
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.err, c.err + "\n");
    }
    write_file(dir + "/bad.vh", "\tcase({D[5:3],Wmsbs})\n\t\tjunk\n");
    run_result r = divvec_run({ "-t", dir + "/bad.vh", "--set", "keys" });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, 8 + dir.size() + 10), "divvec: " + dir + "/bad.vh:2:");
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A table's model line tells its model: another than plagen's is refused
// before the search, plagen's named is plagen's.
TEST(Divvec, TableModels)
{
    std::string dir = temp_dir();
    const std::string r4 = std::string(GRID_DIR) + "/r4a3d2f2w6.vh";
    // The model line names the model; options that disagree with it are a usage error.
    run_result r = divvec_run({ "-t", r4, "--set", "keys" });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.substr(0, 8), "divvec: ");
    EXPECT_NE(r.err.find(" lines reach "), std::string::npos);
    EXPECT_NE(r.err.find(" of 108 reachable keys\n"), std::string::npos) << r.err;
    EXPECT_EQ(divvec_run({ "-r", "4", "-a", "3", "-t", r4, "--set", "keys" }).out, r.out);
    r = divvec_run({ "-a", "2", "-t", r4, "--set", "keys" });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "divvec: -a 2 given, but " + r4 + ":1 names -a 3\nTry 'divvec --help' for more information.\n");
    EXPECT_EQ(r.out, "");
    // A table that its model's case header opens but that has no arm is bad input.
    write_file(dir + "/r8.vh", "// model: -r 8 -a 7 -d 3 -w 8 -f 3\n\tcase({D[5:3],Wmsbs})\n");
    for (const char *set : { "keys", "all" }) {
        r = divvec_run({ "-t", dir + "/r8.vh", "--set", set });
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "divvec: " + dir + "/r8.vh:2: no 'endcase' after the arms\n");
        EXPECT_EQ(r.out, "");
    }
    r = divvec_run({ "-t", dir + "/r8.vh", "--score", "div:" + fixtures + "/divvec_two.vec" });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // plagen's model named is plagen's.
    run_options in_dir;
    in_dir.dir = dir.c_str();
    run_result plagen = run({ PLAGEN_PATH }, in_dir);
    ASSERT_EQ(plagen.status, 0);
    write_file(dir + "/named.vh", "// model: -r 4 -a 2 -d 3 -w 7 -f 4\n" + plagen.out);
    r = divvec_run({ "-t", dir + "/named.vh", "--set", "keys" });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "divvec: 246 lines reach 490 of 546 reachable keys\n");
    EXPECT_EQ(r.out, file_text(golden + "/divvec_keys_div.vec"));
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// -o that names the table -t reads, by any path, is refused before the
// file is touched; another file is written.
TEST(Divvec, OutputIsNotTheTable)
{
    std::string dir = temp_dir(), t = dir + "/t.vh";
    const std::string r4 = file_text(std::string(GRID_DIR) + "/r4a3d2f2w6.vh");
    write_file(t, r4);
    ASSERT_EQ(link(t.c_str(), (dir + "/link.vh").c_str()), 0);
    for (const std::string &out : { t, dir + "/./t.vh", dir + "/link.vh" }) {
        for (const char *set : { "keys", "all" }) {
            run_result r = divvec_run({ "--set", set, "-t", t, "-o", out });
            EXPECT_EQ(r.status, 2) << out;
            EXPECT_EQ(r.err, "divvec: -o " + out + " is the table that -t reads: write the vectors elsewhere\n"
                             "Try 'divvec --help' for more information.\n");
            EXPECT_EQ(file_text(t), r4);
        }
    }
    run_result r = divvec_run({ "--set", "keys", "-t", t, "-o", dir + "/v.vec" });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file_text(dir + "/v.vec"), divvec_run({ "--set", "keys", "-t", t }).out);
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A file that names no operation scores as div's, the operation divvec
// writes when none is given: its own default output scores as it is.
TEST(Score, DefaultOperationIsDiv)
{
    // plagen's table, built in, whose search is the shortest: the operation is the point here.
    std::string dir = temp_dir(), v = dir + "/plagen.vec";
    ASSERT_EQ(divvec_run({ "--set", "keys", "-o", v }).status, 0);
    run_result plain = divvec_run({ "--score", v }), named = divvec_run({ "--score", "div:" + v });
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.out, named.out);
    EXPECT_NE(plain.out.find(" exposed mutants (100.0%)\n"), std::string::npos) << plain.out;
    // --op still names it, and a name still tells: rem's lines are not div's.
    EXPECT_EQ(divvec_run({ "--op", "div", "--score", v }).out, named.out);
    ASSERT_EQ(divvec_run({ "--op", "rem", "--set", "corner", "-o", dir + "/rem.vec" }).status, 0);
    run_result r = divvec_run({ "--score", dir + "/rem.vec" });
    EXPECT_EQ(r.status, 1) << r.err; // the corner set alone leaves survivors
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, divvec_run({ "--score", "rem:" + dir + "/rem.vec" }).out);
    r = divvec_run({ "--score", "div:" + dir + "/rem.vec" });
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("; every line fits rem: name the operation: rem:"), std::string::npos) << r.err;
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

// With the solver, at 16 bits: the carry-save radix-2 design's 2 undecided
// mutants lie at keys it proves unreachable, and radix 4's with digits
// -3..3 has every mutant exposed and killed by its own --solve vectors, or
// at a key proven unreachable: nothing undecided. Without the solver both
// leave some undecided.
TEST(Solve, NothingUndecidedAtSixteenBits)
{
    if (system("command -v cadical >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no cadical on PATH";
    static const struct {
        const char *name, *mutants;
    } cases[] = {
        { "r2a1d0f1w4", "18 mutants: 16 exposed, 2 proven harmless (2 at keys the solver proves unreachable), 0 undecided\n"
                        "killed 16 of 16 exposed mutants (100.0%)\n" },
        { "r4a3d2f2w6", "624 mutants: 600 exposed, 24 proven harmless (24 at keys the solver proves unreachable), "
                        "0 undecided\nkilled 600 of 600 exposed mutants (100.0%)\n" },
    };
    std::string dir = temp_dir(), f = dir + "/v.vec";
    for (const auto &c : cases) {
        const std::string table = std::string(GRID_DIR) + "/" + c.name + ".vh";
        run_result plain = divvec_run({ "-t", table, "--xlen", "16", "-o", f });
        ASSERT_EQ(plain.status, 0) << plain.err;
        plain = divvec_run({ "-t", table, "--xlen", "16", "--score", f });
        EXPECT_EQ(plain.out.find(", 0 undecided\n"), std::string::npos) << plain.out;
        run_result gen = divvec_run({ "-t", table, "--xlen", "16", "--solve", "-o", f });
        ASSERT_EQ(gen.status, 0) << gen.err;
        run_result r = divvec_run({ "-t", table, "--xlen", "16", "--solve", "--score", f });
        EXPECT_EQ(r.status, 0) << r.out;
        size_t second = r.out.find('\n') + 1;
        EXPECT_EQ(r.out.substr(second, r.out.find('\n', r.out.find('\n', second) + 1) + 1 - second), c.mutants);
        EXPECT_EQ(r.out.find("undecided: key"), std::string::npos);
    }
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// --queries bounds the solver: at one question, radix 4 with digits -3..3
// at 16 bits stops short and says so on the score's second line; the
// default's 400 leave nothing undecided (NothingUndecidedAtSixteenBits).
TEST(Solve, QueriesBoundTheSolver)
{
    if (system("command -v cadical >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no cadical on PATH";
    std::string dir = temp_dir(), f = dir + "/v.vec";
    const std::string table = std::string(GRID_DIR) + "/r4a3d2f2w6.vh";
    run_result gen = divvec_run({ "-t", table, "--xlen", "16", "-o", f });
    ASSERT_EQ(gen.status, 0) << gen.err;
    run_result r = divvec_run({ "-t", table, "--xlen", "16", "--solve", "--queries", "1", "--score", f });
    EXPECT_EQ(r.status, 0) << r.out;
    const size_t second = r.out.find('\n') + 1;
    const std::string line = r.out.substr(second, r.out.find('\n', second) - second);
    EXPECT_NE(line.find(" undecided: the solver stopped at its budget of 1 query"), std::string::npos) << line;
    EXPECT_NE(r.out.find("undecided: key"), std::string::npos);
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A signal while the solver's runs go on: every CaDiCaL of theirs ended,
// their folder under TMPDIR removed, and divvec's status 128 + the signal.
// The CaDiCaL on PATH here notes its pid and sleeps.
TEST(Solve, ASignalEndsEveryRunAndLeavesNoFile)
{
    const std::string dir = temp_dir(), bin = dir + "/bin", tmp = dir + "/tmp", pids = dir + "/pids";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
    {
        std::ofstream f(bin + "/cadical");
        f << "#!/bin/sh\necho $$ >>" << pids << "\nexec sleep 60\n";
    }
    ASSERT_EQ(chmod((bin + "/cadical").c_str(), 0755), 0);
    for (int sig : { SIGINT, SIGTERM, SIGHUP }) {
        SCOPED_TRACE(sig);
        unlink(pids.c_str());
        pid_t pid = fork();
        if (pid == 0) {
            setenv("PATH", (bin + ":" + getenv("PATH")).c_str(), 1);
            setenv("TMPDIR", tmp.c_str(), 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string table = std::string(GRID_DIR) + "/r4a3d2f2w6.vh";
            execl(divvec.c_str(), "divvec", "-t", table.c_str(), "--xlen", "16", "--set", "keys", "--solve", "-j", "3",
                  (char *)nullptr);
            _exit(127);
        }
        // Three runs at once, each noted.
        std::string noted;
        for (int i = 0; i < 6000 && std::count(noted.begin(), noted.end(), '\n') < 3; i++) {
            usleep(10000);
            std::ifstream in(pids);
            noted.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ASSERT_EQ(std::count(noted.begin(), noted.end(), '\n'), 3);
        kill(pid, sig);
        int ws;
        ASSERT_EQ(waitpid(pid, &ws, 0), pid);
        ASSERT_TRUE(WIFEXITED(ws));
        EXPECT_EQ(WEXITSTATUS(ws), 128 + sig);
        std::istringstream each(noted);
        for (pid_t p; each >> p;)
            EXPECT_TRUE(kill(p, 0) != 0 && errno == ESRCH) << "cadical " << p << " left running";
        DIR *d = opendir(tmp.c_str());
        ASSERT_NE(d, nullptr);
        int left = 0;
        while (dirent *e = readdir(d))
            left += strcmp(e->d_name, ".") && strcmp(e->d_name, "..");
        closedir(d);
        EXPECT_EQ(left, 0) << "files left under TMPDIR";
    }
    std::filesystem::remove_all(dir);
}
