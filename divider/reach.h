// Keys that no division can look up, proven in exact integers: a sound
// over-approximation of the states a divider reaches.
#ifndef DIVIDER_REACH_H
#define DIVIDER_REACH_H

#include "divider.h"

#include <string>
#include <vector>

// may[key] false: no division of d, of any operands, signed or unsigned, at
// d.xlen, looks the key up; proven for d's own table, iteration by
// iteration, from the residuals y and the ratios y / d that each estimate of
// a row can see, with the carry-save estimate's own recurrence, then each
// row's keys again from the bits of the two words just below the estimate's
// window, stepped exactly through the compressor. True: not
// proven either way; only keys that key_reachable admits, when the analysis
// settled. When the proof cannot be had (a digit that may let the residual
// leave |w| <= rho d, or more work than the bound below), every key is true
// and why says what stopped it.
struct key_reach {
    std::vector<bool> may;   // key_count(d.t.m) entries
    std::string why;         // "" when the analysis settled
    bool budget = false;     // it stopped at its bound on the work, not at a digit
};

key_reach reach_keys(const divider &d);
// The same within max_visits visits of one estimate's cell from another
// (reach_keys allows 2^28; every design of the test grid needs below 2^24):
// past them, every key is true and why says the bound. An iteration that
// would visit more than 2^22 cells one by one joins its states on a segment
// tree instead, coarser but in n log n, so that a table of 15-bit estimates
// settles in seconds and the bound is met only by a row that needs more
// than 2^28 such iterations' estimates.
key_reach reach_keys(const divider &d, long long max_visits);

// Whether the entry at key changed to digit changes no division's result at
// d.xlen: true when proven so, by the analysis of the key's row run with the
// changed entry, which must settle with every step of every division of the
// row keeping -rho d <= w < d (w = d would leave the remainder d), so that
// each ends as an admissible table's does. False when not proven, within
// max_visits as reach_keys counts them (the default, reach_keys's bound).
bool change_harmless(const divider &d, int key, int digit);
bool change_harmless(const divider &d, int key, int digit, long long max_visits);

// How many keys reach_keys proves unreachable among those key_reachable admits.
int unreachable_count(const divider &d, const key_reach &r);

#endif
