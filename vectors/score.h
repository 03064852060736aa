// The mutation score: what a set of vector lines is worth against a table,
// by the single-entry flaws of the table that its divisions expose.
#ifndef VECTORS_SCORE_H
#define VECTORS_SCORE_H

#include "divider.h"
#include "vectors.h"

#include <cstdint>
#include <vector>

// A line of a vector file, its result already checked.
struct scored_line {
    const op_info *op;
    uint64_t a, b, want;
};

// A mutant that no line kills survives when some division of the search
// exposes it; else it is harmless when no division can expose it (every
// pair divided at 8 bits, or reach_keys proves that no division looks its
// key up), and undecided when neither is known.
enum verdict { KILLED, SURVIVES, HARMLESS, UNDECIDED };

struct mutant_fate {
    int key, digit;
    verdict is;
};

struct mutation_score {
    int reachable = 0;      // keys a converging division can touch
    int keys_reached = 0;   // of those, keys that the lines reach
    int harmless = 0;       // mutants that no division exposes: proven so
    int undecided = 0;      // the others that the search does not expose
    bool every_pair = false;  // harmless by dividing every pair, not by reach_keys
    std::vector<mutant_fate> mutants;  // mutants_of(d)'s, in its order
};

// Runs the lines (ops of d's xlen) under every mutant of d; a mutant is
// killed when some line's result changes. The search of each of ops tells
// which of the others some division exposes.
mutation_score score_lines(const std::vector<scored_line> &lines, const std::vector<const op_info *> &ops,
                           const divider &d);

#endif
