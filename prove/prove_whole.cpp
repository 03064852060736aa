// The whole divider's part of the proof (srtdiv_whole.vh): the wires its counterexample shows, and what they say.
#include "prove.h"
#include "vectors.h"


// Bits of a value up to x, as srtdiv.v's bits_for: the width of its
// leading-zero counts.
static int bits_for(int x)
{
    // Finds the smallest b with 2^b > x, so that x itself still fits. For x = 64 the loop passes
    // 2^6 = 64 and stops at 7, one bit more than the values 0 to 63 would need.
    int b = 1;
    while ((1 << b) <= x)
        b++;
    return b;
}

// The invariant's clauses, in the order a designer reads a fault: where
// the run is, then the registers, then the results.
static const char *const clauses[] = {
    "formal_k_state", "formal_k_done",    "formal_k_operands", "formal_k_signs",    "formal_k_timed",
    "formal_k_count", "formal_k_shift",   "formal_k_divisor",  "formal_k_odd",      "formal_k_carry",
    "formal_k_quotient", "formal_k_bound", "formal_k_meaning", "formal_k_aligned", "formal_k_results",
    "formal_k_held", "formal_lemma_mid",
};

std::vector<wire_width> whole_wires(const divider &d)
{
    // At XLEN 64, LZW is 7 and NW is 8. The names and widths below have to match the Verilog's
    // wires, and broken and explain_whole look values up by these same names.
    const int X = d.xlen, W = d.width, LZW = bits_for(X), NW = LZW + 1;
    std::vector<wire_width> w = {
        { "rst", 1 },   { "start", 1 }, { "busy", 1 },   { "done", 1 },   { "quotient", X }, { "remainder", X },
        { "state", 2 }, { "a_r", X },   { "b_r", X },    { "sign_r", 1 }, { "sb", LZW },     { "n", NW },
        { "j", NW },    { "B", X },     { "S", W },      { "C", W },      { "Q", X },        { "QM", X },
        { "clocks", NW }, { "f_run", 1 }, { "f_age", 8 }, { "f_L", 8 },   { "f_a", X },      { "f_b", X },
        { "f_s", 1 },   { "f_q", X },   { "f_state", 2 }, { "f_sb", 8 },  { "f_n", 8 },      { "f_j", 16 },
        { "f_B", X },   { "f_q_was", X }, { "f_r_was", X },
    };
    // The clauses are wires of one bit, shown along with the registers. A name added to the array
    // is thereby both requested here and checked in explain_whole.
    for (const char *c : clauses)
        w.push_back({ c, 1 });
    return w;
}

