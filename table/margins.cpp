// The spans of admissible estimates and the threshold ranges of a selection table.
#include "margins.h"

std::vector<row_margins> table_margins(const srt_model &m)
{
    int rows = 1 << m.dbits, half = 1 << (m.wbits - 1), digits = 2 * m.a + 1;
    std::vector<row_margins> out(rows);
    for (int row = 0; row < rows; row++) {
        row_margins &r = out[row];
        r.span_lo.assign(digits, half);
        r.span_hi.assign(digits, -half - 1);
        for (int e = -half; e < half; e++) {
            int key = make_key(m, row, e);
            if (!key_reachable(m, key))
                continue;
            for (int k = -m.a; k <= m.a; k++) {
                if (!digit_admissible(m, key, k, nullptr))
                    continue;
                int &lo = r.span_lo[k + m.a], &hi = r.span_hi[k + m.a];
                lo = e < lo ? e : lo;
                hi = e;
            }
        }
        // m_k: the estimates from m_k up take k, so m_k >= span_lo(k); those
        // below take k - 1, so m_k - 1 <= span_hi(k - 1). A digit admissible
        // nowhere in the row is skipped, its two thresholds equal: then the
        // nearest digits above and below that are admissible somewhere bound
        // both. Neither end is ever the row's last reachable estimate: the
        // lowest reachable box reaches y = -radix*rho*d at its right edge,
        // which only -a keeps, and the highest y = radix*rho*d, which only a
        // keeps; so -a and a are never skipped.
        auto empty = [&](int k) { return r.span_lo[k + m.a] > r.span_hi[k + m.a]; };
        for (int k = m.a; k > -m.a; k--) {
            int up = k, down = k - 1;
            while (up < m.a && empty(up))
                up++;
            while (down > -m.a && empty(down))
                down--;
            r.th_lo.push_back(r.span_lo[up + m.a]);
            r.th_hi.push_back(r.span_hi[down + m.a] + 1);
        }
    }
    return out;
}

bool row_thresholds(const srt_table &t, int row, std::vector<int> *th)
{
    const srt_model &m = t.m;
    int half = 1 << (m.wbits - 1);
    th->assign(2 * m.a, 0);
    int last = -m.a - 1, top = -half - 1;
    for (int e = -half; e < half; e++) {
        int key = make_key(m, row, e);
        if (!key_reachable(m, key))
            continue;
        int k = t.digit[key];
        if (k < last)
            return false;
        for (int j = last + 1 > -m.a + 1 ? last + 1 : -m.a + 1; j <= k; j++)
            (*th)[m.a - j] = e; // the first estimate that reaches j
        last = last > k ? last : k;
        top = e;
    }
    if (last < -m.a)
        return false;
    for (int j = last + 1; j <= m.a; j++)
        (*th)[m.a - j] = top + 1;
    return true;
}
