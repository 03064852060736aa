// The proof of a combinational part with CaDiCaL: Yosys writes the part's assertions under its assumptions as AIGER, srtprove turns that into CNF, CaDiCaL decides it.
#ifndef PROVE_ENGINE_H
#define PROVE_ENGINE_H
#include <string>
#include <vector>

#include "prove.h"

// The Yosys script of a part for CaDiCaL: the design as proof_script
// prepares it, but with the table read as a ROM (far smaller logic),
// every undefined value and every register freed made an input, the
// witnesses of witness_script, then the part as gates in proof.aag
// (ASCII AIGER: assertions as bad-state properties, assumptions as
// invariant constraints).
std::string miter_script(const divider &d, int k, proof_part part, bool const_time = false);

// The CNF (DIMACS) of an ASCII AIGER file of a combinational part: no
// latch, no justice or fairness property, one bad-state property or more:
// for a counterexample, satisfiable exactly when some input meets every
// constraint and makes some bad-state property high; for the assumptions,
// exactly when some input meets every constraint. false with *why when aag
// is not such a file.
// With invariant (an output's index) the file may have latches, and the
// CNF is one clock of induction: two copies of the logic, the second's
// latches the first's next values, the constraints in both, that output
// high in the first and (for a counterexample) some bad-state property
// high in the second. With property (an index), that property alone: each
// part's properties are proven one by one, each a smaller question for
// the solver (the whole divider's 64-bit clock: its hardest clause in 3
// minutes, all of them at once in more than 13).
// With lemmas (outputs' indices, of an induction), each of those outputs
// held high in the second frame; with lemma (one of them), none is held
// and that output low in the second frame is the goal, no property. A
// lemma so proven from the invariant alone is true of every state a clock
// reaches from it, so every property's proof may hold it.
enum class cnf_goal { counterexample, assumptions };
bool aiger_cnf(const std::string &aag, std::string *cnf, std::string *why,
               cnf_goal goal = cnf_goal::counterexample, long invariant = -1, long property = -1,
               const std::vector<long> &lemmas = {}, long lemma = -1);

// The number of bad-state properties in an ASCII AIGER file's header, or -1.
long aiger_properties(const std::string &aag);

// What a SAT solver's run says, by the SAT competition's rules: unsat only
// for exit 20 and an "s UNSATISFIABLE" line, sat only for exit 10 and an
// "s SATISFIABLE" line; anything else is no answer, with why.
enum class sat_answer { unsat, sat, none };
sat_answer solver_answer(const program_run &r, std::string *why);

// A part with CaDiCaL on files (design_files'), each program given at most
// seconds, up to jobs CaDiCaLs at once (one a property, in slots of
// groups): proven (CaDiCaL's UNSAT for every property, its SAT for the
// assumptions alone, and every witness), vacuous, no verdict, or
// disproven, whose counterexample only Yosys's own sat gives (cx empty
// here). dir is removed again.
proof_verdict cadical_part(const divider &d, int k, const std::vector<work_file> &files, proof_part part,
                           int seconds, int jobs, job_groups *groups, work_dir *dir, bool const_time = false);

#endif
