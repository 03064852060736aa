// The widths that admit a selection table: the narrowest estimate, existence, and the front of divisor and fraction bits.
#ifndef TABLE_FRONT_H
#define TABLE_FRONT_H
#include <vector>

#include "srt_table.h"

// The narrowest estimate (1 to MAX_WBITS bits) that holds every reachable
// estimate of m's other widths, or 0 when none within the model's limits does.
int narrowest_estimate(srt_model m);

// The narrowest estimate (1 to MAX_WBITS bits) that holds every reachable
// estimate of m's fraction bits, whatever the divisor bits (the reach does
// not depend on them), or 0 when MAX_WBITS bits do not: the width that m
// needs before the limit on key bits counts.
int reach_width(srt_model m);

// Whether a table exists for m, a usable model, as it is.
bool exists_at(const srt_model &m);

// Whether a table exists with dbits and fbits and the narrowest estimate that
// holds them; *wbits gets that width (0 when there is none).
bool exists_with(srt_model m, int dbits, int fbits, int *wbits);

// A point of the front: a table exists, and neither width can be cut alone.
struct widths {
    int dbits, fbits, wbits;
};

// The front for m's radix, digits and residual form (its widths do not
// count), fewest divisor bits first, from 0 to MAX_DBITS divisor bits.
std::vector<widths> width_front(const srt_model &m);

#endif
