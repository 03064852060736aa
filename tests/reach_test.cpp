// The proof of the keys that no division looks up: never a key that a
// division reaches, the counts it proves, and the tables it proves nothing for.
// Long forms (bench/reach.sh): REACH_PAIRS random pairs of each sign at each
// word length above 8 (default 50000), REACH_EVERY16=N every pair at 16 bits
// on N threads instead, REACH_REPORT=1 for one line of counts per design and
// word length on stdout, with the proof's time.
#include "reach.h"
#include "broken.h"
#include "grid.h"
#include "operands.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

static long env_number(const char *name, long fallback)
{
    const char *s = getenv(name);
    return s && *s ? strtol(s, nullptr, 10) : fallback;
}

static void note_key(const srt_step &s, void *ctx)
{
    (*static_cast<std::vector<char> *>(ctx))[(size_t)s.key] = 1;
}

// The keys that divisions at d.xlen look up: every pair at 8 bits, else the
// edge pairs and `pairs` random log-uniform pairs, of each sign.
static std::vector<char> keys_reached(const divider &d, long pairs)
{
    std::vector<char> keys((size_t)key_count(d.t.m), 0);
    for (bool is_signed : { false, true }) {
        if (d.xlen == 8) {
            for (uint64_t a = 0; a < 256; a++)
                for (uint64_t b = 0; b < 256; b++)
                    srt_divide(a, b, is_signed, d, note_key, &keys);
            continue;
        }
        std::vector<uint64_t> ops = edge_operands(d.xlen);
        for (uint64_t a : ops)
            for (uint64_t b : ops)
                srt_divide(a, b, is_signed, d, note_key, &keys);
        uint64_t seed = 20261221 + (uint64_t)d.xlen;
        for (long i = 0; i < pairs; i++) {
            uint64_t a = splitmix_operand(seed, is_signed, d.xlen), b = splitmix_operand(seed, is_signed, d.xlen);
            srt_divide(a, b, is_signed, d, note_key, &keys);
        }
    }
    return keys;
}

// The keys of every division at d.xlen (16 at most), on threads threads:
// every A and B with their top bits set, b = B >> e for the largest e <=
// tz(B) of each alignment; a pair with fewer iterations at the same
// alignment runs a prefix of the same steps, and a signed pair the steps of
// its magnitudes.
static std::vector<char> keys_of_every_pair(const divider &d, int threads)
{
    std::vector<std::vector<char>> part((size_t)threads, std::vector<char>((size_t)key_count(d.t.m), 0));
    const uint64_t top = (uint64_t)1 << (d.xlen - 1);
    std::vector<std::thread> run;
    for (int i = 0; i < threads; i++)
        run.emplace_back([&d, &part, top, threads, i] {
            for (uint64_t B = top + (uint64_t)i; B < 2 * top; B += (uint64_t)threads) {
                int tz = __builtin_ctzll(B);
                for (int e = tz; e >= 0 && e > tz - d.log_radix; e--)
                    for (uint64_t A = top; A < 2 * top; A++)
                        srt_divide(A, B >> e, false, d, note_key, &part[(size_t)i]);
            }
        });
    for (std::thread &t : run)
        t.join();
    for (int i = 1; i < threads; i++)
        for (size_t k = 0; k < part[0].size(); k++)
            part[0][k] |= part[(size_t)i][k];
    return part[0];
}

static divider divider_for(const srt_table &t, int xlen)
{
    divider d;
    std::string why = make_divider(t, xlen, &d);
    EXPECT_EQ(why, "");
    return d;
}

static srt_table table_of(const char *name)
{
    for (const design &g : grid)
        if (!strcmp(g.name, name)) {
            srt_table t;
            std::string why = design_table(g, &t);
            EXPECT_EQ(why, "") << name;
            return t;
        }
    ADD_FAILURE() << name << ": not a design of the grid";
    return builtin_divider().t;
}

// The sanitized build's unoptimised code takes about 20 s for this design's
// analysis at 16 to 64 bits; at 8 bits it runs the same code.
static bool slow_here(const design &g, int xlen)
{
#ifdef __SANITIZE_ADDRESS__
    return xlen > 8 && !strcmp(g.name, "-r 8 -a 4 -d 5 -f 7 -w 11");
#else
    (void)g;
    (void)xlen;
    return false;
#endif
}

class Soundness : public testing::TestWithParam<size_t> {};

