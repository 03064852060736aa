// The mutation score: what a set of vector lines is worth against a table,
// by the single-entry flaws of the table that its divisions expose.
#ifndef VECTORS_SCORE_H
#define VECTORS_SCORE_H

#include "divider.h"
#include "key_search.h"
#include "vectors.h"

#include <cstdint>
#include <string>
#include <vector>

// A line of a vector file, its result already checked.
struct scored_line {
    const op_info *op;
    uint64_t a, b, want;
};

// A mutant that no line kills survives when some division of the search
// exposes it; else it is harmless when proven that no division's result
// changes, and undecided when neither is known.
enum verdict { KILLED, SURVIVES, HARMLESS, UNDECIDED };

// Why a harmless mutant is: every pair divided (8 bits) and none exposes
// it; reach_keys proves that no division looks its key up; or
// change_harmless proves that the changed digit keeps every division that
// can look the key up within the bound, so every result right.
// With the solver, its proof that no division looks the key up, or that
// the table with the changed digit keeps every division in bounds.
enum harm_proof { NOT_HARMLESS, NO_PAIR, KEY_UNREACHABLE, DIGIT_KEEPS_BOUND, SOLVER_UNREACHABLE, SOLVER_KEEPS_BOUND };

struct mutant_fate {
    int key, digit;
    verdict is;
    harm_proof by = NOT_HARMLESS;
};

struct mutation_score {
    int reachable = 0;      // keys a converging division can touch
    int keys_reached = 0;   // of those, keys that the lines reach
    int exposed = 0;        // mutants that the lines or the search expose: killed or survivors
    int killed = 0;
    int harmless = 0;       // mutants that no division exposes: proven so
    int undecided = 0;      // the others
    bool every_pair = false;  // harmless by dividing every pair, not by the proofs
    std::string proof_stopped;  // why reach_keys proved nothing, "" when it settled or was not needed
    bool stopped_at_budget = false;  // it stopped at its bound on the work
    std::string solver_stopped;      // with the solver: why it left some undecided, "" when it did not
    std::vector<mutant_fate> mutants;  // mutants_of(d)'s, in its order
};

// Runs the lines (ops of d's xlen) under every mutant of d; a mutant is
// killed when some line's result changes. The search of each of ops (with
// the solver when o says so) tells which of the others some division
// exposes.
mutation_score score_lines(const std::vector<scored_line> &lines, const std::vector<const op_info *> &ops,
                           const divider &d, const search_options &o = {});

#endif
