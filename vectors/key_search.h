// divvec's keys set: the search for pairs that reach each key of the table
// that a division can reach, and that expose each of its mutants.
#ifndef VECTORS_KEY_SEARCH_H
#define VECTORS_KEY_SEARCH_H

#include "divider.h"
#include "reach.h"
#include "vectors.h"
#include "process.h"

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

// A divider d here is any that make_divider gives, at the op's xlen: 64 for
// riscv_ops, else that of ops_of_xlen.

// The reference divider's result: the operations of the divider's width as
// srt_divide gives them; the w forms, on a 64-bit divider, divide the 32-bit
// operands, sign-extended when signed and zero-extended when not, and
// sign-extend the low 32 bits of the result.
uint64_t divide(const op_info &op, const divider &d, uint64_t a, uint64_t b, step_fn on_step = nullptr,
                void *ctx = nullptr);

struct operands { uint64_t a, b; };

// A table entry changed to a digit that makes it inadmissible.
struct mutant {
    int key = 0, digit = 0;
    bool exposed = false;  // a pair was found whose result the change makes wrong
    operands by = { 0, 0 };  // that pair
    int tries = 0;         // pairs tried on it so far
};

// The keys that a converging division can touch, in key order, and the
// mutants of each: every digit but the table's own that makes the key
// inadmissible, in key order.
struct table_mutants {
    std::vector<int> reachable;
    std::vector<mutant> mutants;
};
table_mutants mutants_of(const divider &d);

// What the search found for one op and table.
struct key_search {
    table_mutants t;
    std::vector<std::vector<operands>> reach;  // per key, pairs found that reach it
    bool every_pair = false;                   // every pair of operands divided: exposed is exact
    // With the solver: per key, 1 when it proves that no division of any
    // operands looks the key up; its queries, and why it stopped short of a
    // key or mutant it was to decide ("" when it decided every one).
    std::vector<char> solver_unreachable;
    std::vector<char> solver_harmless;  // per mutant, 1: the changed table ends every division right
    int solver_queries = 0;
    std::string solver_stopped;
    // reach_keys of the divider, when the search needed it (proven true): the
    // score's too, so that it runs once.
    bool proven = false;
    key_reach proof;
};

// The solver's part of a search: off by default.
struct search_options {
    bool solve = false;               // ask CaDiCaL about each mutant the search leaves unexposed
    int most_queries = 400;           // at most this many queries in one search
    long conflicts = 200000;          // each query's bound: the same answers on every machine
    int jobs = 1;                     // solver runs at once
    job_groups *groups = nullptr;     // their process groups, for run_programs; needed with solve
    void (*progress)(const char *stage, size_t done, size_t of) = nullptr;  // as solver_limits takes it
    bool lift = true;                 // try the witnesses of the narrower dividers of the table
    bool edge_runs = true;            // the aims at the rows' edges and the climbs (a lift's narrower searches skip them)
};

// Searches pairs that reach every reachable key of d and expose each mutant
// where one can; always the same result for the same op, table and options.
// At 8 bits it divides every pair of operands instead, so that a mutant is
// exposed when and only when some division exposes it. With o.solve, each
// mutant left unexposed at a key that reach_keys does not rule out goes to
// the solver (the op's own width only): first whether any division looks
// its key up at all, then for a division that the mutant makes wrong,
// which joins the pairs.
key_search search_keys(const op_info &op, const divider &d, const search_options &o = {});

// One or more pairs per key reached: the pairs that expose its mutants, or
// one that reaches it; in key order, each pair once.
std::vector<operands> key_pairs(const key_search &s);

// The distinct keys that one division looks up, in the order first looked
// up, for the runs of many divisions: marks holds, per key, the number of
// the last division that looked it up.
struct division_keys {
    std::vector<unsigned> marks;  // key_count entries
    unsigned last = 0;
    std::vector<int> keys;        // the last division's
    explicit division_keys(const divider &d);
};
// Divides op's a by b on d into k.keys.
void keys_of(const op_info &op, const divider &d, operands p, division_keys *k);

#endif
