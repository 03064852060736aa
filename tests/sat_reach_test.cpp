// The solver's answers for single keys: at 8 bits, where every pair can be
// divided, a key has a witness exactly when some pair looks it up, for
// the signed domain and for every operand; the CNF's steps are the model's.
#include "grid.h"
#include "key_search.h"
#include "reach.h"
#include "sat_reach.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

static bool have_cadical()
{
    return system("command -v cadical >/dev/null 2>&1") == 0;
}

static void mark(const srt_step &s, void *ctx)
{
    (*static_cast<std::vector<char> *>(ctx))[(size_t)s.key] = 1;
}

static job_groups groups;

// Per grid design at 8 bits, up to 24 keys that the reach proof leaves
// open: each that no pair looks up is one the solver proves none of, each
// that some pair looks up (a sample of every 29th) has a witness (which
// sat_key_query holds to the divider), and the signed domain's answers are
// the signed pairs'.
TEST(SatReach, EveryPairAtEightBits)
{
    if (!have_cadical())
        GTEST_SKIP() << "no cadical on PATH";
    solver_limits lim;
    lim.groups = &groups;
    const op_info &div = *op_at_xlen(*find_op("div"), 8);
    int witnessed = 0, none = 0;
    for (const design &g : grid) {
        srt_table t;
        ASSERT_EQ(design_table(g, &t), "");
        divider d;
        ASSERT_EQ(make_divider(t, 8, &d), "");
        std::vector<char> any((size_t)key_count(t.m), 0), by_signed = any;
        for (uint64_t a = 0; a < 256; a++)
            for (uint64_t b = 0; b < 256; b++) {
                srt_divide(a, b, false, d, mark, &any);
                srt_divide(a, b, true, d, mark, &by_signed);
            }
        key_reach kr = reach_keys(d);
        ASSERT_EQ(kr.why, "");
        int sample = 0, asked = 0;
        for (int key = 0; key < key_count(t.m) && asked < 24; key++) {
            if (!kr.may[(size_t)key])
                continue;
            if (any[(size_t)key] && sample++ % 29)
                continue;
            asked++;
            sat_answer_for_key r = sat_key_query(d, key, nullptr, NO_DIGIT, lim);
            ASSERT_NE(r.is, sat_found::unknown) << g.name << " " << key_name(t.m, key) << ": " << r.why;
            EXPECT_EQ(r.is == sat_found::witness, (bool)any[(size_t)key]) << g.name << " " << key_name(t.m, key);
            sat_answer_for_key s = sat_key_query(d, key, &div, NO_DIGIT, lim);
            ASSERT_NE(s.is, sat_found::unknown) << g.name << " " << key_name(t.m, key) << ": " << s.why;
            EXPECT_EQ(s.is == sat_found::witness, (bool)by_signed[(size_t)key]) << g.name << " signed "
                                                                                 << key_name(t.m, key);
            (r.is == sat_found::witness ? witnessed : none)++;
        }
    }
    EXPECT_GT(witnessed, 20);
    EXPECT_GT(none, 20);
}

// A table with one entry the exact check rejects: the residual leaves its
// bound there and the division goes on to keys past the reach of any
// bounded residual. Each such key at 8 bits has a witness: the query holds
// nothing of the bound true that the table does not keep.
TEST(SatReach, KeysPastTheBoundOfABrokenTable)
{
    if (!have_cadical())
        GTEST_SKIP() << "no cadical on PATH";
    solver_limits lim;
    lim.groups = &groups;
    const design *plagen = nullptr;
    for (const design &g : grid)
        if (std::string(g.id) == "plagen")
            plagen = &g;
    ASSERT_NE(plagen, nullptr);
    srt_table t;
    ASSERT_EQ(design_table(*plagen, &t), "");
    divider d;
    ASSERT_EQ(make_divider(t, 8, &d), "");
    std::vector<char> before((size_t)key_count(t.m), 0);
    for (uint64_t a = 0; a < 256; a++)
        for (uint64_t b = 0; b < 256; b++)
            srt_divide(a, b, false, d, mark, &before);
    int asked = 0;
    // The first reached entry whose every other digit breaks the bound: each
    // of those digits in turn.
    for (int key = 0; key < key_count(t.m) && asked == 0; key++) {
        if (!before[(size_t)key])
            continue;
        for (int k = -t.m.a; k <= t.m.a; k++) {
            if (k == d.digit[(size_t)key] || digit_admissible(t.m, key, k, nullptr))
                continue;
            divider broken = d;
            broken.digit[(size_t)key] = (signed char)k;
            std::vector<char> after((size_t)key_count(t.m), 0);
            for (uint64_t a = 0; a < 256; a++)
                for (uint64_t b = 0; b < 256; b++)
                    srt_divide(a, b, false, broken, mark, &after);
            for (int other = 0; other < key_count(t.m); other++)
                if (after[(size_t)other] && !key_reachable(t.m, other)) {
                    sat_answer_for_key r = sat_key_query(broken, other, nullptr, NO_DIGIT, lim);
                    EXPECT_EQ(r.is, sat_found::witness) << plagen->id << " " << key_name(t.m, key) << " as "
                                                        << k << ": " << key_name(t.m, other) << " " << r.why;
                    asked++;
                }
        }
    }
    EXPECT_GT(asked, 0);
}

