// The divider model against exact division on every design of the grid at every word length,
// its residual bound on every iteration, its steps, its widths, and tables that fail.
#include "divider.h"
#include "vectors.h"
#include "broken.h"
#include "grid.h"
#include "operands.h"
#include "srt_table.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The compiler's / and %, with RISC-V's results for b = 0 and the overflow.
static div_result exact(uint64_t a, uint64_t b, bool is_signed, int xlen)
{
    const uint64_t mask = mask_of(xlen), top = (uint64_t)1 << (xlen - 1);
    a &= mask;
    b &= mask;
    if (b == 0)
        return { mask, a };
    if (!is_signed)
        return { a / b, a % b };
    // Sign-extended into 64 bits; only MIN / -1 at 64 bits overflows there.
    int64_t x = (int64_t)((a ^ top) - top), y = (int64_t)((b ^ top) - top);
    if (x == INT64_MIN && y == -1)
        return { a, 0 };
    return { (uint64_t)(x / y) & mask, (uint64_t)(x % y) & mask };
}

// What every iteration of a run must keep: |w| <= rho d before the first
// step and after every step, (r - 1)|w| <= a d in integers; QM = Q - 1; the
// steps in order; and only keys that the estimate model says are reachable.
struct bound_check {
    const divider *dv;
    long long steps = 0, outside = 0, registers = 0;
    int last_iter = 0;
    bool order = true;
    std::vector<char> keys; // hit, by key
};

static bool inside(const divider &dv, u128 sum, u128 carry, uint64_t B)
{
    s128 w = residual_value(dv, sum, carry);
    s128 d = (s128)((u128)B << dv.align);
    return (s128)(dv.t.m.radix - 1) * (w < 0 ? -w : w) <= (s128)dv.t.m.a * d;
}

static void check_step(const srt_step &s, void *ctx)
{
    bound_check &c = *static_cast<bound_check *>(ctx);
    const divider &dv = *c.dv;
    c.steps++;
    if (s.iter != c.last_iter + 1)
        c.order = false;
    c.last_iter = s.iter;
    if ((s.iter == 1 && !inside(dv, s.sum, s.carry, s.divisor)) || !inside(dv, s.next_sum, s.next_carry, s.divisor))
        c.outside++;
    if (s.quot_m != ((s.quot - 1) & mask_of(dv.xlen)))
        c.registers++;
    c.keys[s.key] = 1;
}

static int unreachable_hits(const bound_check &c)
{
    int n = 0;
    for (int k = 0; k < (int)c.keys.size(); k++)
        n += c.keys[k] && !key_reachable(c.dv->t.m, k);
    return n;
}

// The design's divider at each word length, made once.
static const divider &divider_of(size_t design_index, int xlen)
{
    static std::map<std::pair<size_t, int>, divider> made;
    auto it = made.find({ design_index, xlen });
    if (it != made.end())
        return it->second;
    divider &d = made[{ design_index, xlen }];
    srt_table t;
    std::string why = design_table(grid[design_index], &t);
    if (why.empty())
        why = make_divider(t, xlen, &d);
    if (!why.empty())
        ADD_FAILURE() << grid[design_index].name << ": " << why;
    return d;
}

// Divides as the model and exactly; a message on the first difference.
static testing::AssertionResult same(uint64_t a, uint64_t b, bool is_signed, bound_check &c)
{
    c.last_iter = 0;
    div_result got = srt_divide(a, b, is_signed, *c.dv, check_step, &c);
    div_result want = exact(a, b, is_signed, c.dv->xlen);
    if (got.quotient == want.quotient && got.remainder == want.remainder && c.order &&
        got.iterations == c.last_iter)
        return testing::AssertionSuccess();
    char buf[200];
    snprintf(buf, sizeof buf, "xlen %d %s %llx / %llx: got %llx r %llx, want %llx r %llx", c.dv->xlen,
             is_signed ? "signed" : "unsigned", (unsigned long long)a, (unsigned long long)b,
             (unsigned long long)got.quotient, (unsigned long long)got.remainder,
             (unsigned long long)want.quotient, (unsigned long long)want.remainder);
    return testing::AssertionFailure() << buf;
}

