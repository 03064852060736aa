// The proof of a combinational part with CaDiCaL: see engine.h.
#include "engine.h"

#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

// The wire of a clocked part's invariant.
static const char *invariant_wire(proof_part part)
{
    return part == proof_part::registers ? "formal_invariant" : "formal_entry";
}

std::string miter_script(const divider &d, int k, proof_part part, bool const_time)
{
    std::string s = part_setup(d, k, part, false, true, const_time);
    // The ROM's memory as logic. Yosys's sat takes an undefined bit as any
    // value and an undriven wire (a register freed) as an input: here both
    // become inputs before any pass could choose a value for them.
    s += "memory_map\nsetundef -anyseq\ndelete t:$anyseq\nsetundef -undriven -expose\nopt_clean\n";
    // The witnesses on the same logic as the proof, before it is gates.
    const std::string clock = clock_flags(part);
    s += witness_script(clock, !clock.empty(), part_premises(part));
    if (clock.empty())
        return s + "opt\ntechmap\nopt -fast\nabc -g AND\nopt_clean\nwrite_aiger -ascii proof.aag\n";
    // A clocked part keeps its flip-flops as latches, plain ones (their
    // enables and resets as gates), and its invariant as an output that
    // the map names: aiger_cnf unrolls one clock. ABC's fast script
    // (measured on the whole divider: at 8 bits 4 s against 24 in all, and
    // no slower a solver at 64; ABC is given the logic between the
    // flip-flops only, never the flip-flops).
    return s + "expose w:" + invariant_wire(part) + " w:formal_lemma_*\nopt -full\nwreduce\nopt_clean\nopt -full\ntechmap\nopt -fast\ndffunmap\nabc -fast -g AND\nopt_clean\n"
               "write_aiger -ascii -map proof.map proof.aag\n";
}

// The index of the output that a write_aiger map names, or -1.
static long map_output(const std::string &map, const std::string &name)
{
    std::istringstream in(map);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind, wire;
        long index, bit;
        if (f >> kind >> index >> bit >> wire && kind == "output" && bit == 0 && wire == name)
            return index;
    }
    return -1;
}

// The indices of the outputs that a write_aiger map names with prefix, in
// the map's order.
static std::vector<long> map_outputs(const std::string &map, const std::string &prefix)
{
    std::istringstream in(map);
    std::string line;
    std::vector<long> found;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind, wire;
        long index, bit;
        if (f >> kind >> index >> bit >> wire && kind == "output" && bit == 0 && wire.rfind(prefix, 0) == 0)
            found.push_back(index);
    }
    return found;
}

