// The SAT proof of whole runs of the design at a small word length: srtdiv_run.v's script and its verdict.
#include "prove.h"
#include "vectors.h"

#include <cinttypes>
#include <cstdio>
#include <map>
#include <sstream>

// Builds the Yosys script for one proof, runs it, and turns the log into a verdict and sentences
// for the user. prove_run joins the steps: run_script writes the script, run_yosys runs it, and
// read_run_verdict reads the log back. Both ends share one numbering of steps: the start is set at
// step 2, so L cycles after it is step 3 + L. run_premises is shared too, by the script's witness
// part and by the reading of the log. A disproven run carries a run_counterexample, which
// explain_run compares with the exact results and with the C++ model.
std::string run_script(const divider &d, int k, bool const_time)
{
    // Steps: 1 resets or ends what ran before, 2 starts, 3 prepares, done at
    // 3 + ceil(n / K) + 2 at the latest (always so in constant time); one
    // step more sees the results hold.
    const int most = constant_clocks(d, k);
    // A done after L cycles shows at step 3 + L, so the latest is at step most + 3 and the extra
    // step makes most + 4. With most = 6, done comes by step 9 and the sequence has 10 steps.
    const std::string runs = " -seq " + std::to_string(most + 4) + " -set-at 1 steps 0 -set-at 2 start 1";
    // The design is read without its own formal section: only the wrapper's
    // assertions are proven here. The passes after flatten only simplify.
    return "read_verilog srtdiv.v srt_iter.v srt_qsel.v\n"
           "read_verilog -formal srtdiv_run.v\n"
           "hierarchy -top srtdiv_run" +
           design_chparams(d, k) + (const_time ? " -chparam CONST_TIME 1" : "") +
           "\nproc -norom\nflatten\nopt -full\nwreduce\nopt_clean\nopt -full\n"
           "sat" + runs + " -set-assumes -prove-asserts -prove-skip 1"
           " -show a -show b -show sign -show quotient -show remainder -show done -show busy\n" +
           witness_script(runs, true, run_premises());
}

std::vector<premise> run_premises()
{
    // Each entry is a wire, a value and the words for it. A proof that succeeds counts only as far
    // as witnesses_found confirms these in the log, so that assertions whose condition is never
    // met do not pass as proven.
    return { { "taken", 0, "no start taken yet" },
             { "taken", 1, "a start taken" },
             { "formal_due", 1, "the cycle in which done is due" },
             { "formal_held", 1, "a cycle after done's" },
             { "formal_from_reset", 1, "a run from a reset" },
             { "formal_from_idle", 1, "a run from an idle state without a reset" },
             { "formal_at_done", 1, "a start in the cycle done rises" } };
}

// The values that sat -show prints, per step and name: lines of the form
// "  2 \a   253   fd   11111101" (step, name, decimal, hex, binary).
typedef std::map<int, std::map<std::string, uint64_t>> shown_values;

static shown_values values_of(const std::string &log)
{
    // Headings and other text fail the sscanf and are skipped. The example line above gives
    // v[2]["a"] = 253, read from the hex column; the decimal one is matched but not used.
    shown_values v;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        int step;
        char name[32], dec[32], hex[32];
        if (sscanf(line.c_str(), "%d \\%31s %31s %31s", &step, name, dec, hex) != 4)
            continue;
        char *end;
        unsigned long long x = strtoull(hex, &end, 16);
        // A token with a character that is not a hex digit leaves its name absent rather than half
        // read, and read_run_verdict asks with count before it relies on a name.
        if (*end == '\0')
            v[step][name] = x;
    }
    return v;
}

run_verdict read_run_verdict(const std::string &log)
{
    // Starting from no_verdict lets the early returns below set just the reason.
    run_verdict r{ proof_end::no_verdict, {}, "" };
    const std::string proof = proof_lines(log);
    if (proof.find("SAT proof finished - no model found: SUCCESS!") != std::string::npos) {
        // The solver's success is not yet the result: the witnesses decide how the proof ends.
        // They are looked for in the whole log, not in the proof's lines alone.
        r.end = witnesses_found(log, run_premises(), &r.why);
        return r;
    }
    if (proof.find("SAT proof finished - model found: FAIL!") == std::string::npos) {
        r.why = "Yosys's log holds no verdict of the proof";
        return r;
    }
    shown_values v = values_of(proof);
    // v[2] and v[3] may insert empty entries. That is harmless to the references, since a std::map
    // keeps them valid when it grows.
    const auto &start = v[2];
    if (!start.count("a") || !start.count("b") || !start.count("sign")) {
        r.why = "Yosys's counterexample lacks the operands";
        return r;
    }
    run_counterexample &c = r.cx;
    const auto &next = v[3];
    // A start that is taken shows as busy one step later, at step 3. If the log shows no busy
    // there, the start counts as taken, so that the run is still examined. A done already high at
    // step 2 marks a start in the cycle done rises.
    c = { start.at("a"), start.at("b"), start.at("sign") != 0, !next.count("busy") || next.at("busy") != 0,
          start.count("done") && start.at("done") != 0, false, 0, 0, 0, 0 };
    auto value = [](const std::map<std::string, uint64_t> &at, const char *name) {
        return at.count(name) ? at.at(name) : 0;
    };
    // The map goes through the steps in ascending order, so the first done met after the start is
    // the earliest one.
    for (const auto &step : v) {
        if (!c.taken)
            break; // what done says then is of another start's
        // Keeps the first cycle at which a result differs from its value at step 2: a change first
        // seen at step 6 gives 3. Zero stands for no change.
        if (step.first > 2 && !c.changed && (value(step.second, "quotient") != value(start, "quotient") ||
                                             value(step.second, "remainder") != value(start, "remainder")))
            c.changed = step.first - 3;
        auto done = step.second.find("done");
        if (step.first > 2 && done != step.second.end() && done->second) {
            c.done = true;
            // Step 2 holds start; the edge after step 3 + L - 1 raises done, L cycles on.
            c.cycle = step.first - 3;
            c.quotient = value(step.second, "quotient");
            c.remainder = value(step.second, "remainder");
            if (c.changed == c.cycle)
                c.changed = 0; // as done rises: in time
            break;
        }
    }
    // This holds also when the loop found no done: c.done is then still false, and explain_run
    // reports that.
    r.end = proof_end::disproven;
    return r;
}

