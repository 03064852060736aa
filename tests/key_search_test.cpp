// The keys search's later aims: witnesses lifted from the narrower dividers
// of a table (each a pair of the op that the mutant's division gets wrong,
// more of them than the search at the width alone finds), runs by the
// rows' edges, and the climb to the keys at a row's extremes.
#include "grid.h"
#include "key_search.h"
#include "reach.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

static const design &grid_design(const char *id)
{
    for (const design &g : grid)
        if (strcmp(g.id, id) == 0)
            return g;
    ADD_FAILURE() << "no grid design " << id;
    return grid[0];
}

// Per design and width, a pair that the lift adds for a key or a mutant
// that the search alone leaves open, and no more left open than when the
// search's runs of one digit were new: the search with the lift exposes each
// mutant the search alone does, and some more (each by a pair of the op's
// registers whose division the mutant gets wrong), and reaches each key it
// reaches, and some more.
TEST(KeySearch, LiftedWitnessesExposeMore)
{
    // most_open: at most this many mutants left unexposed at keys that the
    // reach proof leaves open, the figure when the search last gained. The
    // aim at runs by the rows' edges reaches the keys that the lift added
    // for the first two; it still adds one of r8a6d4f4w8's at 64 bits.
    static const struct { const char *id; int xlen, most_open; } cases[] = {
        { "r8a4d5f7w11", 16, 4883 },
        { "r2a1d9f1w4", 64, 399 },
        { "r8a6d4f4w8", 64, 128 },
    };
    int keys_more = 0;
    for (const auto &c : cases) {
        srt_table t;
        ASSERT_EQ(design_table(grid_design(c.id), &t), "");
        divider d;
        ASSERT_EQ(make_divider(t, c.xlen, &d), "");
        const op_info &op = *op_at_xlen(*find_op("div"), c.xlen);
        search_options alone;
        alone.lift = false;
        const key_search here = search_keys(op, d, alone), lifted = search_keys(op, d);
        ASSERT_EQ(here.t.mutants.size(), lifted.t.mutants.size());
        int more = 0;
        divider mutated = d;
        for (size_t i = 0; i < lifted.t.mutants.size(); i++) {
            const mutant &was = here.t.mutants[i], &m = lifted.t.mutants[i];
            EXPECT_TRUE(!was.exposed || m.exposed) << c.id << " " << c.xlen << " " << key_name(t.m, m.key);
            if (!m.exposed || was.exposed)
                continue;
            more++;
            EXPECT_EQ(canonical(op, m.by.a), m.by.a);
            EXPECT_EQ(canonical(op, m.by.b), m.by.b);
            mutated.digit[(size_t)m.key] = (signed char)m.digit;
            EXPECT_NE(divide(op, mutated, m.by.a, m.by.b), exact(op, m.by.a, m.by.b))
                << c.id << " " << c.xlen << " key " << key_name(t.m, m.key) << " digit " << m.digit;
            mutated.digit[(size_t)m.key] = d.digit[(size_t)m.key];
        }
        EXPECT_GT(more, 0) << c.id << " at " << c.xlen;
        const key_reach kr = reach_keys(d);
        int open = 0;
        for (const mutant &m : lifted.t.mutants)
            open += !m.exposed && kr.may[(size_t)m.key];
        EXPECT_LE(open, c.most_open) << c.id << " at " << c.xlen;
        for (int key : lifted.t.reachable) {
            EXPECT_TRUE(here.reach[(size_t)key].empty() || !lifted.reach[(size_t)key].empty());
            keys_more += here.reach[(size_t)key].empty() && !lifted.reach[(size_t)key].empty();
        }
    }
    EXPECT_GT(keys_more, 0);
}

// The keys at the extremes of r4a3d2f2w6's rows, which a residual meets
// only after a long stay at the fixed point -d of digit -3 with a divisor
// at the top of its row (a quotient 2^30 + 63, say): reached by the aim at
// runs by the rows' edges, so that nothing at 64 bits is left open.
TEST(KeySearch, RunsByTheRowsEdgesReachTheirExtremes)
{
    srt_table t;
    ASSERT_EQ(design_table(grid_design("r4a3d2f2w6"), &t), "");
    divider d;
    ASSERT_EQ(make_divider(t, 64, &d), "");
    const key_search s = search_keys(*find_op("div"), d);
    const key_reach kr = reach_keys(d);
    for (int key : s.t.reachable)
        EXPECT_TRUE(!kr.may[(size_t)key] || !s.reach[(size_t)key].empty()) << key_name(t.m, key);
    for (const mutant &m : s.t.mutants)
        EXPECT_TRUE(m.exposed) << key_name(t.m, m.key) << " digit " << m.digit;
}

// The climbs, to a missed key from the pairs of its row and to a mutant's
// corner from its key's pairs: at 32 bits, radix 8 with digits -7..7
// leaves no more mutants open than when they were new (260 before the
// first, 149 before the second), and each pair kept for a key is one whose
// division looks the key up.
TEST(KeySearch, ClimbsToTheKeysOfARowsExtremes)
{
    srt_table t;
    ASSERT_EQ(design_table(grid_design("r8a7d3f3w8"), &t), "");
    divider d;
    ASSERT_EQ(make_divider(t, 32, &d), "");
    const op_info &op = *op_at_xlen(*find_op("div"), 32);
    const key_search s = search_keys(op, d);
    const key_reach kr = reach_keys(d);
    int open = 0;
    for (const mutant &m : s.t.mutants)
        open += !m.exposed && kr.may[(size_t)m.key];
    EXPECT_LE(open, 148);
    division_keys k(d);
    for (int key : s.t.reachable)
        for (operands p : s.reach[(size_t)key]) {
            keys_of(op, d, p, &k);
            EXPECT_NE(std::find(k.keys.begin(), k.keys.end(), key), k.keys.end()) << key_name(t.m, key);
        }
}
