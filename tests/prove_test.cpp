// srtprove: the model's one step, Yosys's counterexample read and explained, and the program end to end with fake Yosyses.
#include "case_form.h"
#include "engine.h"
#include "grid.h"
#include "prove.h"
#include "run.h"
#include "scratch.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

static const std::string srtprove = SRTPROVE_PATH;

static divider divider_of(const std::string &path, const srt_model &m, int xlen)
{
    srt_table t;
    read_error e;
    EXPECT_TRUE(read_table(file_text(path), m, &t, &e)) << path << ": " << e.what;
    divider d;
    EXPECT_EQ(make_divider(t, xlen, &d), "");
    return d;
}

// Every step of many divisions, on every design of the grid at every word
// length, is the step that srt_step_from takes from the same words.
TEST(ProveStepFrom, EveryStepOfTheGrid)
{
    for (const design &g : grid) {
        srt_table t;
        ASSERT_EQ(design_table(g, &t), "") << g.name;
        for (int xlen : xlens) {
            divider d;
            ASSERT_EQ(make_divider(t, xlen, &d), "");
            struct watch {
                const divider *d;
                uint64_t q, qm;
                int steps, wrong;
            } w{ &d, 0, 0, 0, 0 };
            auto check = [](const srt_step &s, void *ctx) {
                watch &w = *static_cast<watch *>(ctx);
                if (s.iter == 1) {
                    w.q = 0;
                    w.qm = w.d->xlen == 64 ? ~(uint64_t)0 : ((uint64_t)1 << w.d->xlen) - 1;
                }
                srt_step o = srt_step_from(*w.d, s.sum, s.carry, s.divisor, w.q, w.qm);
                w.wrong += o.sum != s.sum || o.carry != s.carry || o.key != s.key || o.digit != s.digit ||
                           o.quot != s.quot || o.quot_m != s.quot_m || o.next_sum != s.next_sum ||
                           o.next_carry != s.next_carry || o.divisor != s.divisor || o.iter != 0;
                w.steps++;
                w.q = s.quot;
                w.qm = s.quot_m;
            };
            uint64_t seed = 7;
            for (int i = 0; i < 2000; i++) {
                bool is_signed = i % 2;
                uint64_t a = splitmix_operand(seed, is_signed, xlen), b = splitmix_operand(seed, is_signed, xlen);
                srt_divide(a, b, is_signed, d, check, &w);
            }
            EXPECT_EQ(w.wrong, 0) << g.name << " at " << xlen;
            EXPECT_GT(w.steps, 1000) << g.name << " at " << xlen;
        }
    }
}

// The words of the model's step at key 110_0001100 of 100 / 7 on the
// broken table (plagen's with that key's digit turned from +1 to 0):
// what Yosys shows for the design on that table.
static iteration_words broken_step(const divider &d)
{
    struct seen {
        iteration_words w;
        uint64_t q, qm;
        bool found;
    } at{ {}, 0, ~(uint64_t)0, false };
    srt_divide(100, 7, false, d,
               [](const srt_step &s, void *ctx) {
                   seen &a = *static_cast<seen *>(ctx);
                   if (!a.found && s.key == 0x30c) {
                       a.w = { s.sum, s.carry, s.next_sum, s.next_carry, a.q, a.qm, s.quot, s.quot_m, s.key, s.digit };
                       a.found = true;
                   }
                   a.q = s.quot;
                   a.qm = s.quot_m;
               },
               &at);
    EXPECT_TRUE(at.found);
    return at.w;
}

static counterexample one_step(const iteration_words &w)
{
    counterexample c{};
    c.part = proof_part::step;
    c.divisor = (uint64_t)7 << 61;
    c.steps = { w };
    return c;
}

