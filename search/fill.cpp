// The safe fill of a table's don't-care keys.
#include "fill.h"

#include <vector>

// Gathers each row's reachable estimates, then copies digits in place from reachable keys to
// unreachable ones; no key is both read and written, so the order of copies cannot change the
// result.
void fill_safe(srt_table *t)
{
    const srt_model &m = t->m;
    int rows = 1 << m.dbits, n = 1 << m.wbits, half = n / 2;
    for (int row = 0; row < rows; row++) {
        std::vector<int> reach;  // the row's reachable estimates, rising
        for (int e = -half; e < half; e++)
            if (key_reachable(m, make_key(m, row, e)))
                reach.push_back(e);
        // With no reachable estimate, reach[0] below would read an empty vector.
        if (reach.empty())
            continue;
        // Index of the first reachable estimate not below e; it only moves forward, as both rise.
        size_t next = 0;
        for (int e = -half; e < half; e++) {
            while (next < reach.size() && reach[next] < e)
                next++;
            if (next < reach.size() && reach[next] == e)
                continue;
            // With -2 and 2 reachable around e = 0, both distances are 2 and <= picks -2.
            int near;
            if (next == 0)
                near = reach[0];
            else if (next == reach.size())
                near = reach.back();
            else
                near = e - reach[next - 1] <= reach[next] - e ? reach[next - 1] : reach[next];
            t->digit[make_key(m, row, e)] = t->digit[make_key(m, row, near)];
        }
    }
}