// Every key a division looks up is one the proof leaves possible, and every
// key it leaves possible is one that key_reachable admits.
TEST_P(Soundness, NoKeyADivisionReachesIsCalledUnreachable)
{
    const design &g = grid[GetParam()];
    srt_table t;
    ASSERT_EQ(design_table(g, &t), "");
    const long pairs = env_number("REACH_PAIRS", 50000), exhaustive = env_number("REACH_EVERY16", 0);
    for (int xlen : xlens) {
        if (slow_here(g, xlen))
            continue;
        divider d = divider_for(t, xlen);
        auto t0 = std::chrono::steady_clock::now();
        key_reach r = reach_keys(d);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_EQ(r.why, "") << "xlen " << xlen;
        ASSERT_EQ(r.may.size(), (size_t)key_count(t.m));
        std::vector<char> keys = xlen == 16 && exhaustive ? keys_of_every_pair(d, (int)exhaustive)
                                                          : keys_reached(d, pairs);
        int reached = 0, wrong = 0, beyond = 0;
        for (int k = 0; k < key_count(t.m); k++) {
            reached += keys[(size_t)k];
            beyond += r.may[(size_t)k] && !key_reachable(t.m, k);
            if (keys[(size_t)k] && !r.may[(size_t)k] && ++wrong <= 5)
                ADD_FAILURE() << "xlen " << xlen << ": key " << key_name(t.m, k) << " is reached";
        }
        EXPECT_EQ(wrong, 0) << "xlen " << xlen;
        EXPECT_EQ(beyond, 0) << "xlen " << xlen;
        if (env_number("REACH_REPORT", 0)) {
            int admits = reachable_keys(t.m), proven = unreachable_count(d, r);
            printf("reach: %s|%d|%d|%d|%d|%d|%.1f\n", g.name, xlen, admits, proven, reached, admits - proven - reached,
                   ms);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, Soundness, testing::Range((size_t)0, sizeof grid / sizeof grid[0]),
                         [](const testing::TestParamInfo<size_t> &p) { return grid_name(grid[p.param]); });

// Tables that srtgen would not write: each key's digit drawn among those
// admissible there, so the residual keeps its bound and the proof must hold.
TEST(Reach, RandomAdmissibleTablesAtEightAndSixteenBits)
{
    static const char *const designs[] = { "plagen", "-r 8 -a 7 -d 3 -f 3 -w 8", "-r 4 -a 3 -d 2 -f 2 -w 6" };
    uint64_t seed = 7;
    for (const char *name : designs)
        for (int n = 0; n < 4; n++) {
            srt_table t = table_of(name);
            for (int k = 0; k < key_count(t.m); k++) {
                std::vector<int> ok;
                for (int q = -t.m.a; q <= t.m.a; q++)
                    if (key_reachable(t.m, k) && digit_admissible(t.m, k, q, nullptr))
                        ok.push_back(q);
                if (!ok.empty())
                    t.digit[(size_t)k] = ok[(size_t)(splitmix_operand(seed, false, 64) % ok.size())];
            }
            for (int xlen : { 8, 16 }) {
                divider d = divider_for(t, xlen);
                key_reach r = reach_keys(d);
                EXPECT_EQ(r.why, "") << name << " table " << n << " xlen " << xlen;
                std::vector<char> keys = keys_reached(d, 20000);
                int wrong = 0;
                for (int k = 0; k < key_count(t.m); k++)
                    wrong += keys[(size_t)k] && !r.may[(size_t)k];
                EXPECT_EQ(wrong, 0) << name << " table " << n << " xlen " << xlen;
            }
        }
}

// What the proof finds today: plagen's 56 keys at 64 bits that no search
// reaches (46 by the bounds on the residual alone, 10 more through the
// estimate's own recurrence), and a few other designs' counts. Radix 2's
// with nine divisor bits owes all of its keys above 8 bits, and 21 at 8, to
// the low bits of the two words below the estimate's window (32 of them at
// 64 bits to the fifth bit); the second pass over parts of each row's
// divisors adds 4 of r8a7d3f3w8's at 64 bits.
TEST(Reach, ProvenCounts)
{
    static const struct {
        const char *design;
        int xlen, proven;
    } cases[] = {
        { "plagen",                   64,   56 },
        { "plagen",                   32,   56 },
        { "plagen",                    8,   81 },
        { "-r 4 -d 3 -f 4 -w 7",      64,   46 },
        { "-r 4 -n -d 3 -f 3 -w 6",   64,   28 },
        { "-r 4 -n -d 3 -f 3 -w 6",    8,   43 },
        { "-r 8 -a 6 -d 4 -f 4 -w 8", 64,  211 },
        { "-r 8 -a 7 -d 3 -f 3 -w 8", 64,    9 },
        { "-r 2 -a 1 -d 9 -f 1 -w 4",  8, 3728 },
        { "-r 2 -a 1 -d 9 -f 1 -w 4", 64,  640 },
        { "-r 2 -a 1 -d 0 -f 1 -w 4", 64,    0 },
    };
    for (const auto &c : cases) {
        divider d = divider_for(table_of(c.design), c.xlen);
        key_reach r = reach_keys(d);
        EXPECT_EQ(r.why, "") << c.design << " xlen " << c.xlen;
        EXPECT_EQ(unreachable_count(d, r), c.proven) << c.design << " xlen " << c.xlen;
    }
}

// A table whose digit lets the residual leave |w| <= rho d at a key that
// divisions reach: the proof gives up, every key may, and why names the key.
TEST(Reach, TablesThatLetTheResidualGrowGiveUp)
{
    static const struct {
        const char *design, *key;
        int digit;
    } cases[] = {
        // the design's broken tables: 100 / 7 = 5 r 1, 1 / 1 = 0 r 1, 55 / 1 = 54 r 1
        { "plagen",                   "110_0001100", 0 },
        { "-r 2 -a 1 -d 0 -f 1 -w 4", "0001",        0 },
        { "-r 8 -a 7 -d 3 -f 3 -w 8", "000_00011011", 6 },
    };
    for (const auto &c : cases) {
        srt_table t = broken_table(table_of(c.design), c.key, c.digit);
        for (int xlen : xlens) {
            divider d = divider_for(t, xlen);
            key_reach r = reach_keys(d);
            EXPECT_NE(r.why.find(std::string("key ") + c.key), std::string::npos) << c.design << ": " << r.why;
            EXPECT_EQ(unreachable_count(d, r), 0) << c.design << " xlen " << xlen;
            int may = 0;
            for (bool b : r.may)
                may += b;
            EXPECT_EQ(may, key_count(t.m)) << c.design << " xlen " << xlen;
        }
    }
}

// Past its bound of work the proof stops with every key possible.
TEST(Reach, BoundOfWork)
{
    const divider &d = builtin_divider();
    key_reach r = reach_keys(d, 1000);
    EXPECT_EQ(r.why, "the analysis needs more than 1000 visits of one estimate's cell from another");
    EXPECT_TRUE(r.budget);
    EXPECT_EQ(unreachable_count(d, r), 0);
    EXPECT_FALSE(change_harmless(d, 0, 0, 10));
    EXPECT_EQ(reach_keys(d, 1 << 20).why, "");
}

// The row of the key that a division by b (8 bits) looks up: the dbits bits
// after the leading one of |b| normalised, those past its last bit 0.
static int row_of_divisor(const divider &d, uint64_t b, bool is_signed)
{
    uint64_t mb = is_signed && (b & 0x80) ? (0x100 - b) & 0xff : b;
    if (!mb)
        return -1;
    u128 B = (u128)mb << (__builtin_clzll(mb) - 56);
    return (int)((B << d.t.m.dbits) >> 7 & (((u128)1 << d.t.m.dbits) - 1));
}

// At 8 bits every pair can be divided: each entry changed to any other
// digit that change_harmless calls harmless changes no result of any pair,
// signed or unsigned (the divisors of the key's row: no other division
// looks it up); and the proof finds some, or it would prove nothing here.
// The radix-8 design of five divisor bits at every third key.
TEST(Reach, ChangedDigitsProvenHarmlessChangeNoResult)
{
    int proven = 0;
    for (const design &g : grid) {
        srt_table t;
        ASSERT_EQ(design_table(g, &t), "");
        divider d = divider_for(t, 8);
        key_reach r = reach_keys(d);
        ASSERT_EQ(r.why, "") << g.name;
        // Every third key of the largest table, and under the sanitizers
        // (three times slower) every fourth of radix 8's: the same code.
        int stride = g.m.radix == 8 && g.m.dbits == 5 ? 3 : 1;
#ifdef __SANITIZE_ADDRESS__
        if (g.m.radix == 8)
            stride = g.m.dbits == 5 ? 12 : 4;
#endif
        for (int key = 0; key < key_count(t.m); key += stride) {
            if (!r.may[(size_t)key])
                continue;
            for (int q = -t.m.a; q <= t.m.a; q++) {
                if (q == d.digit[(size_t)key] || !change_harmless(d, key, q))
                    continue;
                proven++;
                divider changed = d;
                changed.digit[(size_t)key] = (signed char)q;
                for (bool is_signed : { false, true })
                    for (uint64_t b = 0; b < 256; b++)
                        for (uint64_t a = 0; a < 256 && row_of_divisor(d, b, is_signed) == key_row(t.m, key); a++) {
                            div_result x = srt_divide(a, b, is_signed, d), y = srt_divide(a, b, is_signed, changed);
                            ASSERT_TRUE(x.quotient == y.quotient && x.remainder == y.remainder)
                                << g.name << " key " << key_name(t.m, key) << " digit " << q << ": " << a << " / " << b;
                        }
            }
        }
    }
    EXPECT_GT(proven, 0);
}

// A table that srtgen wrote under GRID_DIR, its model from its model line.
static srt_table wide_table(const char *name)
{
    std::ifstream in(std::string(GRID_DIR) + "/" + name + ".vh", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    srt_model m;
    read_error e;
    srt_table t;
    EXPECT_TRUE(in && find_model_line(text.str(), &m, &e) > 0 && read_table(text.str(), m, &t, &e)) << name << ": "
                                                                                                    << e.what;
    return t;
}

// Estimates of 15 bits, whose iterations touch more cells than the proof
// visits one by one: it settles at every word length, proves keys
// unreachable at 8 and 16 bits (all its keys of the radix-2 design above
// 16 bits are reached, as by the design of no divisor bits in the grid),
// and none that a division reaches: every pair at 8 bits, else edge and
// random pairs.
TEST(Reach, WideEstimatesSettleAtEveryWordLength)
{
    static const struct {
        const char *name;
        int xlen, least;
    } cases[] = {
        { "wide_r2d0f12w15",  8,  4000 }, { "wide_r2d0f12w15", 16, 2000 }, { "wide_r2d0f12w15", 64, 0 },
        { "wide_r4d3f12w15",  8, 70000 }, { "wide_r4d3f12w15", 16, 10000 }, { "wide_r4d3f12w15", 32, 10000 },
        { "wide_r4d3f12w15", 64, 10000 },
    };
    for (const auto &c : cases) {
#ifdef __SANITIZE_ADDRESS__
        // The sanitized run takes the word lengths at each end: the merged
        // states' code is the same at 16 and 32 bits.
        if (c.xlen == 16 || c.xlen == 32)
            continue;
#endif
        srt_table t = wide_table(c.name);
        divider d = divider_for(t, c.xlen);
        key_reach r = reach_keys(d);
        EXPECT_EQ(r.why, "") << c.name << " xlen " << c.xlen;
        EXPECT_GE(unreachable_count(d, r), c.least) << c.name << " xlen " << c.xlen;
        std::vector<char> keys = keys_reached(d, 20000);
        int wrong = 0;
        for (int k = 0; k < key_count(t.m); k++)
            if (keys[(size_t)k] && !r.may[(size_t)k] && ++wrong <= 5)
                ADD_FAILURE() << c.name << " xlen " << c.xlen << ": key " << key_name(t.m, k) << " is reached";
    }
}

// A million log-uniform random pairs, signed and unsigned, of a seed of
// their own, for every grid design at 16 and 64 bits: none looks up a key
// proven unreachable, so none exposes a mutant that the score calls
// harmless there (change_harmless proves none at these lengths for the
// grid; ChangedDigitsProvenHarmlessChangeNoResult holds it to every pair
// at 8). REACH_MILLION=N takes N pairs instead.
TEST(Reach, AMillionRandomPairsExposeNoMutantProvenHarmless)
{
    const long pairs = env_number("REACH_MILLION", 1000000) / 2;
    for (const design &g : grid) {
        srt_table t;
        ASSERT_EQ(design_table(g, &t), "");
        for (int xlen : { 16, 64 }) {
            if (slow_here(g, xlen))
                continue;
            divider d = divider_for(t, xlen);
            key_reach r = reach_keys(d);
            ASSERT_EQ(r.why, "") << g.name;
            uint64_t seed = 20261231 + (uint64_t)xlen;
            std::vector<int> keys;
            auto noted = [](const srt_step &s, void *ctx) { static_cast<std::vector<int> *>(ctx)->push_back(s.key); };
            int wrong = 0;
            for (bool is_signed : { false, true })
                for (long i = 0; i < pairs && wrong < 5; i++) {
                    uint64_t a = splitmix_operand(seed, is_signed, xlen), b = splitmix_operand(seed, is_signed, xlen);
                    keys.clear();
                    srt_divide(a, b, is_signed, d, noted, &keys);
                    for (int key : keys)
                        if (!r.may[(size_t)key] && ++wrong)
                            ADD_FAILURE() << g.name << " xlen " << xlen << ": " << a << " / " << b << " looks up "
                                          << key_name(t.m, key);
                }
            EXPECT_EQ(wrong, 0) << g.name << " xlen " << xlen;
        }
    }
}
