// The least-logic search: a proven threshold table whose selection logic is small.
#ifndef TABLE_COST_H
#define TABLE_COST_H
#include <vector>

#include "srt_table.h"

// Per row and per digit boundary k = a, a-1, ..., -a+1 (th's order), the
// whole thresholds m_k that keep every reachable key of the row on an
// admissible digit: lo <= m_k <= hi. Relies on admissible digits forming
// an interval that climbs with the estimate; the result is checked anyway.
struct threshold_range {
    int lo, hi;
};

// False when some reachable key admits no digit at all (then no table
// exists). Otherwise fills r (2a entries per row) and returns whether every
// range is non-empty and each row can fall strictly, so that a threshold
// table exists.
bool threshold_ranges(const srt_model &m, std::vector<threshold_range> *r);

// Whether a table exists for m: every reachable key admits a digit and the
// thresholds can fall strictly in every row.
bool table_exists(const srt_model &m);

// The size the proxy gives a table's logic: the nodes of the shared reduced
// ordered decision diagram of the case form's code bits, summed over a fixed
// set of variable orders (the estimate bits and the divisor bits each most
// significant first, interleaved). Grows with the logic that synthesis
// keeps; exact for a given table.
long logic_cost(const srt_table &t);

// Thresholds (th's layout) for m with the least logic the search finds:
// in every boundary column, as few distinct thresholds as the ranges allow
// (rows sharing one comparison), the roundest values among equals, then
// the column choices that minimise logic_cost. False when no table exists.
bool least_logic_thresholds(const srt_model &m, std::vector<int> *th);

#endif