// The question of a changed table, at 8 bits where every pair can be
// divided: for mutants of each grid design (six, every 7th in key order, and
// three of r4a3d2f2w6 that only a residual reaching d itself exposes, in
// bounds but past what the last correction mends), the solver proves
// harmless only a change that no pair exposes, and each witness it gives
// is a signed pair that the change gets wrong; some of each answer.
TEST(SatReach, ChangedTablesAtEightBits)
{
    if (!have_cadical())
        GTEST_SKIP() << "no cadical on PATH";
    solver_limits lim;
    lim.groups = &groups;
    lim.jobs = 4;
    const op_info &div = *op_at_xlen(*find_op("div"), 8);
    int proven = 0, witnessed = 0;
    for (const design &g : grid) {
        srt_table t;
        ASSERT_EQ(design_table(g, &t), "");
        divider d;
        ASSERT_EQ(make_divider(t, 8, &d), "");
        const table_mutants tm = mutants_of(d);
        std::vector<mutant> asked;
        for (size_t i = 0; i < tm.mutants.size() && asked.size() < 6; i += 7)
            asked.push_back(tm.mutants[i]);
        static const struct { const char *key; int digit; } at_d[] = {
            { "01_000100", 1 },
            { "10_001000", 2 },
            { "11_000110", 1 },
        };
        if (std::string(g.id) == "r4a3d2f2w6")
            for (const auto &c : at_d)
                for (const mutant &m : tm.mutants)
                    if (key_name(t.m, m.key) == c.key && m.digit == c.digit)
                        asked.push_back(m);
        std::vector<key_question> qs;
        std::vector<bool> exposed;
        for (const mutant &m : asked) {
            divider changed = d;
            changed.digit[(size_t)m.key] = (signed char)m.digit;
            bool any = false;
            for (uint64_t a = 0; a < 256 && !any; a++)
                for (uint64_t b = 0; b < 256 && !any; b++)
                    any = divide(div, changed, a, b) != exact(div, a, b);
            qs.push_back({ m.key, &div, m.digit, true });
            exposed.push_back(any);
        }
        const std::vector<sat_answer_for_key> ans = sat_key_queries(d, qs, lim);
        for (size_t i = 0; i < qs.size(); i++) {
            const std::string what = std::string(g.id) + " " + key_name(t.m, qs[i].key) + " digit " +
                                     std::to_string(qs[i].digit);
            if (ans[i].is == sat_found::none) {
                EXPECT_FALSE(exposed[i]) << what;
                proven++;
            } else if (ans[i].is == sat_found::witness) {
                divider changed = d;
                changed.digit[(size_t)qs[i].key] = (signed char)qs[i].digit;
                EXPECT_NE(divide(div, changed, ans[i].by.a, ans[i].by.b), exact(div, ans[i].by.a, ans[i].by.b)) << what;
                EXPECT_TRUE(exposed[i]) << what;
                witnessed++;
            }
        }
    }
    EXPECT_GT(proven, 5);
    EXPECT_GT(witnessed, 20);
}

// The estimate bits of every step of the CNF, its operands fixed, are the
// model's, for random operands of each alignment at 8 to 64 bits.
TEST(SatReach, StepsAreTheModels)
{
    if (!have_cadical())
        GTEST_SKIP() << "no cadical on PATH";
    // The model's keys, and a solve of the fixed CNF for its outputs.
    std::mt19937_64 g(20261231);
    int steps_checked = 0;
    for (const design &gd : grid) {
        srt_table t;
        ASSERT_EQ(design_table(gd, &t), "");
        for (int xlen : { 8, 16, 64 }) {
            divider d;
            ASSERT_EQ(make_divider(t, xlen, &d), "");
            const uint64_t top = (uint64_t)1 << (xlen - 1), mask = xlen == 64 ? ~(uint64_t)0 : 2 * top - 1;
            for (int n = 0; n < 2; n++) {
                int sa = (int)(g() % 3), sb = std::min(xlen - 1, sa + (int)(g() % (uint64_t)(xlen - sa)));
                uint64_t a = ((g() & mask) | top) >> sa, b = ((g() & mask) | top) >> sb;
                std::vector<int> keys;
                srt_divide(a, b, false, d,
                           [](const srt_step &s, void *ctx) { static_cast<std::vector<int> *>(ctx)->push_back(s.key); },
                           &keys);
                if (keys.empty())
                    continue;
                int tt = d.log_radix * (int)keys.size() - (sb - sa);
                steps_cnf c = steps_query(d, a << sa, b << sb, tt, (int)keys.size());
                const std::string dir = testing::TempDir();
                const std::string cnf = dir + "/steps.cnf", sol = dir + "/steps.sol";
                FILE *f = fopen(cnf.c_str(), "w");
                ASSERT_NE(f, nullptr);
                fputs(c.dimacs.c_str(), f);
                fclose(f);
                ASSERT_EQ(system(("cadical -q -w " + sol + " " + cnf + " >/dev/null; test -s " + sol).c_str()), 0);
                std::vector<bool> model;
                FILE *in = fopen(sol.c_str(), "r");
                ASSERT_NE(in, nullptr);
                // "s SATISFIABLE", then "v" lines of literals: the words that are numbers.
                char word[64];
                while (fscanf(in, "%63s", word) == 1)
                    if (long v = atol(word); v > 0) {
                        if ((size_t)v >= model.size())
                            model.resize((size_t)v + 1);
                        model[(size_t)v] = true;
                    }
                fclose(in);
                for (size_t j = 0; j < keys.size(); j++) {
                    int e = 0;
                    for (size_t i = 0; i < c.est_vars[j].size(); i++)
                        if ((size_t)c.est_vars[j][i] < model.size() && model[(size_t)c.est_vars[j][i]])
                            e |= 1 << i;
                    EXPECT_EQ(e, keys[j] & ((1 << t.m.wbits) - 1))
                        << gd.name << " xlen " << xlen << " " << a << " / " << b << " step " << j + 1;
                    steps_checked++;
                }
            }
        }
    }
    EXPECT_GT(steps_checked, 100);
}
