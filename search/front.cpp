// The widths that admit a selection table, found by the exact check.
#include "front.h"
#include "cost.h"

int narrowest_estimate(srt_model m)
{
    for (m.wbits = 1; m.wbits <= MAX_WBITS && m.dbits + m.wbits <= MAX_KEY_BITS; m.wbits++)
        if (model_error(m).empty())
            return m.wbits;
    return 0;
}

int reach_width(srt_model m)
{
    m.dbits = 0;
    return narrowest_estimate(m);
}

// Whether every row of divisors leaves each threshold a place: for each
// k, some y with (k - rho) d <= y <= (k - 1 + rho) d for every d of the row.
// When none does, one y at two divisors of the row needs digit k or more at
// one and k - 1 or less at the other, and the key that holds both admits no
// digit, whatever the estimate's widths: so no table exists for dbits.
static bool rows_leave_room(const srt_model &m)
{
    // In units of 1/(radix - 1) and of 2^-(dbits+1): (k - rho) d as lo*n,
    // (k - 1 + rho) d as hi*n, d = n / 2^(dbits+1).
    long long rows = 1LL << m.dbits;
    for (long long i = 0; i < rows; i++) {
        long long n0 = rows + i, n1 = rows + i + 1;  // the row's ends
        for (int k = -m.a + 1; k <= m.a; k++) {
            long long lo = (long long)k * (m.radix - 1) - m.a, hi = (long long)(k - 1) * (m.radix - 1) + m.a;
            long long most = lo > 0 ? lo * n1 : lo * n0, least = hi > 0 ? hi * n0 : hi * n1;
            if (most > least)
                return false;
        }
    }
    return true;
}

bool exists_with(srt_model m, int dbits, int fbits, int *wbits)
{
    m.dbits = dbits;
    m.fbits = fbits;
    m.wbits = narrowest_estimate(m);
    *wbits = m.wbits;
    return m.wbits != 0 && exists_at(m);
}

bool exists_at(const srt_model &m)
{
    if (!rows_leave_room(m))
        return false;
    // Most widths fail on a key that admits no digit, and soon: row 0 has
    // the narrowest overlaps. Only then are the whole margins worth forming.
    for (int key = 0; key < key_count(m); key++) {
        if (!key_reachable(m, key))
            continue;
        int k = -m.a;
        while (k <= m.a && !digit_admissible(m, key, k, nullptr))
            k++;
        if (k > m.a)
            return false;
    }
    return table_exists(m);
}

// Each row of divisor bits tries the fraction bits from 0 up to one below
// the previous row's least, so a point found is one that the row before
// cannot reach with the same fraction bits.
std::vector<widths> width_front(const srt_model &m)
{
    std::vector<widths> out;
    int ceiling = MAX_FBITS;
    for (int d = 0; d <= MAX_DBITS && ceiling >= 0; d++) {
        for (int f = 0; f <= ceiling; f++) {
            int w;
            if (exists_with(m, d, f, &w)) {
                out.push_back({ d, f, w });
                ceiling = f - 1;
                break;
            }
        }
    }
    return out;
}
