// Where each digit of a selection table may be chosen, and the thresholds that keep a table admissible.
#ifndef TABLE_MARGINS_H
#define TABLE_MARGINS_H
#include "srt_table.h"

#include <vector>

// One row of the table, estimates in units of 2^-fbits. Within a row the
// estimates where a digit is admissible are one run: the box of a larger
// estimate breaks a digit's upper bound wherever a smaller one does, and
// the reverse for the lower bound.
struct row_margins {
    std::vector<int> span_lo, span_hi;  // index k + a: the reachable estimates where digit k
                                        // is admissible; lo > hi when there are none
    // Index a - k, k = a..-a+1: the thresholds m_k (the least estimate that
    // selects k rather than k - 1) that keep every reachable estimate between
    // the neighbouring thresholds admissible, while those lie in their own
    // ranges; lo > hi when none does. A digit admissible nowhere in the row
    // is skipped: its two thresholds share one range.
    std::vector<int> th_lo, th_hi;
};

// Every row, in order, for a usable model.
std::vector<row_margins> table_margins(const srt_model &m);

// The thresholds of one row of t, in the order m_a..m_(-a+1), when its
// reachable estimates select digits that never fall as the estimate rises
// (the unreachable ones do not count): m_k is then the least reachable
// estimate whose digit is k or more, or one past the row's reachable
// estimates when there is none. False when the digits fall somewhere or the
// row has no reachable estimate.
bool row_thresholds(const srt_table &t, int row, std::vector<int> *th);

#endif