run_verdict prove_run(const divider &d, int k, bool const_time, const std::vector<work_file> &rtl, int seconds,
                      volatile sig_atomic_t *group, work_dir *dir)
{
    yosys_run y = run_yosys(design_files(d, rtl), run_script(d, k, const_time), {}, seconds, group, dir);
    // The folder goes whether or not the run succeeded. The log is already held in y, so it can
    // still be read below.
    remove_work_dir(dir);
    std::string why = run_failure(y);
    if (!why.empty())
        return { proof_end::no_verdict, {}, why };
    return read_run_verdict(y.log);
}

static std::string hex_of(const divider &d, uint64_t x)
{
    // At 64 bits the text is "0x", 16 digits and the final zero, 19 characters in all. At 8 bits,
    // 253 gives 0xfd.
    char s[20];
    snprintf(s, sizeof s, "0x%0*" PRIx64, d.xlen / 4, x);
    return s;
}

std::vector<std::string> explain_run(const divider &d, int k, bool const_time, const run_counterexample &c)
{
    const std::string kind = c.is_signed ? "signed " : "unsigned ";
    const uint64_t q = exact_at(d.xlen, c.is_signed, false, c.a, c.b);
    const uint64_t r = exact_at(d.xlen, c.is_signed, true, c.a, c.b);
    std::string line = kind + hex_of(d, c.a) + " / " + hex_of(d, c.b) + ": ";
    std::string riscv = "RISC-V's is quotient " + hex_of(d, q) + " remainder " + hex_of(d, r);
    if (!c.taken)
        return { line + "the design, not busy, does not take the start" +
                 (c.at_done ? " in the cycle done rises" : "") + "; " + riscv };
    if (!c.done)
        return { line + "the design gives no done within the run; " + riscv };
    // The model divides the same operands with the same table. Its iteration count gives the cycle
    // to expect, and its results tell a bad table from a bad design.
    const div_result m = srt_divide(c.a, c.b, c.is_signed, d);
    const int promised = const_time ? constant_clocks(d, k) : design_clocks(m.iterations, k);
    line += "the design gives quotient " + hex_of(d, c.quotient) + " remainder " + hex_of(d, c.remainder) +
            " after " + std::to_string(c.cycle) + (c.cycle == 1 ? " cycle" : " cycles");
    // With both results right, the fault is one of time. A change before done is named only if
    // done itself came at the promised cycle; otherwise the wrong cycle is what gets reported.
    if (c.quotient == q && c.remainder == r) {
        if (const_time && c.cycle == promised && c.changed)
            return { line + ", but they change after " + std::to_string(c.changed) +
                     (c.changed == 1 ? " cycle" : " cycles") + ", before done; " + riscv };
        return { line + ", not " + std::to_string(promised) + "; " + riscv };
    }
    line += "; " + riscv;
    // Design and model agree on a wrong answer, so the cause lies in what they share, the table.
    if (m.quotient == c.quotient && m.remainder == c.remainder)
        return { line, "the model divides so too: the table is at fault" };
    return { line, "the model gives quotient " + hex_of(d, m.quotient) + " remainder " + hex_of(d, m.remainder) +
                       ": the design differs from the model" };
}

std::string run_claim(const divider &d, int k, bool const_time)
{
    // For example, n = 5 iterations at K = 2 take 3 clocks, so done is promised after 5 cycles.
    const std::string when = const_time ? std::to_string(constant_clocks(d, k)) +
                                              " cycles after every start (constant time), the results held till then"
                                        : "ceil(n/K) + 2 cycles after the start (1 for a special case)";
    return "whole run (XLEN " + std::to_string(d.xlen) + ", K " + std::to_string(k) +
           "): RISC-V's quotient and remainder for every operand pair, signed and unsigned, when done rises, " +
           when + ", from a reset or any idle state";
}
