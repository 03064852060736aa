// divvec's operand sets, the search of the table's cells and the mutation score.
#ifndef DIVIDER_CELLS_H
#define DIVIDER_CELLS_H

#include "divider.h"
#include "vectors.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// The reference divider's result: the 64-bit forms as srt_divide gives them;
// the w forms divide the 32-bit operands, sign-extended when signed and
// zero-extended when not, and sign-extend the low 32 bits of the result.
uint64_t divide(const op_info &op, const div_table &t, uint64_t a, uint64_t b,
                void (*on_step)(const div_step &s, void *ctx) = nullptr, void *ctx = nullptr);

// The width's edge operands, canonical, each once, closed under negation.
std::vector<uint64_t> corner_operands(const op_info &op);

// An operand of uniformly random bit length, 0..width (0..width-1 with a
// random sign when signed), from the engine's raw output alone.
uint64_t random_operand(std::mt19937_64 &g, const op_info &op);

struct operands { uint64_t a, b; };

// A table entry changed to a digit that makes it inadmissible.
struct mutant {
    int key, digit;
    bool exposed;      // a pair was found whose result the change makes wrong
    operands by;       // that pair
    int tries;         // pairs tried on it so far
};

// What the search found for one op and table.
struct cell_search {
    std::vector<int> reachable;                // the keys a converging division can touch
    std::vector<std::vector<operands>> reach;  // per key, pairs found that reach it
    std::vector<mutant> mutants;               // per reachable key, in key order
};

// Searches pairs that reach every reachable key of t and expose each mutant
// where one can; always the same result for the same op and table.
cell_search search_cells(const op_info &op, const div_table &t);

// One or more pairs per key reached: the pairs that expose its mutants, or
// one that reaches it; in key order, each pair once.
std::vector<operands> cell_pairs(const cell_search &s);

int keys_covered(const cell_search &s);
int reachable_count(const cell_search &s);

// A line of a vector file, its result already checked.
struct scored_line {
    const op_info *op;
    uint64_t a, b, want;
};

enum verdict { KILLED, SURVIVES, UNEXPOSABLE };

struct mutant_fate {
    int key, digit;
    verdict is;
};

struct mutation_score {
    int reachable;      // keys a converging division can touch
    int keys_reached;   // of those, keys that the lines reach
    int unexposable;    // mutants that the search of no line's op exposes
    std::vector<mutant_fate> mutants;
};

// Runs the lines under every mutant of t; a mutant is killed when some
// line's result changes. The search of each of ops tells which of the
// others some division exposes.
mutation_score score_lines(const std::vector<scored_line> &lines, const std::vector<const op_info *> &ops,
                           const div_table &t);

#endif