// The benches' exact reference, exact_at, against the compiler's: every
// pair at 8 bits, the edge pairs at 16, 32 and 64.
TEST(ExactAt, TheCompilersDivision)
{
    for (int xlen : { 8, 16, 32, 64 }) {
        std::vector<uint64_t> ops = edge_operands(xlen);
        if (xlen == 8) {
            ops.clear();
            for (uint64_t x = 0; x < 256; x++)
                ops.push_back(x);
        }
        long long bad = 0;
        for (bool is_signed : { false, true })
            for (uint64_t a : ops)
                for (uint64_t b : ops) {
                    div_result want = exact(a, b, is_signed, xlen);
                    bad += exact_at(xlen, is_signed, false, a, b) != want.quotient;
                    bad += exact_at(xlen, is_signed, true, a, b) != want.remainder;
                }
        EXPECT_EQ(bad, 0) << "xlen " << xlen;
    }
}

class Grid : public testing::TestWithParam<size_t> {
protected:
    // A fresh check on the design's divider at xlen.
    bound_check check(int xlen) const
    {
        bound_check c;
        c.dv = &divider_of(GetParam(), xlen);
        c.keys.assign(key_count(c.dv->t.m), 0);
        return c;
    }
    static void expect_kept(const bound_check &c, long long bad)
    {
        EXPECT_EQ(bad, 0) << "xlen " << c.dv->xlen;
        EXPECT_EQ(c.outside, 0) << "xlen " << c.dv->xlen << ", of " << c.steps << " steps";
        EXPECT_EQ(c.registers, 0) << "xlen " << c.dv->xlen;
        EXPECT_EQ(unreachable_hits(c), 0) << "xlen " << c.dv->xlen;
    }
};

TEST_P(Grid, EveryPairAtEightBits)
{
    bound_check c = check(8);
    long long bad = 0;
    for (bool is_signed : { true, false })
        for (uint64_t a = 0; a < 256; a++)
            for (uint64_t b = 0; b < 256; b++)
                if (!same(a, b, is_signed, c) && ++bad <= 10)
                    ADD_FAILURE() << same(a, b, is_signed, c).message();
    expect_kept(c, bad);
}

TEST_P(Grid, EveryPairOfEdgeOperands)
{
    for (int xlen : xlens) {
        std::vector<uint64_t> ops = edge_operands(xlen);
        bound_check c = check(xlen);
        long long bad = 0;
        for (bool is_signed : { true, false })
            for (uint64_t a : ops)
                for (uint64_t b : ops)
                    if (!same(a, b, is_signed, c) && ++bad <= 10)
                        ADD_FAILURE() << same(a, b, is_signed, c).message();
        expect_kept(c, bad);
    }
}