// A counterexample explained: which property it breaks, in srtcheck's
// units, and whether the model's own iteration breaks it too.
TEST(ProveExplain, EachProperty)
{
    const divider broken = divider_of(BROKEN_QSEL, srt_model{}, 64);
    const divider &good = builtin_divider();
    const iteration_words w = broken_step(broken);
    ASSERT_EQ(w.digit, 0);
    // A step of 100 / 7 with a nonzero digit: the first one.
    iteration_words first{};
    srt_divide(100, 7, false, good,
               [](const srt_step &s, void *ctx) {
                   iteration_words &f = *static_cast<iteration_words *>(ctx);
                   if (s.iter == 1)
                       f = { s.sum, s.carry, s.next_sum, s.next_carry, 0, ~(uint64_t)0, s.quot, s.quot_m, s.key,
                             s.digit };
               },
               &first);
    ASSERT_NE(first.digit, 0);

    counterexample table_fault = one_step(w);
    counterexample design_fault = one_step(w); // read against plagen's own table
    counterexample dropped_carry = one_step(first);
    dropped_carry.steps[0].next_carry ^= 1;
    counterexample wrong_qm = one_step(first);
    wrong_qm.steps[0].next_quot_m ^= 2;
    counterexample wrong_q = one_step(first);
    wrong_q.steps[0].next_quot ^= 4;
    wrong_q.steps[0].next_quot_m ^= 4;
    counterexample multiples{};
    multiples.part = proof_part::design;
    multiples.divisor = (uint64_t)7 << 61;
    multiples.multiples = { (u128)7 << 64, (u128)7 << 65 }; // d = 7/8, 2 d = 7/4
    counterexample high_base = multiples;
    multiples.multiples[1] = (u128)7 << 66;                   // 7/2 in the slot of 2 d
    high_base.base = true;
    high_base.a = 100;
    high_base.b = 7;
    high_base.first = (u128)1 << 66;          // w = 1/2, and 2/3 d = 7/12 for d = 7/8: within
    high_base.first_divisor = (uint64_t)7 << 61;
    counterexample within_base = high_base;
    high_base.first = (u128)5 << 64;          // w = 5/8 > 7/12
    counterexample bare_divisor = within_base;
    bare_divisor.first_divisor = (uint64_t)7 << 60;
    counterexample fine = one_step(first);
    counterexample at_bound = within_base;   // w = rho d = 1/2 exactly, at d = 3/4
    at_bound.first = (u128)1 << 66;
    at_bound.first_divisor = (uint64_t)3 << 62;

    static const struct {
        const char *name;
        bool on_broken;
        const counterexample *c;
        std::vector<std::string> lines;
    } cases[] = {
        { "table fault", true, &table_fault,
          { "110_0001100: digit 0 at d = 7/8, y = 25/32: the next residual 25/32 is above rho d = 7/12 by 19/96",
            "the model's iteration from the same words leaves the bound too: the table is at fault, and srtcheck "
            "rejects digit 0 at 110_0001100" } },
        { "design fault", false, &design_fault,
          { "110_0001100: digit 0 at d = 7/8, y = 25/32: the next residual 25/32 is above rho d = 7/12 by 19/96",
            "the model's iteration from the same words stays within it (key 110_0001100, digit +1, next residual "
            "-3/32): the design differs from the model" } },
        { "dropped carry", false, &dropped_carry,
          { "110_0001100: digit +1: at d = 7/8, y = 25/32: the next residual is "
            "-13835058055282163713/147573952589676412928, not y - q d = -3/32",
            "the model's iteration from the same words gives key 110_0001100, digit +1, next residual -3/32: the "
            "design differs from the model" } },
        { "wrong QM", false, &wrong_qm,
          { "110_0001100: digit +1: from Q = 0x0000000000000000 and QM = Q - 1 the step gives Q = "
            "0x0000000000000001, QM = 0x0000000000000002, not QM = Q - 1",
            "the model's iteration gives Q = 0x0000000000000001, QM = 0x0000000000000000: the design differs from "
            "the model" } },
        { "wrong Q", false, &wrong_q,
          { "110_0001100: digit +1: from Q = 0x0000000000000000 and QM = Q - 1 the step gives Q = "
            "0x0000000000000005, QM = 0x0000000000000004, not Q = r Q + q = 0x0000000000000001",
            "the model's iteration gives Q = 0x0000000000000001, QM = 0x0000000000000000: the design differs from "
            "the model" } },
        { "multiples", false, &multiples,
          { "multiples: at d = 7/8 the slot of 2 d holds 0x1c0000000000000000, not 0x0e0000000000000000",
            "the model forms 2 d = 7/4: the design differs from the model" } },
        { "first residual", false, &high_base,
          { "first residual: a = 0x0000000000000064, b = 0x0000000000000007 unsigned: w = 5/8 at d = 7/8 is above "
            "rho d = 7/12 by 1/24",
            "the model's first residual is 25/128 at d = 7/8: the design differs from the model" } },
        { "bare divisor", false, &bare_divisor,
          { "first residual: a = 0x0000000000000064, b = 0x0000000000000007 unsigned: the divisor "
            "0x7000000000000000 is not normalised",
            "the model's first residual is 25/128 at d = 7/8: the design differs from the model" } },
        { "nothing broken", false, &fine, {} },
        { "first residual within", false, &within_base, {} },
        { "first residual at the bound", false, &at_bound, {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(explain(c.on_broken ? broken : good, *c.c), c.lines) << c.name;
}

// The non-redundant residual's carry word must stay zero.
TEST(ProveExplain, CarryOfANonRedundantResidual)
{
    const design &g = grid[1]; // -r 2 -n -d 0 -f 0 -w 2
    srt_table t;
    ASSERT_EQ(design_table(g, &t), "");
    divider d;
    ASSERT_EQ(make_divider(t, 8, &d), "");
    srt_step s = srt_step_from(d, 0, 0, 0x80, 0, 0xff);
    counterexample c{};
    c.divisor = 0x80;
    c.steps = { { s.sum, s.carry, s.next_sum, (u128)1 << 3, 0, 0xff, s.quot, s.quot_m, s.key, s.digit } };
    c.steps[0].next_sum = (s.next_sum - ((u128)1 << 3)) & d.mask; // the sum still right
    EXPECT_EQ(explain(d, c), (std::vector<std::string>{
        "00: digit +1: the carry word is 0x008 after the step, not zero",
        "the model's iteration keeps it zero: the design differs from the model" }));
}

// A clock of the registers' part explained: the state step or the register
// that breaks the invariant, named in the designer's cycles; a clock that
// breaks nothing, nothing.
TEST(ProveExplain, RegistersOverAClock)
{
    // digits -3..3 (a 3 B register), carry-save; and non-redundant
    const divider odd = divider_of(std::string(GRID_DIR) + "/r4a3d2f2w6.vh", model(4, 3, 2, 2, 6, true), 8);
    const divider plain = divider_of(std::string(GRID_DIR) + "/r4nd3f3w6.vh", model(4, 2, 3, 3, 6, false), 8);
    counterexample prep{};
    prep.part = proof_part::registers;
    prep.b = 0xed;
    prep.first_divisor = 0xed;
    prep.before = { false, 1, 0x11, { 0x33 }, 0 };
    prep.after = { false, 2, 0xed, { 0x2c7 }, 0 };
    counterexample odd_from_b = prep, shifted = prep, kept_carry = prep, fine = prep;
    odd_from_b.after.odd = { 0x033 };
    shifted.after.divisor = 0x76; // B_p >> 1
    shifted.after.odd = { 0x162 };
    kept_carry.after.carry = 0x2000;
    counterexample iter = prep;
    iter.before = iter.after;
    counterexample b_written = iter, odd_written = iter, reset = iter, from_idle = iter, idle = iter;
    b_written.after.divisor = 0x76;
    b_written.after.state = 3;
    odd_written.after.odd = { 0x2c8 };
    counterexample b_renormalised = iter;   // B still normalised, the 3 B register no longer its multiple
    b_renormalised.after.divisor = 0xee;
    reset.before.reset = true;
    reset.after.state = 1;
    from_idle.before.state = 0;
    counterexample reset_fine = reset, idle_fine = from_idle;
    reset_fine.after.state = 0;
    idle_fine.after.state = 1;
    static const struct {
        const char *name;
        bool non_redundant;
        const counterexample *c;
        std::vector<std::string> lines;
    } cases[] = {
        { "odd multiple of the old B", false, &odd_from_b,
          { "after PREP, in ITER: the 3 B register holds 0x033, not 3 B = 0x2c7 for B = 0xed (b = 0xed unsigned, "
            "B_p = 0xed)" } },
        { "B shifted", false, &shifted,
          { "after PREP, in ITER: B = 0x76 is not normalised (b = 0xed unsigned, B_p = 0xed)" } },
        { "B written in ITER", false, &b_written,
          { "after ITER, in FINISH: B = 0x76 is not normalised: it was 0xed in ITER, which writes no B" } },
        { "odd multiple written in ITER", false, &odd_written,
          { "after ITER, in ITER: the 3 B register holds 0x2c8, not 3 B = 0x2c7 for B = 0xed: it held 0x2c7 in "
            "ITER, which writes no odd multiple" } },
        { "B written in ITER, still normalised", false, &b_renormalised,
          { "after ITER, in ITER: the 3 B register holds 0x2c7, not 3 B = 0x2ca for B = 0xee: B was 0xed in ITER, "
            "which writes no B" } },
        { "carry kept", true, &kept_carry,
          { "after PREP, in ITER: the carry word C is 0x2000, not zero without carry-save" } },
        { "carry of carry-save", false, &kept_carry, {} },
        { "reset", false, &reset, { "reset: the state is PREP after a reset, not IDLE" } },
        { "IDLE to ITER", false, &from_idle, { "IDLE: the state goes from IDLE to ITER, not to PREP" } },
        { "prepared", false, &fine, {} },
        { "reset to IDLE", false, &reset_fine, {} },
        { "IDLE to PREP", false, &idle_fine, {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(explain(c.non_redundant ? plain : odd, *c.c), c.lines) << c.name;
}

// A VCD file as Yosys writes a counterexample: each wire's bits, most
// significant first, under an identifier of its own.
static std::string vcd_of(const std::vector<std::pair<std::string, std::string>> &wires)
{
    std::string s = "$date\n    today\n$end\n$scope module \\srtdiv $end\n";
    for (size_t i = 0; i < wires.size(); i++)
        s += "$var wire " + std::to_string(wires[i].second.size()) + " v" + std::to_string(i) + " \\" +
             wires[i].first + " $end\n";
    s += "$upscope $end\n$enddefinitions $end\n$dumpvars\n#-1\n";
    for (size_t i = 0; i < wires.size(); i++) {
        const std::string &b = wires[i].second;
        s += (b.size() == 1 ? b : "b" + b + " ") + "v" + std::to_string(i) + "\n";
    }
    return s + "#0\n";
}

// A VCD file as Yosys writes a clock of the registers' part: every wire at
// "#0", then the shown ones again, and each at "#2".
static std::string clock_vcd(const std::vector<std::pair<std::string, std::string>> &before,
                             const std::vector<std::pair<std::string, std::string>> &after)
{
    std::string one = vcd_of(before);
    one.erase(one.size() - 3); // "#0\n" at its end
    one.replace(one.find("#-1\n"), 4, "#0\n");
    std::string s = one + "$end\n";
    for (int step = 0; step < 2; step++) {
        const auto &w = step ? after : before;
        for (size_t i = 0; i < w.size(); i++)
            s += (w[i].second.size() == 1 ? w[i].second : "b" + w[i].second + " ") + "v" + std::to_string(i) + "\n";
        s += step ? "#3\n" : "#2\n";
    }
    return s;
}

static std::string bits(u128 x, int n)
{
    std::string s;
    for (int i = n - 1; i >= 0; i--)
        s += (char)('0' + (int)(x >> i & 1));
    return s;
}

// The wires of counterexample c of its part for d, as Yosys names them.
static std::vector<std::pair<std::string, std::string>> wires_of(const divider &d, const counterexample &c)
{
    const int W = d.width, X = d.xlen, kw = d.t.m.dbits + d.t.m.wbits;
    if (c.part == proof_part::step) {
        const iteration_words &s = c.steps[0];
        return { { "B", bits(c.divisor, X) },       { "S", bits(s.sum, W) },          { "C", bits(s.carry, W) },
                 { "Q", bits(s.quot, X) },          { "QM", bits(s.quot_m, X) },      { "S_n", bits(s.next_sum, W) },
                 { "C_n", bits(s.next_carry, W) },  { "Q_n", bits(s.next_quot, X) },  { "QM_n", bits(s.next_quot_m, X) },
                 { "key", bits((u128)s.key, kw) },  { "digit", bits((u128)(s.digit & 15), 4) } };
    }
    if (c.part == proof_part::registers) {
        // the step after the clock: wires_of(d, c) with c.before = c.after
        std::string odd;
        for (int i = 0; i < 3; i++)
            odd = bits(i < (int)c.before.odd.size() ? c.before.odd[i] : 0, X + 3) + odd;
        std::vector<std::pair<std::string, std::string>> w = {
            { "rst", c.before.reset ? "1" : "0" }, { "state", bits((u128)c.before.state, 2) },
            { "B", bits(c.before.divisor, X) },    { "C", bits(c.before.carry, W) },
            { "b_r", bits(c.b, X) },                { "sign_r", c.is_signed ? "1" : "0" },
            { "B_p", bits(c.first_divisor, X) } };
        if (d.t.m.a >= 3)
            w.push_back({ "odd", odd });
        return w;
    }
    std::string mult;
    for (u128 m : c.multiples)
        mult = bits(m, W) + mult;
    return { { "B", bits(c.divisor, X) },   { "mult", mult },        { "formal_base", c.base ? "1" : "0" },
             { "a_r", bits(c.a, X) },       { "b_r", bits(c.b, X) }, { "sign_r", c.is_signed ? "1" : "0" },
             { "S_p", bits(c.first, W) },   { "B_p", bits(c.first_divisor, X) } };
}

static const char proven_log[] = "Solving problem with 49095 variables and 145075 clauses..\n"
                                 "SAT proof finished - no model found: SUCCESS!\n";
static const char failed_log[] = "Solving problem with 49095 variables and 145075 clauses..\n"
                                 "SAT proof finished - model found: FAIL!\n";

// Yosys's log and counterexample read back, every field in its place, for
// each part; what is not a verdict is none.
TEST(ProveReadVerdict, LogAndCounterexample)
{
    const divider broken = divider_of(BROKEN_QSEL, srt_model{}, 64);
    counterexample c = one_step(broken_step(broken));
    iteration_words &s = c.steps[0];
    s.sum ^= (u128)1 << 69;
    s.carry = ((u128)1 << 70) - 1;
    s.next_quot = 0x8000000000000001;
    s.digit = -2;
    s.key = 1023;
    proof_verdict v = read_verdict(broken, proof_part::step, failed_log, vcd_of(wires_of(broken, c)));
    ASSERT_EQ(v.end, proof_end::disproven) << v.why;
    const counterexample &r = v.cx;
    EXPECT_EQ(r.part, proof_part::step);
    EXPECT_EQ(r.divisor, c.divisor);
    ASSERT_EQ(r.steps.size(), 1u);
    const iteration_words &a = r.steps[0];
    EXPECT_TRUE(a.sum == s.sum && a.carry == s.carry && a.next_sum == s.next_sum && a.next_carry == s.next_carry);
    EXPECT_EQ(a.quot, s.quot);
    EXPECT_EQ(a.quot_m, s.quot_m);
    EXPECT_EQ(a.next_quot, s.next_quot);
    EXPECT_EQ(a.next_quot_m, s.next_quot_m);
    EXPECT_EQ(a.key, s.key);
    EXPECT_EQ(a.digit, s.digit);
    EXPECT_TRUE(r.multiples.empty() && !r.base);

    counterexample p{};
    p.part = proof_part::design;
    p.divisor = 0x8000000000000001;
    p.multiples = { (u128)3 << 68, (u128)1 << 69 };
    p.base = true;
    p.a = 0xfedcba9876543210;
    p.b = 1;
    p.is_signed = true;
    p.first = (u128)3 << 68;
    p.first_divisor = 0x8000000000000001;
    std::vector<std::pair<std::string, std::string>> w = wires_of(broken, p);
    v = read_verdict(broken, proof_part::design, failed_log, vcd_of(w));
    ASSERT_EQ(v.end, proof_end::disproven) << v.why;
    EXPECT_EQ(v.cx.part, proof_part::design);
    EXPECT_EQ(v.cx.divisor, p.divisor);
    ASSERT_EQ(v.cx.multiples.size(), 2u);
    EXPECT_TRUE(v.cx.multiples[0] == p.multiples[0] && v.cx.multiples[1] == p.multiples[1]);
    EXPECT_TRUE(v.cx.base && v.cx.is_signed && v.cx.steps.empty());
    EXPECT_EQ(v.cx.a, p.a);
    EXPECT_EQ(v.cx.b, p.b);
    EXPECT_TRUE(v.cx.first == p.first);
    EXPECT_EQ(v.cx.first_divisor, p.first_divisor);

    // A value may drop its leading zeros, as VCD allows.
    std::string short_b = vcd_of(w);
    const std::string long_b = "b" + bits(1, 64) + " v4\n";
    short_b.replace(short_b.find(long_b), long_b.size(), "b1 v4\n");
    v = read_verdict(broken, proof_part::design, failed_log, short_b);
    ASSERT_EQ(v.end, proof_end::disproven) << v.why;
    EXPECT_EQ(v.cx.b, 1u);

    // A success is taken only with a witness of the assumptions and of each premise.
    const std::string found = "SAT solving finished - model found:\n", none_found = "SAT solving finished - no model found.\n";
    const std::string all = "srtprove witness: assumptions\n", within = "srtprove witness: formal_within=1\n",
                      chained = "srtprove witness: formal_chained=1\n";
    static const struct {
        const char *name;
        std::string log;
        proof_end end;
        const char *why;
    } successes[] = {
        { "witnessed", proven_log + all + found + within + found + chained + found, proof_end::proven, "" },
        { "no witness", proven_log, proof_end::no_verdict, "Yosys's log holds no witness of assumptions" },
        { "a witness left out", proven_log + all + found + chained + found, proof_end::no_verdict,
          "Yosys's log holds no witness of formal_within=1" },
        { "a witness without an answer", proven_log + all + found + within + chained + found, proof_end::no_verdict,
          "no answer in Yosys's log from the witness of formal_within=1" },
        { "contradicting assumptions", proven_log + all + none_found + within + none_found + chained + none_found,
          proof_end::vacuous, "the assumptions contradict each other" },
        { "a premise never met", proven_log + all + found + within + found + chained + none_found, proof_end::vacuous,
          "the premise QM = Q - 1 before the step cannot be met" },
        // a witness's success before the proof's own verdict is no success of the proof
        { "the success is a witness's", "Solving problem\n" + all + "SAT proof finished - no model found: SUCCESS!\n",
          proof_end::no_verdict, "no verdict in Yosys's log" },
    };
    for (const auto &c : successes) {
        v = read_verdict(broken, proof_part::step, c.log, "");
        EXPECT_EQ(v.end, c.end) << c.name;
        EXPECT_EQ(v.why, c.why) << c.name;
    }
    std::vector<std::pair<std::string, std::string>> no_mult = w, wide_b = w;
    no_mult.erase(no_mult.begin() + 1);
    wide_b[0].second += "0";
    static const struct {
        const char *name;
        proof_part part;
        std::string log, vcd;
        const char *why;
    } none[] = {
        { "no verdict", proof_part::design, "Solving problem with 10 variables\n", vcd_of(w),
          "no verdict in Yosys's log" },
        { "no values", proof_part::design, failed_log, "", "no verdict in Yosys's log" },
        { "no multiples", proof_part::design, failed_log, vcd_of(no_mult),
          "Yosys's counterexample holds no 140-bit value of mult" },
        { "wide B", proof_part::design, failed_log, vcd_of(wide_b),
          "Yosys's counterexample holds no 64-bit value of B" },
        { "the other part's", proof_part::step, failed_log, vcd_of(w),
          "Yosys's counterexample holds no 70-bit value of S" },
    };
    for (const auto &n : none) {
        v = read_verdict(broken, n.part, n.log, n.vcd);
        EXPECT_EQ(v.end, proof_end::no_verdict) << n.name;
        EXPECT_EQ(v.why, n.why) << n.name;
    }
}

// A whole run's log read back: the operands at the start, whether the
// design took it, when done rose and with what, and what srtprove says of it.
static std::string shown_at(int step, const char *name, uint64_t x)
{
    char line[96];
    snprintf(line, sizeof line, "%6d \\%-19s %11llu %9llx %15s\n", step, name, (unsigned long long)x,
             (unsigned long long)x, "0");
    return line;
}

TEST(ProveReadRunVerdict, LogAndExplanation)
{
    const divider d = divider_of(PLAGEN_TABLE, srt_model{}, 8);
    const std::string fail = "SAT proof finished - model found: FAIL!\n";
    const std::string start = shown_at(2, "a", 0x64) + shown_at(2, "b", 0x07) + shown_at(2, "sign", 1);
    static const struct {
        const char *name;
        std::string steps;
        std::vector<std::string> said;
    } cases[] = {
        { "wrong results", shown_at(2, "done", 0) + shown_at(3, "busy", 1) + shown_at(6, "done", 1) +
                               shown_at(6, "quotient", 0x0f) + shown_at(6, "remainder", 0),
          { "signed 0x64 / 0x07: the design gives quotient 0x0f remainder 0x00 after 3 cycles; RISC-V's is quotient "
            "0x0e remainder 0x02",
            "the model gives quotient 0x0e remainder 0x02: the design differs from the model" } },
        { "a start lost as done rises", shown_at(2, "done", 1) + shown_at(3, "busy", 0) + shown_at(6, "done", 1),
          { "signed 0x64 / 0x07: the design, not busy, does not take the start in the cycle done rises; RISC-V's is "
            "quotient 0x0e remainder 0x02" } },
        { "no done", shown_at(2, "done", 0) + shown_at(3, "busy", 1),
          { "signed 0x64 / 0x07: the design gives no done within the run; RISC-V's is quotient 0x0e remainder 0x02" } },
    };
    const bool constant_time = false;
    for (const auto &c : cases) {
        run_verdict v = read_run_verdict("Solving problem\n" + fail + start + c.steps);
        ASSERT_EQ(v.end, proof_end::disproven) << c.name << ": " << v.why;
        EXPECT_EQ(explain_run(d, 1, constant_time, v.cx), c.said) << c.name;
    }
    // values after the witnesses' mark are theirs, not the counterexample's
    run_verdict v = read_run_verdict(fail + "srtprove witness: assumptions\n" + start);
    EXPECT_EQ(v.end, proof_end::no_verdict);
    EXPECT_EQ(v.why, "Yosys's counterexample lacks the operands");
    v = read_run_verdict("Solving problem\n" + start);
    EXPECT_EQ(v.end, proof_end::no_verdict);
    EXPECT_EQ(v.why, "Yosys's log holds no verdict of the proof");
}

// An AIGER file of a part as CNF: each gate's three clauses, every
// constraint, some bad property; what could exclude an input (a variable
// defined twice, a gate read before it is defined), or is not a
// combinational part's file, is refused.
TEST(ProveEngine, AigerAsCnf)
{
    static const struct {
        const char *name, *aag, *cnf, *why;
    } cases[] = {
        { "a gate, a constraint and two bads", "aag 3 2 0 1 1 2 1\n2\n4\n6\n6\n3\n5\n6 2 5\nc\nsymbols\n",
          "p cnf 4 6\n-4 0\n-3 1 0\n-3 -2 0\n3 -1 2 0\n-2 0\n3 -1 0\n", "" },
        { "constants", "aag 1 1 0 0 0 2 1\n2\n0\n3\n1\n", "p cnf 2 3\n-2 0\n-2 0\n2 -1 0\n", "" },
        { "no bad", "aag 1 1 0 0 0 0 1\n2\n2\n", nullptr, "no assertion in the part's logic" },
        { "a latch", "aag 2 1 1 0 0 1 0\n2\n4 2\n4\n", nullptr,
          "latches, justice or fairness properties in a combinational part" },
        { "a gate defined twice", "aag 3 1 0 0 2 1 0\n2\n4\n4 2 2\n4 3 3\n", nullptr,
          "gate 1: not a new variable of defined ones" },
        { "a gate read before defined", "aag 3 1 0 0 2 1 0\n2\n6\n4 6 2\n6 2 2\n", nullptr,
          "gate 0: not a new variable of defined ones" },
        { "a gate on an input", "aag 2 1 0 0 1 1 0\n2\n2\n2 2 2\n", nullptr,
          "gate 0: not a new variable of defined ones" },
        { "an undefined property", "aag 2 1 0 0 0 1 0\n2\n4\n", nullptr,
          "an output, property or constraint reads an undefined variable" },
        { "binary", "aig 1 1 0 0 0 1\n", nullptr, "not an ASCII AIGER header: \"aig 1 1 0 0 0 1\"" },
        { "cut short", "aag 2 1 0 0 1 1 0\n2\n4\n", nullptr, "gate 0: not a new variable of defined ones" },
    };
    for (const auto &c : cases) {
        std::string cnf, why;
        EXPECT_EQ(aiger_cnf(c.aag, &cnf, &why), c.cnf != nullptr) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        if (c.cnf) {
            EXPECT_EQ(cnf, c.cnf) << c.name;
        }
    }
}

// One clock of induction as CNF: two copies, the second's latch the
// first's next value (two clauses), the invariant output in the first, a
// bad property in the second; a latch's line that is not its variable,
// its next value and at most a reset is refused, as is an invariant past
// the outputs.
TEST(ProveEngine, AigerInductionAsCnf)
{
    static const struct {
        const char *name, *aag;
        long invariant;
        const char *cnf, *why;
    } cases[] = {
        { "a toggle", "aag 2 1 1 1 0 1 0\n2\n4 5\n4\n4\n", 0, "p cnf 5 5\n-5 0\n-4 -2 0\n4 2 0\n2 0\n4 0\n", "" },
        { "its reset ignored", "aag 2 1 1 1 0 1 0\n2\n4 5 4\n4\n4\n", 0,
          "p cnf 5 5\n-5 0\n-4 -2 0\n4 2 0\n2 0\n4 0\n", "" },
        { "a gate in both frames, a constraint in both", "aag 3 1 1 1 1 1 1\n2\n4 6\n4\n6\n2\n6 2 4\n", 0,
          "p cnf 7 13\n-7 0\n-3 1 0\n-3 2 0\n3 -1 -2 0\n-6 4 0\n-6 5 0\n6 -4 -5 0\n-5 3 0\n5 -3 0\n1 0\n4 0\n"
          "2 0\n6 0\n", "" },
        { "a latch of four numbers", "aag 2 1 1 1 0 1 0\n2\n4 5 4 4\n4\n4\n", 0, nullptr,
          "latch 0: not a variable of its own and a next value" },
        { "a latch on an input", "aag 2 1 1 1 0 1 0\n2\n2 5\n4\n4\n", 0, nullptr,
          "latch 0: not a variable of its own and a next value" },
        { "no such output", "aag 2 1 1 1 0 1 0\n2\n4 5\n4\n4\n", 1, nullptr, "no output 1 for the invariant" },
    };
    for (const auto &c : cases) {
        std::string cnf, why;
        EXPECT_EQ(aiger_cnf(c.aag, &cnf, &why, cnf_goal::counterexample, c.invariant), c.cnf != nullptr) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        if (c.cnf) {
            EXPECT_EQ(cnf, c.cnf) << c.name;
        }
    }
}

// One property of several alone, and the lemmas: held in the second frame
// for a property; for a lemma's own proof none is held, so that two
// lemmas cannot prove each other, and that lemma low is the goal.
TEST(ProveEngine, AigerPropertiesAndLemmas)
{
    // An input, a latch that takes it, the latch and the input as outputs,
    // bad states: the latch high, the latch low. DIMACS: the input 1 and
    // 3, the latch 2 and 4 (frames 0 and 1), 5 false.
    const char *aag = "aag 2 1 1 2 0 2 0\n2\n4 2\n4\n2\n4\n5\n";
    const std::string clock = "-5 0\n-4 1 0\n4 -1 0\n2 0\n";
    static const struct {
        const char *name;
        long property;
        std::vector<long> lemmas;
        long lemma;
        const char *cnf, *why;
    } cases[] = {
        { "the second property alone", 1, {}, -1, "-4 0\n", "" },
        { "every property", -1, {}, -1, "4 -4 0\n", "" },
        { "the first property, the input held", 0, { 1 }, -1, "3 0\n4 0\n", "" },
        { "the input proven, the latch not held", -1, { 0, 1 }, 1, "-3 0\n", "" },
        { "no such property", 2, {}, -1, nullptr, "no property 2" },
        { "no such output", 0, { 2 }, -1, nullptr, "no output 2 for a lemma of an induction" },
    };
    for (const auto &c : cases) {
        std::string cnf, why;
        EXPECT_EQ(aiger_cnf(aag, &cnf, &why, cnf_goal::counterexample, 0, c.property, c.lemmas, c.lemma),
                  c.cnf != nullptr)
            << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        if (c.cnf) {
            const std::string body = clock + c.cnf;
            const long lines = (long)std::count(body.begin(), body.end(), '\n');
            EXPECT_EQ(cnf, "p cnf 5 " + std::to_string(lines) + "\n" + body) << c.name;
        }
    }
    // the assumptions hold every lemma
    std::string cnf, why;
    ASSERT_TRUE(aiger_cnf(aag, &cnf, &why, cnf_goal::assumptions, 0, -1, { 0, 1 }));
    EXPECT_EQ(cnf, "p cnf 5 6\n" + clock + "4 0\n3 0\n");
    EXPECT_EQ(aiger_properties(aag), 2);
    EXPECT_EQ(aiger_properties("aig 2 1 1 2 0 2 0\n"), -1);
}

// A clock of the registers' part read back: both steps, each register in
// its place; a step missing is no verdict.
TEST(ProveReadVerdict, RegistersOverAClock)
{
    const divider d = divider_of(std::string(GRID_DIR) + "/r8a7d3f3w8.vh", model(8, 7, 3, 3, 8, true), 16);
    counterexample c{};
    c.part = proof_part::registers;
    c.b = 0x8001;
    c.is_signed = true;
    c.first_divisor = 0xfffe;
    c.before = { true, 1, 0x1234, { 0x11111, 0x22222, 0x44444 }, 0x5 };
    c.after = { false, 2, 0xabcd, { 0x7ffff, 0x1, 0x40000 }, ((u128)1 << (d.width - 1)) | 1 };
    counterexample next = c;
    next.before = c.after;
    const std::string vcd = clock_vcd(wires_of(d, c), wires_of(d, next));
    proof_verdict v = read_verdict(d, proof_part::registers, failed_log, vcd);
    ASSERT_EQ(v.end, proof_end::disproven) << v.why;
    const counterexample &r = v.cx;
    EXPECT_EQ(r.part, proof_part::registers);
    EXPECT_TRUE(r.b == c.b && r.is_signed && r.first_divisor == c.first_divisor);
    for (int i = 0; i < 2; i++) {
        const counterexample::registers &got = i ? r.after : r.before, &want = i ? c.after : c.before;
        EXPECT_EQ(got.reset, want.reset) << i;
        EXPECT_EQ(got.state, want.state) << i;
        EXPECT_EQ(got.divisor, want.divisor) << i;
        EXPECT_TRUE(got.carry == want.carry) << i;
        ASSERT_EQ(got.odd.size(), 3u) << i;
        for (int k = 0; k < 3; k++)
            EXPECT_TRUE(got.odd[k] == want.odd[k]) << i << " " << k;
    }
    // the clock's second step left out, or a wire of it
    v = read_verdict(d, proof_part::registers, failed_log, vcd.substr(0, vcd.find("#2\n")));
    EXPECT_EQ(v.end, proof_end::no_verdict);
    EXPECT_EQ(v.why, "no verdict in Yosys's log");
    v = read_verdict(d, proof_part::registers, failed_log, vcd.substr(0, vcd.find("#2\n")) + "#2\n");
    EXPECT_EQ(v.end, proof_end::no_verdict);
    EXPECT_EQ(v.why, "Yosys's counterexample holds no 1-bit value of rst after the clock");
    std::string narrow = vcd;
    const std::string b_after = "b" + bits(0xabcd, 16) + " v2\n";
    narrow.replace(narrow.rfind(b_after), b_after.size(), "");
    v = read_verdict(d, proof_part::registers, failed_log, narrow);
    EXPECT_EQ(v.end, proof_end::no_verdict);
    EXPECT_EQ(v.why, "Yosys's counterexample holds no 16-bit value of B after the clock");
}

// A clock of the whole divider's part read back and explained: the run's
// operands and clock, each clause broken in the registers' words, what the
// model gives; before any start, the clauses alone; a wire missing is no
// verdict.
TEST(ProveReadVerdict, WholeDividerOverAClock)
{
    const divider d = divider_of(PLAGEN_TABLE, srt_model{}, 8);
    // Every wire 0 but those given, the clauses and lemmas 1 but those broken.
    auto step = [&](const std::map<std::string, u128> &set, const std::vector<std::string> &broken) {
        std::vector<std::pair<std::string, std::string>> w;
        for (const wire_width &x : whole_wires(d)) {
            const std::string name = x.name;
            u128 v = name.rfind("formal_k_", 0) == 0 || name.rfind("formal_lemma_", 0) == 0 ? 1 : 0;
            if (std::find(broken.begin(), broken.end(), name) != broken.end())
                v = 0;
            if (set.count(name))
                v = set.at(name);
            w.push_back({ name, bits(v, x.bits) });
        }
        return w;
    };
    const std::map<std::string, u128> run = { { "f_run", 1 }, { "f_s", 1 }, { "f_a", 0x8c }, { "f_b", 0x7f },
                                              { "f_L", 3 } };
    auto with = [&](std::map<std::string, u128> m, const std::map<std::string, u128> &more) {
        for (const auto &x : more)
            m[x.first] = x.second;
        return m;
    };
    static const char model_right[] = "the model divides these operands right: the design differs from the model";
    static const struct {
        const char *name;
        std::map<std::string, u128> before, after;
        std::vector<std::string> broken;
        std::vector<std::string> said;
    } cases[] = {
        { "wrong results at done", {}, { { "f_age", 3 }, { "quotient", 0 }, { "remainder", 0xa1 } },
          { "formal_k_results" },
          { "signed 0x8c / 0x7f, clock 3 after the start (done due at 3): the design gives quotient 0x00 remainder "
            "0xa1; RISC-V's is quotient 0x00 remainder 0x8c",
            model_right } },
        { "a start lost as done rises", { { "start", 1 }, { "done", 1 } },
          { { "f_age", 0 }, { "f_state", 1 }, { "state", 0 }, { "a_r", 0x11 }, { "b_r", 0x7f }, { "sign_r", 1 } },
          { "formal_k_state", "formal_k_operands" },
          { "signed 0x8c / 0x7f, clock 0 after the start (done due at 3): the state is IDLE, not PREP after a start "
            "in the cycle done rises; the operand registers hold a_r = 0x11, b_r = 0x7f signed, not the start's",
            model_right } },
        { "a divisor not normalised", {}, { { "f_age", 1 }, { "f_state", 2 }, { "state", 2 }, { "B", 0x3f },
                                            { "f_B", 0xfe } },
          { "formal_k_divisor" },
          { "signed 0x8c / 0x7f, clock 1 after the start (done due at 3): B = 0x3f, not |b| << sb = 0xfe",
            model_right } },
        { "K = 2's lemma broken", {}, { { "f_age", 2 }, { "f_state", 2 }, { "state", 2 } },
          { "formal_lemma_mid" },
          { "signed 0x8c / 0x7f, clock 2 after the start (done due at 3): after the clock's first iteration, the "
            "residual and the digits do not make up the aligned dividend",
            model_right } },
    };
    for (const auto &c : cases) {
        const std::string vcd = clock_vcd(step(with(run, c.before), {}), step(with(run, c.after), c.broken));
        proof_verdict v = read_verdict(d, proof_part::whole, failed_log, vcd);
        ASSERT_EQ(v.end, proof_end::disproven) << c.name << ": " << v.why;
        EXPECT_EQ(explain(d, v.cx), c.said) << c.name;
    }
    // no start since the reset
    const std::string idle = clock_vcd(step({}, {}), step({ { "state", 2 } }, { "formal_k_state" }));
    proof_verdict v = read_verdict(d, proof_part::whole, failed_log, idle);
    ASSERT_EQ(v.end, proof_end::disproven) << v.why;
    EXPECT_EQ(explain(d, v.cx), std::vector<std::string>{ "before any start since the reset: the state is ITER, not IDLE" });
    // a wire of the second step missing
    std::string cut = idle;
    const size_t last = cut.rfind("#2\n");
    cut = cut.substr(0, last + 3) + cut.substr(cut.find('\n', last + 3) + 1);
    v = read_verdict(d, proof_part::whole, failed_log, cut);
    EXPECT_EQ(v.end, proof_end::no_verdict);
    EXPECT_EQ(v.why, "Yosys's counterexample holds no 1-bit value of rst after the clock");
}

// Fake Yosyses, each in a folder of its own under the scratch folder: they
// note their arguments, folder and files in $RECORD, then act.
static const char note[] = "#!/bin/sh\necho \"$@\" >\"$RECORD/args\"\npwd >\"$RECORD/cwd\"\n"
                           "cp srtdiv.v srt_iter.v srt_qsel.v srtdiv_whole.vh qsel_case.vh \"$RECORD/\"\n"
                           "cat prove.ys >>\"$RECORD/scripts\"\n"
                           // what CaDiCaL is given: two inputs, the first bad, the second a constraint; for
                           // the whole divider's clock, the second an output too, the invariant the map names
                           "if grep -q 'write_aiger -ascii -map' prove.ys; then\n"
                           "  printf 'aag 2 2 0 1 0 1 1\\n2\\n4\\n4\\n2\\n4\\n' >proof.aag\n"
                           "  echo 'output 0 0 formal_entry' >proof.map\n"
                           "elif grep -q write_aiger prove.ys; then printf 'aag 2 2 0 0 0 1 1\\n2\\n4\\n2\\n4\\n' >proof.aag; fi\n";
// After a proof's success, each witness that the script asks for, found.
#define WITNESSES(answer)                                                                                 \
    "sed -n 's/^log \\(srtprove witness: .*\\)$/\\1/p' prove.ys | while read -r l; do echo \"$l\"; " \
    "echo '" answer "'; done >>yosys.log\n"
static const struct {
    const char *name, *act;
} fakes[] = {
    { "proving", "echo 'SAT proof finished - no model found: SUCCESS!' >yosys.log\n" WITNESSES(
                     "SAT solving finished - model found:") },
    // a success whose assumptions no state meets
    { "vacuous", "echo 'SAT proof finished - no model found: SUCCESS!' >yosys.log\n" WITNESSES(
                     "SAT solving finished - no model found.") },
    // the design's part proven, the step's not
    { "disproving", "if grep -q 'formal srtdiv.v' prove.ys; then\n"
                    "echo 'SAT proof finished - no model found: SUCCESS!' >yosys.log\n" WITNESSES(
                        "SAT solving finished - model found:") "exit 0\nfi\n"
                    "echo 'SAT proof finished - model found: FAIL!' >yosys.log\n"
                    "if [ -f \"$CX\" ] && grep -q dump_vcd prove.ys; then cp \"$CX\" cx.vcd; fi\n" },
    // the step's part proven, the registers' not
    { "slipping", "if grep -q FORMAL_REGISTERS prove.ys; then\n"
                  "echo 'SAT proof finished - model found: FAIL!' >yosys.log\n"
                  "if [ -f \"$CX\" ]; then cp \"$CX\" cx.vcd; fi\nexit 0\nfi\n"
                  "echo 'SAT proof finished - no model found: SUCCESS!' >yosys.log\n" WITNESSES(
                      "SAT solving finished - model found:") },
    // the registers' proof succeeds, but no clock from PREP into ITER is found
    { "registers_vacuous", "echo 'SAT proof finished - no model found: SUCCESS!' >yosys.log\n"
                           "sed -n 's/^log \\(srtprove witness: .*\\)$/\\1/p' prove.ys | while read -r l; do "
                           "echo \"$l\"; case $l in *formal_prepares*) echo 'SAT proof finished - no model found: "
                           "SUCCESS!' ;; *) echo 'SAT solving finished - model found:' ;; esac; done >>yosys.log\n" },
    { "silent", "echo 'Solving problem' >yosys.log\n" },
    { "logless", "exit 0\n" },
    { "failing", "echo 'ERROR: no proof here' >&2\nexit 3\n" },
    { "sleeping", "echo $$ >\"$RECORD/pid\"\nexec sleep 30\n" },
    // the part's AIGER file missing or not one
    { "aagless", "rm -f proof.aag\necho 'Solving problem' >yosys.log\n" },
    { "bad_aiger", "echo junk >proof.aag\necho 'Solving problem' >yosys.log\n" },
};

// The fake CaDiCaL: it notes its arguments, folder and CNF in $RECORD,
// then answers as $SOLVER says.
static const char fake_cadical[] =
    "#!/bin/sh\necho \"$@\" >\"$RECORD/cadical_args\"\npwd >\"$RECORD/cadical_cwd\"\n"
    "cat \"$3\" >>\"$RECORD/cnfs\"\n"
    "if [ \"$3\" = assumptions.cnf ]; then\n"
    "  if [ \"$SOLVER\" = contradicting ]; then echo 's UNSATISFIABLE'; exit 20; fi\n"
    "  echo 's SATISFIABLE'; exit 10\nfi\n"
    "case $SOLVER in\n"
    "contradicting) echo 's UNSATISFIABLE'; exit 20 ;;\n"
    "unsat) echo 's UNSATISFIABLE'; exit 20 ;;\n"
    "sat) echo 's SATISFIABLE'; exit 10 ;;\n"
    "unsaid) echo 'c no answer line'; exit 20 ;;\n"
    "crossed) echo 's SATISFIABLE'; exit 20 ;;\n"
    "crashing) kill -SEGV $$ ;;\n"
    "sleeping) echo $$ >\"$RECORD/pid\"; exec sleep 30 ;;\n"
    "esac\nexit 1\n";
// The programs that the fakes call, in a folder of their own: PATH holds
// no real Yosys or CaDiCaL.
static const char *const fake_tools[] = { "cat", "cp", "grep", "printf", "rm", "sed", "sleep", "kill", "echo" };

struct prove_env {
    std::string dir, record, tmp;
    prove_env()
    {
        dir = scratch();
        record = dir + "/record";
        tmp = dir + "/tmp";
        for (const auto &f : fakes) {
            std::filesystem::create_directories(dir + "/" + f.name);
            put_file(std::string(f.name) + "/yosys", std::string(note) + f.act, true);
        }
        std::filesystem::create_directories(dir + "/none");
        std::filesystem::create_directories(dir + "/solver");
        put_file("solver/cadical", fake_cadical, true);
        std::filesystem::create_directories(dir + "/tools");
        for (const char *t : fake_tools)
            for (const char *at : { "/usr/bin/", "/bin/" })
                if (std::filesystem::exists(std::string(at) + t)) {
                    if (!std::filesystem::is_symlink(dir + "/tools/" + t))
                        std::filesystem::create_symlink(std::string(at) + t, dir + "/tools/" + t);
                    break;
                }
        std::filesystem::create_directories(tmp);
    }
    // srtprove with the fake yosys of that name first on PATH (none: no Yosys
    // at all), then the fake CaDiCaL answering as solver says (none: no CaDiCaL).
    std::vector<std::string> argv(const char *fake, std::vector<std::string> args, const std::string &cx = "",
                                  const std::string &solver = "unsat") const
    {
        std::filesystem::remove_all(record);
        std::filesystem::create_directories(record);
        std::string path = dir + "/" + fake + ":" + dir + (solver == "none" ? "/none" : "/solver") + ":" + dir +
                           "/tools";
        std::vector<std::string> v = { "/usr/bin/env", "PATH=" + path, "TMPDIR=" + tmp, "RECORD=" + record,
                                       "CX=" + cx, "SOLVER=" + solver, srtprove };
        v.insert(v.end(), args.begin(), args.end());
        return v;
    }
    bool tmp_empty() const { return std::filesystem::is_empty(tmp); }
};

static const std::string rtl_dir = RTL_DIR;

// The whole divider's line of a proof, at XLEN xlen with K k.
static std::string whole_claim(int xlen, int k)
{
    return "whole divider (XLEN " + std::to_string(xlen) + ", K " + std::to_string(k) +
           "): from a reset, for every sequence of starts and every operand pair, signed and unsigned, each start "
           "in a cycle not busy is taken and gives RISC-V's quotient and remainder when done rises, ceil(n/K) + 2 "
           "cycles after the start (1 for a special case), held until the next start\n";
}

// What Yosys is given: the built sources, the table as the design includes
// it, and the script, in a folder of their own that is gone afterwards;
// what it says is read as the verdict.
TEST(ProveProgram, WhatYosysIsGivenAndWhatItSays)
{
    prove_env e;
    run_result r = run(e.argv("proving", {}));
    EXPECT_EQ(r.out, "iteration (XLEN 64, K 1): |w| <= 2/3 d kept, w' = r w - q d, Q' = r Q + q, QM' = Q' - 1\n"
                     "first residual: |w| <= 2/3 d for every operand\n" + whole_claim(64, 1) + "proven\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(file_text(e.record + "/args"), "-q -l yosys.log -s prove.ys\n");
    for (const char *f : { "srtdiv.v", "srt_iter.v", "srt_qsel.v" })
        EXPECT_EQ(file_text(e.record + "/" + f), file_text(rtl_dir + "/" + f)) << f;
    EXPECT_EQ(file_text(e.record + "/qsel_case.vh"), file_text(PLAGEN_TABLE));
    std::string cwd = file_text(e.record + "/cwd");
    EXPECT_EQ(cwd.rfind(e.tmp + "/srtprove-", 0), 0u) << cwd;
    // CaDiCaL: the fake's AIGER file as CNF (false, the gate-free miter: input 2 meets constraint 2, bad 1), in the
    // work directory, for each part
    // and, after its UNSAT, the assumptions alone, which must be met (the last call)
    EXPECT_EQ(file_text(e.record + "/cadical_args"), "-q -n assumptions.cnf\n");
    EXPECT_EQ(file_text(e.record + "/cadical_cwd").rfind(e.tmp + "/srtprove-", 0), 0u);
    const std::string part_cnfs = "p cnf 3 3\n-3 0\n2 0\n1 0\np cnf 3 2\n-3 0\n2 0\n";
    // the whole divider's clock: two frames, the constraint in each, the
    // invariant output in the first, the bad in the second
    const std::string clock_cnfs = "p cnf 5 5\n-5 0\n2 0\n4 0\n2 0\n3 0\np cnf 5 4\n-5 0\n2 0\n4 0\n2 0\n";
    EXPECT_EQ(file_text(e.record + "/cnfs"), part_cnfs + part_cnfs + clock_cnfs);
    EXPECT_TRUE(e.tmp_empty());
    // three parts: srt_iter's formal section, then srtdiv's over a clock
    // with nothing else formal (the table's digit free), then srtdiv's
    // alone, each with the design's parameters
    std::string script = file_text(e.record + "/scripts");
    size_t registers = script.find("read_verilog -formal -DFORMAL_REGISTERS srtdiv.v\nread_verilog srt_iter.v\n"
                                   "read_verilog -lib srt_qsel.v\nhierarchy -top srtdiv");
    size_t design = script.find("read_verilog -formal srtdiv.v\nread_verilog srt_iter.v srt_qsel.v\n");
    EXPECT_EQ(script.find("read_verilog srtdiv.v\nread_verilog -formal srt_iter.v srt_qsel.v\n"), 0u) << script;
    ASSERT_NE(registers, std::string::npos) << script;
    ASSERT_NE(design, std::string::npos) << script;
    EXPECT_LT(registers, design);
    // then the whole divider, over a clock, with the step's contract and no table
    size_t whole = script.find("read_verilog -formal -DFORMAL_WHOLE srtdiv.v\n"
                               "read_verilog -formal -DFORMAL_CONTRACT srt_iter.v\nread_verilog -lib srt_qsel.v\n");
    ASSERT_NE(whole, std::string::npos) << script;
    EXPECT_LT(design, whole);
    EXPECT_NE(script.find("\nexpose w:formal_entry w:formal_lemma_*\n", whole), std::string::npos) << script;
    EXPECT_NE(script.find("log srtprove witness: formal_at_done=1\nsat -seq 2 -set-at 1 formal_entry 1 -set-assumes "
                          "-prove formal_at_done 0 -prove-skip 1\n", whole),
              std::string::npos) << script;
    EXPECT_NE(script.find("\nflatten\nsetattr -set keep 1 w:rst w:state w:B w:C w:b_r w:sign_r w:B_p\n"
                          "delete t:*srt_qsel\nopt_clean\nsat -seq 2", registers),
              std::string::npos) << script;
    EXPECT_NE(script.find(" -chparam XLEN 64 -chparam K 1\n"), std::string::npos) << script;
    EXPECT_NE(script.find(" -chparam XLEN 64 -chparam K 1\n", registers), std::string::npos) << script;
    EXPECT_NE(script.find(" -chparam XLEN 64 -chparam K 1\n", design), std::string::npos) << script;
    // the invariant given at the clock's first step only, proven at its second
    EXPECT_NE(script.find("\nsat -seq 2 -set-at 1 formal_invariant 1 -set-assumes -prove-asserts -prove-skip 1 -show rst "
                          "-show state -show B -show C -show b_r -show sign_r -show B_p -dump_vcd cx.vcd\n",
                          registers),
              std::string::npos)
        << script;

    // Another table, word length and K: the design's parameters follow.
    std::string table = std::string(GRID_DIR) + "/r8a7d3f3w8.vh";
    r = run(e.argv("proving", { "-t", table, "--xlen", "16", "-k", "2" }));
    EXPECT_NE(file_text(e.record + "/scripts").find(" -show B_p -show odd -dump_vcd cx.vcd\n"), std::string::npos);
    EXPECT_EQ(r.out, "iteration (XLEN 16, K 2): |w| <= d and w < d kept, w' = r w - q d, Q' = r Q + q, QM' = Q' - 1\n"
                     "first residual: |w| <= d for every operand\n" + whole_claim(16, 2) + "proven\n");
    EXPECT_EQ(r.status, 0);
    script = file_text(e.record + "/scripts");
    EXPECT_NE(script.find("hierarchy -top srtdiv -chparam RADIX 8 -chparam A 7 -chparam DBITS 3 -chparam WBITS 8 "
                          "-chparam FBITS 3 -chparam CARRY_SAVE 1 -chparam ONE_HOT 0 -chparam XLEN 16 -chparam K 2\n"),
              std::string::npos) << script;
    srt_table t;
    read_error re;
    ASSERT_TRUE(read_table(file_text(table), model(8, 7, 3, 3, 8, true), &t, &re));
    EXPECT_EQ(file_text(e.record + "/qsel_case.vh"), case_form(t));

    // --rtl: the copy's sources, not the built ones; the whole run's wrapper is
    // read from there too, though this proof does not use it.
    std::filesystem::create_directories(e.dir + "/copy");
    for (const char *f : { "srtdiv.v", "srt_iter.v", "srt_qsel.v", "srtdiv_run.v", "srtdiv_whole.vh" })
        put_file(std::string("copy/") + f, file_text(rtl_dir + "/" + f) + "// the copy\n");
    r = run(e.argv("proving", { "--rtl", e.dir + "/copy" }));
    EXPECT_EQ(r.status, 0);
    for (const char *f : { "srtdiv.v", "srt_iter.v", "srt_qsel.v", "srtdiv_whole.vh" })
        EXPECT_EQ(file_text(e.record + "/" + f), file_text(rtl_dir + "/" + f) + "// the copy\n") << f;
}

// --run --script prints the script that --run gives Yosys, and runs none;
// the table sets the design's parameters.
TEST(ProveProgram, ScriptOfTheWholeRun)
{
    prove_env e;
    const std::vector<std::string> args = { "--run", "-t", std::string(GRID_DIR) + "/r8a7d3f3w8.vh", "--xlen", "16",
                                            "-k", "2" };
    ASSERT_EQ(run(e.argv("proving", args)).status, 0);
    const std::string given = file_text(e.record + "/scripts");
    std::vector<std::string> script = args;
    script.push_back("--script");
    run_result r = run(e.argv("proving", script));
    EXPECT_EQ(r.out, given);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(e.record + "/args"));
    EXPECT_NE(r.out.find("hierarchy -top srtdiv_run -chparam RADIX 8 -chparam A 7 -chparam DBITS 3 -chparam WBITS 8 "
                         "-chparam FBITS 3 -chparam CARRY_SAVE 1 -chparam ONE_HOT 0 -chparam XLEN 16 -chparam K 2\n"),
              std::string::npos)
        << r.out;
}

// A counterexample from Yosys as srtprove prints it; a second, short run
// looks for one of fewer digits. With CaDiCaL, its SAT is followed by
// Yosys's sat, whose counterexample is the one shown.
TEST(ProveProgram, Counterexample)
{
    prove_env e;
    const divider broken = divider_of(BROKEN_QSEL, srt_model{}, 64);
    put_file("cx.vcd", vcd_of(wires_of(broken, one_step(broken_step(broken)))));
    for (bool cadical : { true, false }) {
        SCOPED_TRACE(cadical ? "cadical" : "yosys");
        std::vector<std::string> args = { "-t", BROKEN_QSEL };
        if (!cadical)
            args.insert(args.end(), { "--engine", "yosys" });
        run_result r = run(e.argv("disproving", args, e.dir + "/cx.vcd", "sat"));
        EXPECT_EQ(r.out, "110_0001100: digit 0 at d = 7/8, y = 25/32: the next residual 25/32 is above rho d = 7/12 "
                         "by 19/96\n"
                         "the model's iteration from the same words leaves the bound too: the table is at fault, and "
                         "srtcheck rejects digit 0 at 110_0001100\nnot proven\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(e.tmp_empty());
        EXPECT_EQ(std::filesystem::exists(e.record + "/cadical_args"), cadical);
        // the step's part (its miter, then Yosys's proof), then again with short
        // words; the design's is not reached
        std::string scripts = file_text(e.record + "/scripts");
        std::vector<std::string> runs;
        for (size_t at = 0, next; at < scripts.size(); at = next) {
            next = scripts.find("read_verilog srtdiv.v\n", at + 1);
            next = next == std::string::npos ? scripts.size() : next;
            runs.push_back(scripts.substr(at, next - at));
        }
        ASSERT_EQ(runs.size(), cadical ? 3u : 2u) << scripts;
        EXPECT_EQ(scripts.find("read_verilog srtdiv.v\n"), 0u) << scripts;
        EXPECT_EQ(scripts.find("read_verilog -formal srtdiv.v\n"), std::string::npos) << scripts;
        if (cadical) {
            EXPECT_NE(runs[0].find("write_aiger -ascii proof.aag\n"), std::string::npos) << runs[0];
            EXPECT_EQ(runs[0].find("sat -prove-asserts"), std::string::npos) << runs[0];
            runs.erase(runs.begin());
        }
        EXPECT_NE(runs[0].find("sat -prove-asserts"), std::string::npos) << runs[0];
        EXPECT_EQ(runs[0].find("connect"), std::string::npos);
        EXPECT_NE(runs[1].find("connect -nounset -set B[56:0] 57'd0\n"), std::string::npos) << scripts;
        EXPECT_NE(runs[1].find("connect -nounset -set S[57:0] 58'd0\n"), std::string::npos) << scripts;
    }
}

// A clock that breaks the registers' invariant as srtprove prints it; the
// design's part, which assumes that invariant, is not reached.
TEST(ProveProgram, RegistersCounterexample)
{
    prove_env e;
    const std::string table = std::string(GRID_DIR) + "/r4a3d2f2w6.vh";
    const divider d = divider_of(table, model(4, 3, 2, 2, 6, true), 8);
    counterexample c{};
    c.part = proof_part::registers;
    c.b = 0xed;
    c.first_divisor = 0xed;
    c.before = { false, 1, 0x11, { 0x33 }, 0 };
    c.after = { false, 2, 0xed, { 0x033 }, 0 };
    counterexample next = c;
    next.before = c.after;
    put_file("cx.vcd", clock_vcd(wires_of(d, c), wires_of(d, next)));
    run_result r = run(e.argv("slipping", { "-t", table, "--xlen", "8" }, e.dir + "/cx.vcd"));
    EXPECT_EQ(r.out, "after PREP, in ITER: the 3 B register holds 0x033, not 3 B = 0x2c7 for B = 0xed (b = 0xed "
                     "unsigned, B_p = 0xed)\nnot proven\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(e.tmp_empty());
    const std::string scripts = file_text(e.record + "/scripts");
    EXPECT_EQ(scripts.find("read_verilog srtdiv.v\n"), 0u) << scripts;
    EXPECT_NE(scripts.find("FORMAL_REGISTERS"), std::string::npos) << scripts;
    EXPECT_EQ(scripts.find("read_verilog -formal srtdiv.v\n"), std::string::npos) << scripts;
}

// A success that no state could contradict is no proof: not proven, exit 1,
// for each part and for the whole runs; the script asks for a witness of
// the assumptions and of each assertion's premise.
TEST(ProveProgram, VacuousIsNotProven)
{
    prove_env e;
    static const struct {
        std::vector<std::string> args;
        const char *out;
        std::vector<const char *> witnesses;
    } cases[] = {
        { {}, "the proof of the iteration (srt_iter.v) holds only vacuously\n"
              "not proven: the assumptions contradict each other\n",
          { "assumptions", "formal_within=1", "formal_chained=1" } },
        { { "--run" }, "the proof of whole runs (srtdiv_run.v) holds only vacuously\n"
                       "not proven: the assumptions contradict each other\n",
          { "assumptions", "taken=0", "taken=1", "formal_due=1", "formal_held=1", "formal_from_reset=1",
            "formal_from_idle=1", "formal_at_done=1" } },
    };
    for (const auto &c : cases) {
        run_result r = run(e.argv("vacuous", c.args));
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(e.tmp_empty());
        const std::string script = file_text(e.record + "/scripts");
        for (const char *w : c.witnesses)
            EXPECT_NE(script.find(std::string("log srtprove witness: ") + w + "\nsat"), std::string::npos) << w;
    }
    // CaDiCaL's UNSAT, the witnesses found on the logic, but no input of the
    // gates it was given meets the assumptions: not proven either
    run_result r = run(e.argv("proving", {}, "", "contradicting"));
    EXPECT_EQ(r.out, "the proof of the iteration (srt_iter.v) holds only vacuously\n"
                     "not proven: the assumptions contradict each other in the gates given to cadical\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(e.tmp_empty());
    // the design's part: its own premises, the cycle that prepares and one
    // that iterates or finishes; the registers': a clock from PREP, ITER,
    // a reset and IDLE, each at the clock's second step
    ASSERT_EQ(run(e.argv("proving", {})).status, 0);
    const std::string script = file_text(e.record + "/scripts");
    EXPECT_NE(script.find("log srtprove witness: formal_base=1\nsat -set-assumes -set formal_base 1\n"), std::string::npos)
        << script;
    EXPECT_NE(script.find("log srtprove witness: formal_running=1\nsat -set-assumes -set formal_running 1\n"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("log srtprove witness: assumptions\nsat -seq 2 -set-at 1 formal_invariant 1 -set-assumes\n"),
              std::string::npos)
        << script;
    for (const char *w : { "formal_prepares", "formal_iterates", "formal_was_rst", "formal_idled" })
        EXPECT_NE(script.find(std::string("log srtprove witness: ") + w + "=1\nsat -seq 2 -set-at 1 formal_invariant 1 "
                              "-set-assumes -prove " + w + " 0 -prove-skip 1\n"),
                  std::string::npos)
            << w;
    // a success of the registers' part that no clock from PREP meets is none
    ASSERT_EQ(run(e.argv("registers_vacuous", {})).status, 1);
    EXPECT_EQ(run(e.argv("registers_vacuous", {})).out,
              "the proof of the registers over a clock (srtdiv.v) holds only vacuously\n"
              "not proven: the premise a clock from PREP into ITER cannot be met\n");
}

// Yosys or CaDiCaL missing, failing, silent or too slow, or the two
// solvers at odds: no verdict, exit 2, nothing left behind.
TEST(ProveProgram, NoVerdict)
{
    prove_env e;
    const std::vector<std::string> yosys_only = { "--engine", "yosys" };
    static const struct {
        const char *fake, *solver;
        std::vector<std::string> args;
        const char *err;
    } cases[] = {
        { "none", "unsat", {}, "srtprove: cannot run yosys: No such file or directory\n" },
        { "failing", "unsat", {}, "ERROR: no proof here\nsrtprove: yosys failed (exit 3)\n" },
        { "silent", "unsat", yosys_only, "srtprove: no verdict in Yosys's log\n" },
        { "logless", "unsat", {}, "srtprove: yosys exited 0 but wrote no log\n" },
        { "disproving", "sat", {}, "srtprove: cadical found a counterexample, Yosys's sat none (no verdict in Yosys's log)\n" },  // no cx.vcd
        { "disproving", "unsat", yosys_only, "srtprove: no verdict in Yosys's log\n" },
        { "sleeping", "unsat", { "--timeout", "1" }, "srtprove: yosys: no answer in 1 s\n" },
        // CaDiCaL's answer, or what stands for one
        { "silent", "unsat", {}, "srtprove: Yosys's log holds no witness of assumptions\n" },
        { "aagless", "unsat", {}, "srtprove: yosys wrote no proof.aag\n" },
        { "bad_aiger", "unsat", {}, "srtprove: Yosys's proof.aag: not an ASCII AIGER header: \"junk\"\n" },
        { "proving", "none", {},
          "srtprove: cannot run cadical: No such file or directory (Debian's package cadical; --engine yosys "
          "proves with Yosys's own solver)\n" },
        { "proving", "unsaid", {}, "srtprove: no answer from cadical (exit 20)\n" },
        { "proving", "crossed", {}, "srtprove: no answer from cadical (exit 20)\n" },
        { "proving", "crashing", {}, "srtprove: cadical ended by signal 11\n" },
        { "proving", "sleeping", { "--timeout", "1" }, "srtprove: cadical: no answer in 1 s\n" },
        { "proving", "other", {}, "srtprove: no answer from cadical (exit 1)\n" },
        // a counterexample that Yosys's sat does not find
        { "proving", "sat", {}, "srtprove: cadical found a counterexample, Yosys's sat none\n" },
    };
    for (const auto &c : cases) {
        run_result r = run(e.argv(c.fake, c.args, e.dir + "/absent.vcd", c.solver));
        EXPECT_EQ(r.err, c.err) << c.fake << " " << c.solver;
        EXPECT_EQ(r.out, "") << c.fake << " " << c.solver;
        EXPECT_EQ(r.status, 2) << c.fake << " " << c.solver;
        EXPECT_TRUE(e.tmp_empty()) << c.fake << " " << c.solver;
    }
}

// SIGTERM while Yosys runs: Yosys killed, the folder removed, 128 + 15;
// with TMPDIR absolute, and relative to the working folder, which srtprove
// keeps while Yosys runs in the work directory.
TEST(ProveProgram, Signal)
{
    for (bool relative : { false, true }) {
        SCOPED_TRACE(relative ? "TMPDIR relative" : "TMPDIR absolute");
        prove_env e;
        std::vector<std::string> argv = e.argv("sleeping", {});
        if (relative)
            for (std::string &a : argv)
                if (a == "TMPDIR=" + e.tmp)
                    a = "TMPDIR=tmp";
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(e.dir.c_str()) != 0)
                _exit(127);
            std::vector<char *> a;
            for (const std::string &s : argv)
                a.push_back(const_cast<char *>(s.c_str()));
            a.push_back(nullptr);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execv(a[0], a.data());
            _exit(127);
        }
        std::string pid_file = e.record + "/pid";
        for (int i = 0; i < 1000 && file_text(pid_file).empty(); i++)
            usleep(10000);
        std::string fake = file_text(pid_file);
        ASSERT_FALSE(fake.empty());
        kill(pid, SIGTERM);
        int ws;
        waitpid(pid, &ws, 0);
        ASSERT_TRUE(WIFEXITED(ws));
        EXPECT_EQ(WEXITSTATUS(ws), 128 + SIGTERM);
        EXPECT_TRUE(e.tmp_empty());
        // the fake's group was killed with it: gone, or a zombie not yet reaped
        std::string stat = "/proc/" + std::to_string(std::stol(fake)) + "/stat";
        for (int i = 0; i < 100 && std::filesystem::exists(stat) && file_text(stat).find(") Z ") == std::string::npos; i++)
            usleep(10000);
        std::string state = std::filesystem::exists(stat) ? file_text(stat) : "";
        EXPECT_TRUE(state.empty() || state.find(") Z ") != std::string::npos) << state;
    }
}

// Run from a folder it may enter but not read: srtprove still proves, Yosys
// started in the work directory while srtprove stays where it is. Root reads every folder, so root runs it without the
// capabilities that let it.
TEST(ProveProgram, FolderItMayNotRead)
{
    prove_env e;
    std::string locked = e.dir + "/locked";
    std::filesystem::create_directories(locked);
    ASSERT_EQ(chmod(locked.c_str(), 0311), 0);
    std::vector<std::string> argv = e.argv("proving", {});
    if (geteuid() == 0) {
        if (!std::filesystem::exists("/usr/bin/setpriv"))
            GTEST_SKIP() << "root, and no setpriv to drop the right to read every folder";
        argv.insert(argv.begin(), { "/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search" });
    }
    run_options o;
    o.dir = locked.c_str();
    run_result r = run(argv, o);
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(e.tmp_empty());
}

// Bad calls and files: exit 2 before any Yosys runs; help, version, a full disk.
TEST(ProveProgram, BadCalls)
{
    prove_env e;
    put_file("radix8.vh", file_text(std::string(GRID_DIR) + "/r8a7d3f3w8.vh"));
    srt_table wide;
    wide.m = model(2, 1, 9, 4, 8, true);
    wide.digit.assign((size_t)key_count(wide.m), 0);
    put_file("keys17.vh", case_form(wide));
    static const struct {
        std::vector<std::string> args;
        const char *err;
    } cases[] = {
        { { "-k", "3" }, "srtprove: -k takes 1 or 2, not \"3\"\nTry 'srtprove --help' for more information.\n" },
        { { "--xlen", "12" },
          "srtprove: --xlen takes 8, 16, 32 or 64, not \"12\"\nTry 'srtprove --help' for more information.\n" },
        { { "--timeout", "0" }, "srtprove: --timeout \"0\": a whole number of seconds from 1 to 86400\n"
                                "Try 'srtprove --help' for more information.\n" },
        { { "-r", "8" },
          "srtprove: give -t FILE: srtgen prints a table for this model\nTry 'srtprove --help' for more information.\n" },
        { { "-r", "4", "-t", "RADIX8" }, nullptr },
        { { "-t", "missing.vh" }, "srtprove: missing.vh: No such file or directory\n" },
        { { "--rtl", "nowhere" }, "srtprove: nowhere/srtdiv.v: No such file or directory\n" },
        { { "--rtl", "" }, "srtprove: --rtl takes a folder, not \"\"\nTry 'srtprove --help' for more information.\n" },
        { { "-t", "" },
          "srtprove: -t takes a table's file name, not \"\"\nTry 'srtprove --help' for more information.\n" },
        // an option that takes a value, given twice in any spelling
        { { "-t", "RADIX8", "-t", "RADIX8" },
          "srtprove: option \"-t\" given twice\nTry 'srtprove --help' for more information.\n" },
        { { "--xlen", "8", "--xlen=16" },
          "srtprove: option \"--xlen\" given twice\nTry 'srtprove --help' for more information.\n" },
        { { "-k1", "-k", "1" }, "srtprove: option \"-k\" given twice\nTry 'srtprove --help' for more information.\n" },
        { { "--rtl", "a", "--rtl", "a" },
          "srtprove: option \"--rtl\" given twice\nTry 'srtprove --help' for more information.\n" },
        // a proof that cannot fit, refused from its key count
        { { "-r", "2", "-a", "1", "-d", "9", "-w", "8", "-f", "4", "-t", "KEYS17" },
          "srtprove: a table of 131072 keys (2^17): its proof would hold about 2 GB in Yosys; srtprove proves "
          "tables of up to 2^16 keys\n" },
        { { "--run", "-r", "2", "-a", "1", "-d", "9", "-w", "8", "-f", "4", "-t", "KEYS17" },
          "srtprove: a table of 131072 keys (2^17): its proof would hold about 2 GB in Yosys; srtprove proves "
          "tables of up to 2^16 keys\n" },
        { { "--engine", "minisat" },
          "srtprove: --engine takes cadical or yosys, not \"minisat\"\nTry 'srtprove --help' for more information.\n" },
        { { "--run", "--engine", "yosys" },
          "srtprove: --engine chooses the solver of the iteration and the design: --run is Yosys's alone\n"
          "Try 'srtprove --help' for more information.\n" },
        { { "-j", "0" },
          "srtprove: -j \"0\": a whole number of solvers from 1 to 64\nTry 'srtprove --help' for more information.\n" },
        { { "--run", "-j", "2" },
          "srtprove: -j runs CaDiCaL on each property: --run is Yosys's alone\n"
          "Try 'srtprove --help' for more information.\n" },
        { { "extra" }, "srtprove: no operands: \"extra\"\nTry 'srtprove --help' for more information.\n" },
        { { "-x" }, "srtprove: unknown option \"-x\"\nTry 'srtprove --help' for more information.\n" },
        { { "--script" }, "srtprove: --script prints the whole run's Yosys script: it goes with --run\n"
                          "Try 'srtprove --help' for more information.\n" },
        { { "--run", "--script", "--rtl", "copy" },
          "srtprove: --script runs no Yosys: the script reads the design from the working directory, not --rtl\n"
          "Try 'srtprove --help' for more information.\n" },
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        for (std::string &a : args)
            if (a == "RADIX8" || a == "KEYS17")
                a = scratch() + (a == "RADIX8" ? "/radix8.vh" : "/keys17.vh");
        run_options o;
        o.dir = scratch().c_str();
        run_result r = run(e.argv("proving", args), o);
        if (c.err)
            EXPECT_EQ(r.err, c.err) << c.args[0];
        else
            EXPECT_NE(r.err.find("-r 4 given, but"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_FALSE(std::filesystem::exists(e.record + "/args")) << c.args[0];
    }
    run_result r = run({ srtprove, "--help" });
    EXPECT_EQ(r.out.rfind("usage: srtprove [MODEL] [-t FILE] [--xlen N] [-k K] [--constant-time] [--rtl DIR] "
                          "[--engine E]\n                [-j JOBS] [--timeout S]\n",
                          0),
              0u);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(run({ srtprove, "-h" }).out, r.out);
    EXPECT_EQ(run({ srtprove, "--version" }).out, "srtprove (SRT divider toolkit) 1.0\n");
    run_options full;
    full.out = out_to::dev_full;
    r = run(e.argv("proving", {}), full);
    EXPECT_EQ(r.err, "srtprove: write error: No space left on device\n");
    EXPECT_EQ(r.status, 1);
}
