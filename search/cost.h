// The least-logic search: a proven threshold table whose selection logic is small.
#ifndef TABLE_COST_H
#define TABLE_COST_H
#include <functional>
#include <vector>

#include "srt_table.h"

// The margins' threshold ranges, row by row in th's layout: lo <= m_k <= hi,
// with the row's thresholds falling or equal, keeps every reachable key of
// the row on an admissible digit. Equal thresholds leave the digit between
// them to no estimate; a digit that no reachable estimate of the row admits
// must be left so: then m_(k+1) = m_k, and m_k is tied.
struct threshold_range {
    int lo, hi;
    bool tied;  // equal to the threshold before it in the row
};

// Fills r and returns whether a threshold table exists: every range is
// non-empty and each row's thresholds can fall or stay, tied ones stay.
bool threshold_ranges(const srt_model &m, std::vector<threshold_range> *r);
bool table_exists(const srt_model &m);

// Whether th (th's layout) keeps to r: every threshold in its range, each
// row's thresholds falling or equal, the tied ones equal.
bool within(const std::vector<threshold_range> &r, const std::vector<int> &th, int per_row);

// Sets threshold i of th to v, and every threshold tied to it with it.
void set_tied(const std::vector<threshold_range> &r, int per_row, size_t i, int v, std::vector<int> *th);

// The size the proxy gives a table's logic: the nodes of the shared reduced
// ordered decision diagram of the case form's code bits, summed over a fixed
// set of variable orders (the estimate bits and the divisor bits each most
// significant first, interleaved; an even spread of them for large
// tables). It follows, roughly, the cells that synthesis keeps.
long logic_cost(const srt_table &t);

// Thresholds (th's layout) for m with the least logic the search finds:
// in every boundary column, as few distinct thresholds as the ranges allow
// (rows sharing one comparison), the roundest values among equals, then
// the column choices that minimise logic_cost. False when no table exists.
bool least_logic_thresholds(const srt_model &m, std::vector<int> *th);

// A measure of a candidate table (thresholds in th's layout) from outside,
// such as a synthesis tool's cell count: false when it failed (and has said
// why).
typedef std::function<bool(const std::vector<int> &th, long long *cost)> measure;

// A climb on the measure from th, a table that keeps to the ranges (as
// within says): the tables one or two thresholds away (a tied run moves as
// one; two among the CLIMB_PAIRED likeliest single moves), the smallest
// logic_cost first and the lesser thresholds first among equals, are
// measured until one costs less than the current; that one is taken and
// the climb goes on, until none does or tries measures (the first of th
// itself) are spent. *th and *cost: the least measured. False when a
// measure fails.
enum { CLIMB_PAIRED = 48 };
bool measured_climb(const srt_model &m, std::vector<int> *th, int tries, const measure &cost_of, long long *cost);

#endif