// A million pairs for plagen's design, a tenth of that for each other, over
// the word lengths and both signs.
TEST_P(Grid, RandomLogUniformPairs)
{
    const int per_run = grid[GetParam()].plagen ? 125000 : 12500;
    uint64_t seed = 20261220;
    for (int xlen : xlens) {
        bound_check c = check(xlen);
        long long bad = 0;
        for (bool is_signed : { true, false }) {
            for (int i = 0; i < per_run; i++) {
                uint64_t a = splitmix_operand(seed, is_signed, xlen), b = splitmix_operand(seed, is_signed, xlen);
                if (!same(a, b, is_signed, c) && ++bad <= 10)
                    ADD_FAILURE() << same(a, b, is_signed, c).message();
            }
        }
        expect_kept(c, bad);
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, Grid, testing::Range((size_t)0, sizeof grid / sizeof grid[0]),
                         [](const testing::TestParamInfo<size_t> &p) { return grid_name(grid[p.param]); });

// The widths of MODEL.md for each radix and digit set.
TEST(MakeDivider, Widths)
{
    static const struct { srt_model m; int xlen, t_min, align, int_bits, frac_bits, width; } cases[] = {
        { srt_model{},                   64, 2, 3, 3, 67, 70 },
        { srt_model{},                    8, 2, 3, 3, 11, 14 },
        { model(2, 1, 0, 1, 4, true),    64, 1, 1, 3, 65, 68 },
        { model(2, 1, 0, 0, 2, false),   16, 1, 1, 2, 17, 19 },
        { model(4, 3, 2, 2, 6, true),    32, 1, 2, 4, 34, 38 },
        { model(8, 4, 5, 7, 11, true),   64, 2, 4, 4, 68, 72 },
        { model(8, 7, 3, 3, 8, true),    64, 1, 3, 5, 67, 72 },
        { model(8, 7, 0, 12, 20, true),   8, 1, 4, 8, 12, 20 }, // the fraction bits raise the alignment
    };
    for (const auto &c : cases) {
        srt_table t;
        t.m = c.m;
        t.digit.assign(key_count(c.m), 0);
        divider d;
        ASSERT_EQ(make_divider(t, c.xlen, &d), "") << c.xlen;
        EXPECT_EQ(d.t_min, c.t_min);
        EXPECT_EQ(d.align, c.align);
        EXPECT_EQ(d.int_bits, c.int_bits);
        EXPECT_EQ(d.frac_bits, c.frac_bits);
        EXPECT_EQ(d.width, c.width);
    }
}

TEST(MakeDivider, Refusals)
{
    static const struct { srt_model m; int xlen, digit, keys; const char *why; } cases[] = {
        { model(4, 1, 3, 4, 7, true),   64, 0,  -1, "largest digit 1: rho = 1/3 is not in (1/2, 1]" },
        { model(16, 8, 3, 4, 7, true),  64, 0,  -1, "radix 16: must be 2, 4 or 8" },
        { srt_model{},                  24, 0,  -1, "word length 24: must be 8, 16, 32 or 64" },
        { srt_model{},                 128, 0,  -1, "word length 128: must be 8, 16, 32 or 64" },
        { srt_model{},                  64, 3,  -1, "a digit 3 outside -2..2" },
        { srt_model{},                  64, 0, 512, "the table has 512 digits for 1024 keys" },
    };
    for (const auto &c : cases) {
        srt_table t;
        t.m = c.m;
        t.digit.assign(c.keys >= 0 ? c.keys : model_error(c.m).empty() ? key_count(c.m) : 0, c.digit);
        divider d;
        EXPECT_EQ(make_divider(t, c.xlen, &d), c.why);
    }
}

struct step_row {
    int iter;
    const char *sum, *carry;
    int key, digit;
    uint64_t quot, quot_m;
};

static std::string hex70(u128 w)
{
    char buf[19];
    snprintf(buf, sizeof buf, "%02x%016llx", (unsigned)(w >> 64), (unsigned long long)w);
    return buf;
}

static void collect(const srt_step &s, void *ctx)
{
    static_cast<std::vector<srt_step> *>(ctx)->push_back(s);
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
    std::vector<srt_step> steps;
    const divider &dv = builtin_divider();
    div_result r = srt_divide(100, 7, true, dv, collect, &steps);
    EXPECT_EQ(r.quotient, 14u);
    EXPECT_EQ(r.remainder, 2u);
    EXPECT_EQ(r.iterations, 3);
    ASSERT_EQ(steps.size(), 3u);
    for (size_t i = 0; i < steps.size(); i++) {
        const srt_step &s = steps[i];
        const step_row &w = rows[i];
        EXPECT_EQ(s.iter, w.iter);
        EXPECT_EQ(hex70(s.sum), w.sum) << w.iter;
        EXPECT_EQ(hex70(s.carry), w.carry) << w.iter;
        EXPECT_EQ(s.key, w.key) << w.iter;
        EXPECT_EQ(s.digit, w.digit) << w.iter;
        EXPECT_EQ(s.quot, w.quot) << w.iter;
        EXPECT_EQ(s.quot_m, w.quot_m) << w.iter;
        EXPECT_EQ(s.divisor, 0xe000000000000000u);
        if (i + 1 < steps.size()) {
            EXPECT_EQ(hex70(s.next_sum), rows[i + 1].sum);
            EXPECT_EQ(hex70(s.next_carry), rows[i + 1].carry);
        }
    }
    // The last residual is the remainder's 2 at 2^(3 + 61) units, no correction.
    EXPECT_EQ(residual_value(dv, steps[2].next_sum, steps[2].next_carry), (s128)2 << 64);
}

// The same division in radix 8, digits -7..7, at 8 bits, by hand: rho = 1,
// t_min = 1, G = 3, I = max(4, 8 - 3) = 5, F = 11, W = 16. A = 0xc8 (sa 1),
// B = 0xe0 (sb 5, row 110), d = 0x700; e = 4, n = 2, t = 2, S = A << 1.
// Step 1: y = 0xc80, estimate 0x0c (1.5), q = 2: S' = 0xc80 ^ ~0xe00,
// C' = (0xc80 & ~0xe00) << 1 | 1. Step 2: estimate 0xeb + 0x08 = 0xf3
// (-1.625), q = -2: w = -0xc00 + 0xe00 = 0x200, remainder 0x200 >> (3 + 5).
TEST(SrtDivide, RadixEightStepsAtEightBits)
{
    static const struct { u128 sum, carry; int key, digit; uint64_t quot, quot_m; } rows[] = {
        { 0x0190, 0x0000, 0x60c, 2,  0x02, 0x01 },
        { 0xfd7f, 0x0101, 0x6f3, -2, 0x0e, 0x0d },
    };
    const divider &dv = divider_of(8, 8);
    ASSERT_EQ(dv.width, 16);
    std::vector<srt_step> steps;
    div_result r = srt_divide(100, 7, false, dv, collect, &steps);
    EXPECT_EQ(r.quotient, 14u);
    EXPECT_EQ(r.remainder, 2u);
    ASSERT_EQ(steps.size(), 2u);
    for (size_t i = 0; i < steps.size(); i++) {
        EXPECT_TRUE(steps[i].sum == rows[i].sum) << i;
        EXPECT_TRUE(steps[i].carry == rows[i].carry) << i;
        EXPECT_EQ(steps[i].key, rows[i].key) << i;
        EXPECT_EQ(steps[i].digit, rows[i].digit) << i;
        EXPECT_EQ(steps[i].quot, rows[i].quot) << i;
        EXPECT_EQ(steps[i].quot_m, rows[i].quot_m) << i;
        EXPECT_EQ(steps[i].divisor, 0xe0u);
    }
    EXPECT_EQ(residual_value(dv, steps[1].next_sum, steps[1].next_carry), 0x200);
}

// The cases that take no iteration, and the step counts at the ends of the range.
TEST(SrtDivide, DefinedCasesAndStepCounts)
{
    static const struct { size_t design; int xlen; uint64_t a, b; bool is_signed; uint64_t q, r; int steps; } cases[] = {
        { 2, 64, 5,                     0,                     true,  ~0ull,                 5,       0 },
        { 2, 64, 0x8000000000000000,    0,                     true,  ~0ull,                 0x8000000000000000, 0 },
        { 2, 64, 0,                     0,                     false, ~0ull,                 0,       0 },
        { 2, 64, 0,                     7,                     true,  0,                     0,       0 },
        { 2, 64, 3,                     4,                     false, 0,                     3,       0 },
        { 2, 64, (uint64_t)-3,          4,                     true,  0,                     (uint64_t)-3, 0 },
        { 2, 64, 4,                     7,                     false, 0,                     4,       1 }, // same length
        { 2, 64, 0x8000000000000000,    ~0ull,                 true,  0x8000000000000000,    0,       33 },
        { 2, 64, ~0ull,                 1,                     false, ~0ull,                 0,       33 },
        { 2, 64, ~0ull,                 ~0ull,                 false, 1,                     0,       1 },
        { 2, 64, 0x8000000000000000,    0x8000000000000000,    true,  1,                     0,       1 },
        { 2, 64, 7,                     (uint64_t)-2,          true,  (uint64_t)-3,          1,       2 },
        { 2, 64, (uint64_t)-7,          2,                     true,  (uint64_t)-3,          (uint64_t)-1, 2 },
        { 2,  8, 0x80,                  0xff,                  true,  0x80,                  0,       5 },
        { 2,  8, 0x1234,                0,                     false, 0xff,                  0x34,    0 }, // bits above xlen ignored
        { 2, 16, 0xffff,                1,                     false, 0xffff,                0,       9 },
        { 2, 32, 0x80000000,            0xffffffff,            true,  0x80000000,            0,       17 },
        { 0, 64, ~0ull,                 1,                     false, ~0ull,                 0,       64 }, // radix 2: e + 1
        { 0,  8, 0xff,                  1,                     false, 0xff,                  0,       8 },
        { 5, 64, ~0ull,                 1,                     false, ~0ull,                 0,       32 }, // radix 4, rho 1
        { 6, 64, ~0ull,                 1,                     false, ~0ull,                 0,       22 }, // radix 8, t_min 2
        { 8, 64, ~0ull,                 1,                     false, ~0ull,                 0,       22 }, // radix 8, rho 1
        { 8, 64, 4,                     7,                     false, 0,                     4,       1 },
        { 8, 16, 0x8000,                0xffff,                true,  0x8000,                0,       6 },
    };
    for (const auto &c : cases) {
        std::vector<srt_step> steps;
        const divider &dv = divider_of(c.design, c.xlen);
        div_result r = srt_divide(c.a, c.b, c.is_signed, dv, collect, &steps);
        EXPECT_EQ(r.quotient, c.q) << grid[c.design].name << " " << c.a << " / " << c.b;
        EXPECT_EQ(r.remainder, c.r) << grid[c.design].name << " " << c.a << " / " << c.b;
        EXPECT_EQ((int)steps.size(), c.steps) << grid[c.design].name << " " << c.a << " / " << c.b;
        EXPECT_EQ(r.iterations, c.steps);
        EXPECT_EQ(srt_iterations(c.a, c.b, c.is_signed, dv), c.steps);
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
    srt_table broken;
    read_error e;
    ASSERT_TRUE(read_table(read_text(BROKEN_QSEL), srt_model{}, &broken, &e)) << e.what;
    const divider &good = builtin_divider();
    std::vector<int> differ;
    for (int k = 0; k < key_count(broken.m); k++)
        if (broken.digit[k] != good.t.digit[k])
            differ.push_back(k);
    ASSERT_EQ(differ, std::vector<int>{ 0x30c }); // 110_0001100
    EXPECT_EQ(good.t.digit[0x30c], 1);
    EXPECT_EQ(broken.digit[0x30c], 0);
    // srtcheck's verdict on the fixture: the key is reachable and 0 fails there.
    EXPECT_TRUE(key_reachable(srt_model{}, 0x30c));
    EXPECT_FALSE(digit_admissible(srt_model{}, 0x30c, 0, nullptr));
    divider dv;
    ASSERT_EQ(make_divider(broken, 64, &dv), "");
    bound_check c;
    c.dv = &dv;
    c.keys.assign(key_count(dv.t.m), 0);
    div_result r = srt_divide(100, 7, true, dv, check_step, &c);
    EXPECT_EQ(r.quotient, 5u);
    EXPECT_EQ(r.remainder, 1u);
    // The residual leaves the bound at once, which the grid's check would see.
    EXPECT_EQ(c.outside, 3);
}

// A grid design's table with one reachable key turned to a digit that the
// exact check rejects there: the named division goes through that key and
// comes out wrong, the residual outside its bound.
TEST(Tables, BrokenRadixTwoAndEightTables)
{
    static const struct { size_t design; int xlen; const char *key; int digit; uint64_t a, b, q, r; } cases[] = {
        { 0, 64, "0001",         -1, 100, 7, 0xfffffffffffffff4, 0x38 },               // was +1
        { 0,  8, "0001",          0, 100, 7, 0x0d,               0x09 },               // was +1
        { 8, 64, "110_00001100",  0, 100, 7, 0x07,               0x33 },               // was +2
        { 8, 16, "110_00001100", -1, 100, 7, 0xfff0,             0xd4 },               // was +2
    };
    for (const auto &c : cases) {
        divider dv = divider_of(c.design, c.xlen);
        const srt_model &m = dv.t.m;
        const int key = key_named(dv.t, c.key);
        ASSERT_GE(key, 0) << c.key;
        ASSERT_TRUE(key_reachable(m, key)) << c.key;
        ASSERT_FALSE(digit_admissible(m, key, c.digit, nullptr)) << c.key << " " << c.digit;
        ASSERT_EQ(make_divider(broken_table(dv.t, key, c.digit), c.xlen, &dv), "");
        bound_check bc;
        bc.dv = &dv;
        bc.keys.assign(key_count(m), 0);
        div_result r = srt_divide(c.a, c.b, false, dv, check_step, &bc);
        EXPECT_TRUE(bc.keys[key]) << grid[c.design].name << " " << c.key;
        EXPECT_EQ(r.quotient, c.q) << grid[c.design].name << " " << c.key;
        EXPECT_EQ(r.remainder, c.r) << grid[c.design].name << " " << c.key;
        EXPECT_GT(bc.outside, 0) << grid[c.design].name << " " << c.key;
    }
}

TEST(Tables, BuiltinIsPlagensOutput)
{
    srt_table t;
    read_error e;
    ASSERT_TRUE(read_table(read_text(QSEL_CASE), srt_model{}, &t, &e)) << e.what;
    const divider &dv = builtin_divider();
    EXPECT_EQ(t.digit, dv.t.digit);
    EXPECT_EQ(dv.xlen, 64);
    // Spot checks against plagen's bounds: row 000 +2 from 12, row 111 -2 below -24.
    EXPECT_EQ(t.digit[0 << 7 | 12], 2);
    EXPECT_EQ(t.digit[0 << 7 | 11], 1);
    EXPECT_EQ(t.digit[7 << 7 | (128 - 24)], -1);
    EXPECT_EQ(t.digit[7 << 7 | (128 - 25)], -2);
    EXPECT_EQ(reachable_keys(dv.t.m), 546);
}
