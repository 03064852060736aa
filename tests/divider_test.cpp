// The divider model against exact division, its residual bound on every
// iteration, its steps, and the readers of vector lines and tables.
#include "divider.h"
#include "srt_table.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

static const int random_pairs = 1000000; // signed, and as many unsigned

static div_result exact(uint64_t a, uint64_t b, bool is_signed)
{
    if (b == 0)
        return { ~(uint64_t)0, a };
    if (!is_signed)
        return { a / b, a % b };
    int64_t x = (int64_t)a, y = (int64_t)b;
    if (x == INT64_MIN && y == -1)
        return { a, 0 };
    return { (uint64_t)(x / y), (uint64_t)(x % y) };
}

// What every iteration of a run must keep: |w| <= 2d/3 before and after the
// step (3|S + C| <= 2 DW, DW = B << 3, exact), and QM = Q - 1.
struct bound_check {
    long long steps = 0, outside = 0, registers = 0;
    int last_iter = 0;
    bool order = true;
    key_hits keys{};
};

// Keys hit that the estimate model says no converging division reaches.
static int unreachable_hits(const key_hits &k)
{
    int n = 0;
    for (bool h : k.hit)
        n += h;
    return n - reachable_keys_hit(k);
}

static bool inside(u128 sum, u128 carry, uint64_t B)
{
    s128 w = residual_value(sum, carry);
    s128 dw = (s128)((u128)B << 3);
    return 3 * (w < 0 ? -w : w) <= 2 * dw;
}

static void check_step(const div_step &s, void *ctx)
{
    bound_check &c = *static_cast<bound_check *>(ctx);
    c.steps++;
    if (s.iter != c.last_iter + 1)
        c.order = false;
    c.last_iter = s.iter;
    if ((s.iter == 1 && !inside(s.sum, s.carry, s.divisor)) || !inside(s.next_sum, s.next_carry, s.divisor))
        c.outside++;
    if (s.qm != s.q - 1)
        c.registers++;
    key_hits_step(s, &c.keys);
}

// Divides as the model and exactly; false and a message on the first difference.
static testing::AssertionResult same(uint64_t a, uint64_t b, bool is_signed, bound_check &c)
{
    c.last_iter = 0;
    div_result got = srt_divide(a, b, is_signed, builtin_table(), check_step, &c);
    div_result want = exact(a, b, is_signed);
    if (got.quotient == want.quotient && got.remainder == want.remainder && c.order)
        return testing::AssertionSuccess();
    char buf[200];
    snprintf(buf, sizeof buf, "%s %016llx / %016llx: got %016llx r %016llx, want %016llx r %016llx",
             is_signed ? "signed" : "unsigned", (unsigned long long)a, (unsigned long long)b,
             (unsigned long long)got.quotient, (unsigned long long)got.remainder,
             (unsigned long long)want.quotient, (unsigned long long)want.remainder);
    return testing::AssertionFailure() << buf;
}

static std::vector<uint64_t> edge_operands()
{
    std::vector<uint64_t> v = { 0, 1, 2, 3, ~(uint64_t)0, ~(uint64_t)1, ~(uint64_t)2,
                                0x5555555555555555, 0xaaaaaaaaaaaaaaaa,
                                0x3333333333333333, 0xcccccccccccccccc,
                                0x0f0f0f0f0f0f0f0f, 0xf0f0f0f0f0f0f0f0,
                                0x7fffffffffffffff, 0x8000000000000000, 0x8000000000000001 };
    for (int k = 2; k < 64; k++) {
        uint64_t p = (uint64_t)1 << k;
        for (uint64_t x : { p - 1, p, p + 1 })
            for (uint64_t y : { x, -x })
                v.push_back(y);
    }
    return v;
}

TEST(SrtDivide, EveryPairOfEdgeOperands)
{
    std::vector<uint64_t> ops = edge_operands();
    bound_check c;
    long long bad = 0;
    for (bool is_signed : { true, false })
        for (uint64_t a : ops)
            for (uint64_t b : ops)
                if (!same(a, b, is_signed, c) && ++bad <= 10)
                    ADD_FAILURE() << same(a, b, is_signed, c).message();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(c.outside, 0) << "of " << c.steps << " steps";
    EXPECT_EQ(c.registers, 0);
    EXPECT_EQ(unreachable_hits(c.keys), 0);
    EXPECT_GT(c.steps, 1000000); // the long divisions ran to 33 steps
}

