// Thresholds of an admissible table for the table tests: each the middle of the range that the margins give it.
#ifndef TESTS_MIDDLE_H
#define TESTS_MIDDLE_H

#include "margins.h"

#include <vector>

inline std::vector<int> middle_thresholds(const srt_model &m)
{
    std::vector<int> th;
    for (const row_margins &r : table_margins(m))
        for (size_t i = 0; i < r.th_lo.size(); i++)
            th.push_back(r.th_lo[i] + (r.th_hi[i] - r.th_lo[i]) / 2);
    return th;
}

#endif