// A count or literal of an AIGER file: digits only, and below 2^31.
static bool aiger_number(std::istream &in, unsigned long *x)
{
    std::string t;
    if (!(in >> t) || t.empty() || t.size() > 10 || t.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *x = std::stoul(t);
    return *x < (1UL << 31);
}

long aiger_properties(const std::string &aag)
{
    std::istringstream in(aag.substr(0, aag.find('\n')));
    std::string magic;
    unsigned long n[6];
    in >> magic;
    for (unsigned long &x : n)
        if (!aiger_number(in, &x))
            return -1;
    return magic == "aag" ? (long)n[5] : -1;
}

bool aiger_cnf(const std::string &aag, std::string *cnf, std::string *why, cnf_goal goal, long invariant,
               long property, const std::vector<long> &lemmas, long lemma)
{
    std::istringstream in(aag);
    std::string magic;
    std::string line;
    if (!std::getline(in, line)) {
        *why = "no AIGER header";
        return false;
    }
    std::istringstream head(line);
    unsigned long n[9] = {}; // M I L O A B C J F
    int counts = 0;
    head >> magic;
    while (counts < 9 && aiger_number(head, &n[counts]))
        counts++;
    std::string rest;
    if (magic != "aag" || counts < 5 || (head >> rest)) {
        *why = "not an ASCII AIGER header: " + shown(line);
        return false;
    }
    const unsigned long M = n[0], I = n[1], L = n[2], O = n[3], A = n[4], B = n[5], C = n[6];
    const bool induction = invariant >= 0;
    if ((L && !induction) || n[7] || n[8]) {
        *why = "latches, justice or fairness properties in a combinational part";
        return false;
    }
    if (induction && (unsigned long)invariant >= O) {
        *why = "no output " + std::to_string(invariant) + " for the invariant";
        return false;
    }
    for (long l : lemmas)
        if (!induction || l < 0 || (unsigned long)l >= O) {
            *why = "no output " + std::to_string(l) + " for a lemma of an induction";
            return false;
        }
    if (!B) {
        *why = "no assertion in the part's logic";
        return false;
    }
    if (property >= 0 && (unsigned long)property >= B) {
        *why = "no property " + std::to_string(property);
        return false;
    }
    if (I + L + A > M) {
        *why = "more inputs, latches and gates than variables";
        return false;
    }
    // A variable defined twice, or used before it is defined, would let the
    // clauses exclude inputs (a gate that is its own negation): only a
    // definition of each, in order, is taken.
    std::vector<char> defined(M + 1, 0);
    defined[0] = 1;
    auto literal = [&](unsigned long *x) {
        return aiger_number(in, x) && *x / 2 <= M && defined[*x / 2];
    };
    for (unsigned long i = 0; i < I; i++) {
        unsigned long x;
        if (!aiger_number(in, &x) || x % 2 || x < 2 || x / 2 > M || defined[x / 2]) {
            *why = "input " + std::to_string(i) + ": not a variable of its own";
            return false;
        }
        defined[x / 2] = 1;
    }
    // A latch a line: its variable, its next value, and its reset, which
    // the induction ignores (its first step is any state).
    if (I)
        std::getline(in, line); // the last input's line ends
    std::vector<std::pair<unsigned long, unsigned long>> latches;
    for (unsigned long i = 0; i < L; i++) {
        std::getline(in, line);
        std::istringstream f(line);
        unsigned long x, next, reset;
        const bool two = aiger_number(f, &x) && aiger_number(f, &next);
        const bool third = two && !(f >> std::ws).eof();
        if (!two || x % 2 || x < 2 || x / 2 > M || defined[x / 2] || next / 2 > M ||
            (third && (!aiger_number(f, &reset) || (f >> rest)))) {
            *why = "latch " + std::to_string(i) + ": not a variable of its own and a next value";
            return false;
        }
        defined[x / 2] = 1;
        latches.push_back({ x, next });
    }
    // The outputs, bad-state properties and constraints come before the
    // gates that they may read: checked once the gates are.
    std::vector<unsigned long> ends;
    for (unsigned long i = 0; i < O + B + C; i++) {
        unsigned long x;
        if (!aiger_number(in, &x) || x / 2 > M) {
            *why = "output, property or constraint " + std::to_string(i) + ": no literal";
            return false;
        }
        ends.push_back(x);
    }
    // DIMACS variable v of frame f is AIGER's v + f M; 2 M + 1 is false,
    // for the constant. One frame for a combinational part, two for an
    // induction: the second's latches are the first's next values.
    const int frames = induction ? 2 : 1;
    const unsigned long F = (unsigned long)frames * M + 1;
    auto dimacs = [F, M](unsigned long x, int frame) {
        const unsigned long v = x / 2 ? x / 2 + (unsigned long)frame * M : F;
        return (x % 2 ? "-" : "") + std::to_string(v);
    };
    std::string clauses = "-" + std::to_string(F) + " 0\n";
    unsigned long count = 1;
    for (unsigned long i = 0; i < A; i++) {
        unsigned long g, a, b;
        if (!aiger_number(in, &g) || g % 2 || g < 2 || g / 2 > M || defined[g / 2] || !literal(&a) || !literal(&b)) {
            *why = "gate " + std::to_string(i) + ": not a new variable of defined ones";
            return false;
        }
        defined[g / 2] = 1;
        for (int f = 0; f < frames; f++) {
            const std::string x = dimacs(g, f), nx = dimacs(g ^ 1, f);
            clauses += nx + " " + dimacs(a, f) + " 0\n" + nx + " " + dimacs(b, f) + " 0\n" + x + " " +
                       dimacs(a ^ 1, f) + " " + dimacs(b ^ 1, f) + " 0\n";
            count += 3;
        }
    }
    for (unsigned long x : ends)
        if (!defined[x / 2]) {
            *why = "an output, property or constraint reads an undefined variable";
            return false;
        }
    for (const auto &l : latches) {
        if (!defined[l.second / 2]) {
            *why = "a latch's next value reads an undefined variable";
            return false;
        }
        clauses += dimacs(l.first ^ 1, 1) + " " + dimacs(l.second, 0) + " 0\n" + dimacs(l.first, 1) + " " +
                   dimacs(l.second ^ 1, 0) + " 0\n";
        count += 2;
    }
    // Every constraint holds, in every frame; the invariant in the first;
    // some property is bad in the last.
    for (int f = 0; f < frames; f++)
        for (unsigned long i = 0; i < C; i++)
            clauses += dimacs(ends[O + B + i], f) + " 0\n";
    count += (unsigned long)frames * C;
    if (induction) {
        clauses += dimacs(ends[(unsigned long)invariant], 0) + " 0\n";
        count++;
    }
    // The lemmas, proven apart, hold in the last frame; a lemma's own proof
    // holds none (two lemmas that held each other would prove each other
    // in a state where both are false).
    const bool proving_lemma =
        goal == cnf_goal::counterexample && std::find(lemmas.begin(), lemmas.end(), lemma) != lemmas.end();
    for (long l : lemmas)
        if (!proving_lemma) {
            clauses += dimacs(ends[(unsigned long)l], frames - 1) + " 0\n";
            count++;
        }
    if (proving_lemma) {
        clauses += dimacs(ends[(unsigned long)lemma] ^ 1, frames - 1) + " 0\n";
        count++;
    } else if (goal == cnf_goal::counterexample) {
        for (unsigned long i = 0; i < B; i++)
            if (property < 0 || (unsigned long)property == i)
                clauses += dimacs(ends[O + i], frames - 1) + " ";
        clauses += "0\n";
        count++;
    }
    *cnf = "p cnf " + std::to_string(F) + " " + std::to_string(count) + "\n" + clauses;
    return true;
}

// Whether text has line as one of its lines.
static bool has_line(const std::string &text, const char *line)
{
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        if (l == line)
            return true;
    return false;
}

sat_answer solver_answer(const program_run &r, std::string *why)
{
    switch (r.end) {
    case run_end::cannot_run:
        *why = std::string("cannot run cadical: ") + strerror(r.code) +
               (r.code == ENOENT ? " (Debian's package cadical; --engine yosys proves with Yosys's own solver)" : "");
        return sat_answer::none;
    case run_end::failed:
        *why = std::string("cadical: ") + strerror(r.code);
        return sat_answer::none;
    case run_end::timed_out:
        *why = "cadical: no answer in " + std::to_string(r.code) + " s";
        return sat_answer::none;
    case run_end::signalled:
        *why = "cadical ended by signal " + std::to_string(r.code);
        return sat_answer::none;
    case run_end::cancelled:
        *why = "cadical: not needed";
        return sat_answer::none;
    case run_end::exited:
        break;
    }
    const bool unsat = has_line(r.out, "s UNSATISFIABLE"), sat = has_line(r.out, "s SATISFIABLE");
    if (r.code == 20 && unsat && !sat)
        return sat_answer::unsat;
    if (r.code == 10 && sat && !unsat)
        return sat_answer::sat;
    *why = "no answer from cadical (exit " + std::to_string(r.code) + ")";
    return sat_answer::none;
}

proof_verdict cadical_part(const divider &d, int k, const std::vector<work_file> &files, proof_part part,
                           int seconds, int jobs, job_groups *groups, work_dir *dir, bool const_time)
{
    proof_verdict v{ proof_end::no_verdict, {}, {} };
    v.cx.part = part;
    const bool clocked = !clock_flags(part).empty();
    yosys_run y = run_yosys(files, miter_script(d, k, part, const_time), { "proof.aag", "proof.map" }, seconds,
                            &groups->group[0], dir);
    v.why = run_failure(y);
    const long invariant = clocked && v.why.empty() ? map_output(y.outputs[1], invariant_wire(part)) : -1;
    const long properties = v.why.empty() ? aiger_properties(y.outputs[0]) : -1;
    const std::vector<long> lemmas = clocked && v.why.empty() ? map_outputs(y.outputs[1], "formal_lemma_")
                                                               : std::vector<long>();
    std::string assumed;
    if (v.why.empty() && y.outputs[0].empty())
        v.why = "yosys wrote no proof.aag";
    else if (v.why.empty() && clocked && invariant < 0)
        v.why = std::string("Yosys's proof.map names no output ") + invariant_wire(part);
    else if (v.why.empty() && !aiger_cnf(y.outputs[0], &assumed, &v.why, cnf_goal::assumptions, invariant, -1,
                                         lemmas))
        v.why = "Yosys's proof.aag: " + v.why;
    // A file a property, each with the lemmas: proof0.cnf, proof1.cnf, ...;
    // then a file a lemma, its proof from the invariant alone. They run side
    // by side: a property's UNSAT counts only once every lemma's is in, and
    // a SAT of either kind is a state that the clock reaches from the
    // invariant (the lemmas held in it are true of every such state).
    std::vector<std::vector<std::string>> runs;
    for (long i = 0; v.why.empty() && i < properties + (long)lemmas.size(); i++) {
        std::string cnf;
        const bool is_lemma = i >= properties;
        const std::string name = (is_lemma ? "lemma" + std::to_string(i - properties) : "proof" + std::to_string(i)) +
                                 ".cnf";
        if (!aiger_cnf(y.outputs[0], &cnf, &v.why, cnf_goal::counterexample, invariant, is_lemma ? -1 : i, lemmas,
                       is_lemma ? lemmas[(size_t)(i - properties)] : -1))
            v.why = "Yosys's proof.aag: " + v.why;
        else if (add_work_file(dir, name.c_str(), cnf, &v.why))
            // Tuned for UNSAT, its answer when the part holds (measured:
            // the whole divider's clock in half the time).
            runs.push_back({ "cadical", "-q", "-n", name, "--unsat" });
    }
    if (!v.why.empty() || !add_work_file(dir, "assumptions.cnf", assumed, &v.why)) {
        remove_work_dir(dir);
        return v;
    }
    program_setup setup;
    setup.dir = dir->path;
    // Every property UNSAT, or the first answer that is not.
    sat_answer answer = sat_answer::unsat;
    run_programs(runs, jobs, seconds, groups, setup, [&](size_t, const program_run &r) {
        std::string why;
        const sat_answer a = solver_answer(r, &why);
        if (a == sat_answer::unsat)
            return false;
        if (answer == sat_answer::unsat) {
            answer = a;
            v.why = why;
        }
        return true;
    });
    // The witnesses ran on the logic before it was gates: the gates that
    // CaDiCaL was given must admit the assumptions too, or its UNSAT says
    // nothing. They run as CaDiCaL's default: SAT when they can hold.
    sat_answer assumptions = sat_answer::none;
    if (answer == sat_answer::unsat) {
        std::vector<char *> argv = { const_cast<char *>("cadical"), const_cast<char *>("-q"),
                                     const_cast<char *>("-n"), const_cast<char *>("assumptions.cnf"), nullptr };
        assumptions = solver_answer(run_program(argv.data(), seconds, &groups->group[0], setup), &v.why);
    }
    remove_work_dir(dir);
    switch (answer) {
    case sat_answer::unsat:
        if (assumptions == sat_answer::none)
            break;
        // No counterexample; a proof only if something meets the assumptions.
        v.end = witnesses_found(y.log, part_premises(part), &v.why);
        if (v.end == proof_end::proven && assumptions == sat_answer::unsat) {
            v.why = "the assumptions contradict each other in the gates given to cadical";
            v.end = proof_end::vacuous;
        }
        break;
    case sat_answer::sat:
        v.end = proof_end::disproven;
        break;
    case sat_answer::none:
        break;
    }
    return v;
}
