// Exact answers for single keys, from a SAT solver: whether some division
// looks a key up (and with what operands), the divider's iterations unrolled
// bit for bit into CNF and run through CaDiCaL.
#ifndef VECTORS_SAT_REACH_H
#define VECTORS_SAT_REACH_H

#include "divider.h"
#include "key_search.h"
#include "vectors.h"
#include "process.h"

#include <csignal>
#include <string>

enum class sat_found { witness, none, unknown };

struct sat_answer_for_key {
    sat_found is = sat_found::unknown;
    operands by = { 0, 0 };  // witness: a pair of op whose division looks the key up
    std::string why;         // unknown: what stopped the query
    // unknown, of a changed table's question: the solver's divisions that
    // leave -d <= w < d but end right, which pairs near them may not.
    std::vector<operands> ends_right;
};

// The domain of the query: the operands of op (its width d.xlen, not a w
// form), or with op nullptr every divisor and dividend of d.xlen bits,
// signed or unsigned (a signed pair divides its magnitudes, which an
// unsigned pair has too). With digit in -a..a (not d's own at key), only a
// division whose residual there the digit would take out of |w| <= rho d;
// else any that looks the key up. none is a proof only with digit absent
// (NO_DIGIT): no division of the domain looks the key up. Each solver run
// is bounded by its conflicts, so that the answer is the same on every
// machine, and by seconds as well; up to jobs of them run at once, their
// process groups in groups as run_programs takes them.
enum { NO_DIGIT = 99 };
struct solver_limits {
    long conflicts = 200000;
    int seconds = 120;
    int jobs = 1;
    job_groups *groups = nullptr;  // must be given
    // Told, when given, of each run that ends: the runs of the batch so far
    // and in all, with stage as a name for them.
    void (*progress)(const char *stage, size_t done, size_t of) = nullptr;
    const char *stage = "";
};
sat_answer_for_key sat_key_query(const divider &d, int key, const op_info *op, int digit, const solver_limits &lim);

// Several queries, each answered as sat_key_query answers it, every
// alignment of each its own run (and every first step to leave -d <= w < d
// of a changed table's): the answers in the order asked. With harm
// (and a digit), the question is of the table with the entry at key changed
// to digit: a division of op (or of any operands) by a divisor of key's row
// whose residual after a step it runs leaves -d <= w < d, which every
// division of an admissible table keeps and which the last correction
// mends. A witness is such a division whose result the change makes wrong;
// none proves that no division's result changes.
struct key_question {
    int key;
    const op_info *op;
    int digit;
    bool harm = false;
};
std::vector<sat_answer_for_key> sat_key_queries(const divider &d, const std::vector<key_question> &qs,
                                                const solver_limits &lim);

// The CNF of that query for one alignment t of the dividend (t_min..align),
// in DIMACS (for a table that the exact check admits, each step's residual
// is held to |w| <= rho d, which every division of such a table keeps), and how a model's variables give the normalised operands:
// A and B's variables, xlen each, least significant first (for the suite).
struct key_query_cnf {
    std::string dimacs;
    std::vector<int> a_vars, b_vars;
    int zero_shift_var = 0;  // signed domain: true when the dividend is MIN itself (its shift 0)
    bool trivially_false = false;
};
// With harm, the changed table's question; with at_step too, whether the
// first step whose result leaves -d <= w < d is that one (each step before
// it held within, which makes the query far easier to refute).
key_query_cnf key_query(const divider &d, int key, const op_info *op, int digit, int t, bool harm = false,
                        int at_step = 0);

// The normalised operands A, B (top bits set) fixed in the same encoding,
// every step's estimate bits as outputs: the suite holds the encoding to
// the model with it. est_vars[j-1] are step j's estimate bits.
struct steps_cnf {
    std::string dimacs;
    std::vector<std::vector<int>> est_vars;
};
steps_cnf steps_query(const divider &d, uint64_t A, uint64_t B, int t, int steps);

// Removes the folder and files of the solver's queries that run, if any:
// for a handler of SIGINT, SIGTERM or SIGHUP, after it has ended the
// solvers' groups (it only unlinks and removes what it noted).
void remove_solver_files();

#endif