// What a clause that the second step breaks says, from the clock's values.
static std::string broken(const divider &d, const std::string &clause, const std::map<std::string, u128> &was,
                          const std::map<std::string, u128> &is)
{
    static const char *const states[] = { "IDLE", "PREP", "ITER", "FINISH" };
    const int X = d.xlen, W = d.width;
    // at throws on a name the counterexample does not hold, so a wire used in a message below must
    // be in whole_wires's list as well.
    auto v = [&](const char *name) { return is.at(name); };
    auto h = [&](const char *name, int bits) { return hex(is.at(name), bits); };
    // This clause alone also reads the clock before. It mentions a start only if that clock would
    // have taken it: start high, busy and rst low. A done high in the same clock marks the start
    // that comes as the last run's result appears.
    if (clause == "formal_k_state")
        return std::string("the state is ") + states[v("state") & 3] + ", not " + states[v("f_state") & 3] +
               (was.at("start") && !was.at("busy") && !was.at("rst")
                    ? was.at("done") ? " after a start in the cycle done rises" : " after a start in a cycle not busy"
                    : "");
    if (clause == "formal_k_done")
        return std::string("done is ") + (v("done") ? "high" : "low") + ", due at clock " +
               std::to_string((int)v("f_L"));
    if (clause == "formal_k_operands")
        return "the operand registers hold a_r = " + h("a_r", X) + ", b_r = " + h("b_r", X) +
               (v("sign_r") ? " signed" : " unsigned") + ", not the start's";
    if (clause == "formal_k_signs")
        return "neg_q or neg_r is not the sign of the quotient or the remainder";
    // The register clocks is expected one ahead of f_age: with f_age = 3 it should read 4. The
    // clause covers the special case's flags too, and its one bit does not tell which of the two
    // broke, so the message names both.
    if (clause == "formal_k_timed")
        return "the constant-time registers do not follow the run: age " + std::to_string((int)v("clocks")) +
               ", not " + std::to_string((int)v("f_age") + 1) + ", or the special case's flags";
    if (clause == "formal_k_count")
        return "n = " + std::to_string((int)v("n")) + ", j = " + std::to_string((int)v("j")) + ", not n = " +
               std::to_string((int)v("f_n")) + ", j = " + std::to_string((int)v("f_j"));
    if (clause == "formal_k_shift")
        return "sb = " + std::to_string((int)v("sb")) + ", not the divisor's leading zeros, " +
               std::to_string((int)v("f_sb"));
    // f_B is the value the proof expects. For b = 5 at 8 bits, sb is 5 leading zeros and B should
    // be 5 << 5 = 0xa0, with its top bit set.
    if (clause == "formal_k_divisor")
        return "B = " + h("B", X) + ", not |b| << sb = " + h("f_B", X);
    if (clause == "formal_k_odd")
        return "the odd multiples' registers do not hold 3 B, 5 B, 7 B (as far as the digits reach) for B = " +
               h("f_B", X);
    if (clause == "formal_k_carry")
        return "the carry word C is " + h("C", W) + ", not zero without carry-save";
    if (clause == "formal_k_quotient")
        return "Q = " + h("Q", X) + ", QM = " + h("QM", X) + ", not the digits' quotient " + h("f_q", X) +
               " and one less";
    // S and C are printed as two words of W bits, as the registers hold them. The reader has to
    // add them to get the residual.
    if (clause == "formal_k_bound")
        return "the residual S + C (S = " + h("S", W) + ", C = " + h("C", W) +
               ") is beyond |w| <= rho d, or is d, for B = " + h("f_B", X);
    if (clause == "formal_k_meaning")
        return "the residual S + C (S = " + h("S", W) + ", C = " + h("C", W) +
               ") and the digits chosen do not make up the aligned dividend";
    if (clause == "formal_k_aligned")
        return "the aligned dividend X is not |a| shifted by the iterations done";
    // The expected results are worked out here from the operands of the start, f_a and f_b, not
    // from a_r and b_r, which may themselves be wrong.
    if (clause == "formal_k_results") {
        const bool s = v("f_s") != 0;
        const uint64_t a = (uint64_t)v("f_a"), b = (uint64_t)v("f_b");
        return "the design gives quotient " + h("quotient", X) + " remainder " + h("remainder", X) +
               "; RISC-V's is quotient " + hex(exact_at(X, s, false, a, b), X) + " remainder " +
               hex(exact_at(X, s, true, a, b), X);
    }
    // The order of these tests has no effect on the output: explain_whole calls once per broken
    // clause, in the array's order.
    if (clause == "formal_lemma_mid")
        return "after the clock's first iteration, the residual and the digits do not make up the aligned dividend";
    if (clause == "formal_k_held")
        return "the results change from quotient " + h("f_q_was", X) + " remainder " + h("f_r_was", X) + " to " +
               h("quotient", X) + " " + h("remainder", X) + " while they must hold";
    // A clause without a message of its own is reported by its bare name, so a new entry in the
    // array still shows up.
    return clause;
}

std::vector<std::string> explain_whole(const divider &d, const counterexample &c)
{
    // The counterexample is a pair of clocks: the state before the step and the state after it.
    // The clauses are judged in the second.
    const std::map<std::string, u128> &was = c.clock[0], &is = c.clock[1];
    const int X = d.xlen;
    std::string faults;
    for (const char *clause : clauses) {
        auto it = is.find(clause);
        // A clause breaks when its wire is there and reads 0; one that is absent is passed over.
        // Several broken clauses are joined with "; ".
        if (it != is.end() && !it->second)
            faults += (faults.empty() ? "" : "; ") + broken(d, clause, was, is);
    }
    // A counterexample in which no clause reads 0 is put down to busy, which has no entry in the
    // array.
    if (faults.empty()) {
        const bool busy = is.count("busy") && is.at("busy");
        faults = std::string("busy is ") + (busy ? "high" : "low") + " against the run's clocks";
    }
    // Without a run in progress there are no operands to name or to give to the model, so the
    // faults are the whole answer.
    if (!is.count("f_run") || !is.at("f_run"))
        return { "before any start since the reset: " + faults };
    const bool s = is.at("f_s") != 0;
    const uint64_t a = (uint64_t)is.at("f_a"), b = (uint64_t)is.at("f_b");
    const int age = (int)is.at("f_age");
    std::string line = std::string(s ? "signed " : "unsigned ") + hex(a, X) + " / " + hex(b, X) +
                       ", clock " + std::to_string(age) + " after the start (done due at " +
                       std::to_string((int)is.at("f_L")) + "): " + faults;
    // The model runs on the same operands and is compared with the exact results, not with the
    // design's outputs. If the model is right, the table can do this division and the design is
    // where to look; if it is wrong, its own results are printed.
    const div_result m = srt_divide(a, b, s, d);
    const uint64_t q = exact_at(X, s, false, a, b), r = exact_at(X, s, true, a, b);
    const std::string model = m.quotient == q && m.remainder == r
                                  ? "the model divides these operands right: the design differs from the model"
                                  : "the model gives quotient " + hex(m.quotient, X) + " remainder " +
                                        hex(m.remainder, X) + ", not RISC-V's";
    return { line, model };
}