TEST(SrtDivide, RandomLogUniformPairs)
{
    uint64_t seed = 20261220;
    bound_check c;
    long long bad = 0;
    for (bool is_signed : { true, false }) {
        for (int i = 0; i < random_pairs; i++) {
            uint64_t a = random_operand(seed, is_signed), b = random_operand(seed, is_signed);
            if (!same(a, b, is_signed, c) && ++bad <= 10)
                ADD_FAILURE() << same(a, b, is_signed, c).message();
        }
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(c.outside, 0) << "of " << c.steps << " steps";
    EXPECT_EQ(c.registers, 0);
    EXPECT_EQ(unreachable_hits(c.keys), 0);
    RecordProperty("reachable_keys_reached", reachable_keys_hit(c.keys));
}

struct step_row {
    int iter;
    const char *sum, *carry;
    int key, digit;
    uint64_t q, qm;
};

static std::string hex70(u128 w)
{
    char buf[19];
    snprintf(buf, sizeof buf, "%02x%016llx", (unsigned)(w >> 64), (unsigned long long)w);
    return buf;
}

static void collect(const div_step &s, void *ctx)
{
    static_cast<std::vector<div_step> *>(ctx)->push_back(s);
}

// Worked by hand from the architecture: 100 = 0b1100100 (sa 57), 7 = 0b111
// (sb 61): e = 4, n = 3, t = 2, w0 = (100/128)/4, S = A << 1.
TEST(SrtDivide, StepsOfHundredBySeven)
{
    static const step_row rows[] = {
        { 1, "019000000000000000", "000000000000000000", 0x30c, 1,  0x1, 0x0 },
        { 2, "3ebfffffffffffffff", "008000000000000001", 0x379, 0,  0x4, 0x3 },
        { 3, "38fffffffffffffff8", "040000000000000008", 0x367, -2, 0xe, 0xd },
    };
    std::vector<div_step> steps;
    div_result r = srt_divide(100, 7, true, builtin_table(), collect, &steps);
    EXPECT_EQ(r.quotient, 14u);
    EXPECT_EQ(r.remainder, 2u);
    ASSERT_EQ(steps.size(), 3u);
    for (size_t i = 0; i < steps.size(); i++) {
        const div_step &s = steps[i];
        const step_row &w = rows[i];
        EXPECT_EQ(s.iter, w.iter);
        EXPECT_EQ(hex70(s.sum), w.sum) << w.iter;
        EXPECT_EQ(hex70(s.carry), w.carry) << w.iter;
        EXPECT_EQ(s.key, w.key) << w.iter;
        EXPECT_EQ(s.digit, w.digit) << w.iter;
        EXPECT_EQ(s.q, w.q) << w.iter;
        EXPECT_EQ(s.qm, w.qm) << w.iter;
        EXPECT_EQ(s.divisor, 0xe000000000000000u);
        if (i + 1 < steps.size()) {
            EXPECT_EQ(hex70(s.next_sum), rows[i + 1].sum);
            EXPECT_EQ(hex70(s.next_carry), rows[i + 1].carry);
        }
    }
    // The last residual is the remainder's 2 at 2^(3 + 61) units, no correction.
    EXPECT_EQ(residual_value(steps[2].next_sum, steps[2].next_carry), (s128)2 << 64);
}

// The cases that take no iteration, and the step counts at the ends of the range.
TEST(SrtDivide, DefinedCasesAndStepCounts)
{
    static const struct { uint64_t a, b; bool is_signed; uint64_t q, r; int steps; } cases[] = {
        { 5,                     0,                     true,  ~0ull,                 5,       0 },
        { 0x8000000000000000,    0,                     true,  ~0ull,                 0x8000000000000000, 0 },
        { 0,                     0,                     false, ~0ull,                 0,       0 },
        { 0,                     7,                     true,  0,                     0,       0 },
        { 3,                     4,                     false, 0,                     3,       0 },
        { (uint64_t)-3,          4,                     true,  0,                     (uint64_t)-3, 0 },
        { 4,                     7,                     false, 0,                     4,       1 }, // same length
        { 0x8000000000000000,    ~0ull,                 true,  0x8000000000000000,    0,       33 },
        { ~0ull,                 1,                     false, ~0ull,                 0,       33 },
        { ~0ull,                 ~0ull,                 false, 1,                     0,       1 },
        { 0x8000000000000000,    0x8000000000000000,    true,  1,                     0,       1 },
        { 7,                     (uint64_t)-2,          true,  (uint64_t)-3,          1,       2 },
        { (uint64_t)-7,          2,                     true,  (uint64_t)-3,          (uint64_t)-1, 2 },
    };
    for (const auto &c : cases) {
        std::vector<div_step> steps;
        div_result r = srt_divide(c.a, c.b, c.is_signed, builtin_table(), collect, &steps);
        EXPECT_EQ(r.quotient, c.q) << c.a << " / " << c.b;
        EXPECT_EQ(r.remainder, c.r) << c.a << " / " << c.b;
        EXPECT_EQ((int)steps.size(), c.steps) << c.a << " / " << c.b;
    }
}

TEST(ParseVector, Lines)
{
    static const struct { const char *line; const char *why; uint64_t a, b, r; } cases[] = {
        { "0000000000000001_0000000000000003_0000000000000000", nullptr, 1, 3, 0 },
        { "FFFFFFFFFFFFFFFF_8000000000000000_00000000000000aB", nullptr, ~0ull, 1ull << 63, 0xab },
        { "0000000000000001_0000000000000003_000000000000000",  "not DIVIDEND_DIVISOR_RESULT, 16 hex digits each", 0, 0, 0 },
        { "0000000000000001_0000000000000003_00000000000000000", "not DIVIDEND_DIVISOR_RESULT, 16 hex digits each", 0, 0, 0 },
        { "0000000000000001 0000000000000003_0000000000000000", "not DIVIDEND_DIVISOR_RESULT, 16 hex digits each", 0, 0, 0 },
        { "0000000000000001_0000000000000003-0000000000000000", "not DIVIDEND_DIVISOR_RESULT, 16 hex digits each", 0, 0, 0 },
        { "000000000000000g_0000000000000003_0000000000000000", "not DIVIDEND_DIVISOR_RESULT, 16 hex digits each", 0, 0, 0 },
        { "0000000000000001_0000000000000003_000000000000000\r", "not DIVIDEND_DIVISOR_RESULT, 16 hex digits each", 0, 0, 0 },
        { "", "not DIVIDEND_DIVISOR_RESULT, 16 hex digits each", 0, 0, 0 },
    };
    for (const auto &c : cases) {
        div_vector v{};
        const char *why = parse_vector(c.line, strlen(c.line), v);
        EXPECT_STREQ(why, c.why) << c.line;
        if (!c.why) {
            EXPECT_EQ(v.dividend, c.a);
            EXPECT_EQ(v.divisor, c.b);
            EXPECT_EQ(v.result, c.r);
        }
    }
}

static std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fixture differs from plagen's table in one reachable key, and the
// model follows it there: 100 / 7 goes through that key first.
TEST(Tables, BrokenFixtureGivesAWrongQuotient)
{
    div_table broken;
    ASSERT_EQ(parse_table(read_text(BROKEN_QSEL), "broken_qsel.vh", broken), "");
    const div_table &good = builtin_table();
    std::vector<int> differ;
    for (int k = 0; k < 1024; k++)
        if (broken.digit[k] != good.digit[k])
            differ.push_back(k);
    ASSERT_EQ(differ, std::vector<int>{ 0x30c }); // 110_0001100
    EXPECT_EQ(good.digit[0x30c], 1);
    EXPECT_EQ(broken.digit[0x30c], 0);
    // srtcheck's verdict on the fixture: the key is reachable and 0 fails there.
    EXPECT_TRUE(key_reachable(srt_model{}, 0x30c));
    EXPECT_FALSE(digit_admissible(srt_model{}, 0x30c, 0, nullptr));
    bound_check c;
    div_result r = srt_divide(100, 7, true, broken, check_step, &c);
    EXPECT_EQ(r.quotient, 5u);
    EXPECT_EQ(r.remainder, 1u);
    // The residual leaves the bound at once, which the other tests' check would see.
    EXPECT_EQ(c.outside, 3);
}

TEST(Tables, BuiltinIsPlagensOutput)
{
    div_table t;
    ASSERT_EQ(parse_table(read_text(QSEL_CASE), "qsel_case.vh", t), "");
    EXPECT_EQ(memcmp(t.digit, builtin_table().digit, sizeof t.digit), 0);
    // Spot checks against plagen's bounds: row 000 +2 from 12, row 111 -2 below -24.
    EXPECT_EQ(t.digit[0 << 7 | 12], 2);
    EXPECT_EQ(t.digit[0 << 7 | 11], 1);
    EXPECT_EQ(t.digit[7 << 7 | (128 - 24)], -1);
    EXPECT_EQ(t.digit[7 << 7 | (128 - 25)], -2);
}

TEST(KeyCount, CountsOnlyReachableKeysOnce)
{
    key_hits c{};
    EXPECT_EQ(reachable_keys_hit(c), 0);
    srt_divide(100, 7, true, builtin_table(), key_hits_step, &c);
    srt_divide(100, 7, true, builtin_table(), key_hits_step, &c);
    EXPECT_EQ(reachable_keys_hit(c), 3);
    int hit = 0;
    for (bool h : c.hit)
        hit += h;
    EXPECT_EQ(hit, 3);
    for (bool &h : c.hit)
        h = true;
    EXPECT_EQ(reachable_keys_hit(c), reachable_keys());
    EXPECT_GT(reachable_keys(), 0);
    EXPECT_LT(reachable_keys(), 1024);
}
