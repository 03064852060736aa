// divvec's operand sets, the search of the table's cells and the mutation score.
#ifndef VECTORS_CELLS_H
#define VECTORS_CELLS_H

#include "divider.h"
#include "vectors.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// A divider d here is any that make_divider gives, at the op's xlen: 64 for
// riscv_ops, 32 for rv32_ops.

// The reference divider's result: the operations of the divider's width as
// srt_divide gives them; the w forms, on a 64-bit divider, divide the 32-bit
// operands, sign-extended when signed and zero-extended when not, and
// sign-extend the low 32 bits of the result.
uint64_t divide(const op_info &op, const divider &d, uint64_t a, uint64_t b, step_fn on_step = nullptr,
                void *ctx = nullptr);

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

// Searches pairs that reach every reachable key of d and expose each mutant
// where one can; always the same result for the same op and table.
cell_search search_cells(const op_info &op, const divider &d);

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

// A mutant that no line kills survives when some division of the search
// exposes it; else it is harmless when reach_keys proves that no division
// looks its key up, and undecided when not.
enum verdict { KILLED, SURVIVES, HARMLESS, UNDECIDED };

struct mutant_fate {
    int key, digit;
    verdict is;
};

struct mutation_score {
    int reachable;      // keys a converging division can touch
    int keys_reached;   // of those, keys that the lines reach
    int harmless;       // mutants that the search of no line's op exposes, at keys proven unreachable
    int undecided;      // the others that it does not expose
    std::vector<mutant_fate> mutants;
};

// Runs the lines under every mutant of d; a mutant is killed when some
// line's result changes. The search of each of ops tells which of the
// others some division exposes.
mutation_score score_lines(const std::vector<scored_line> &lines, const std::vector<const op_info *> &ops,
                           const divider &d);

#endif
