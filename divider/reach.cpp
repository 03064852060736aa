// The keys a division can look up, over-approximated in exact integers.
#include "reach.h"

key_reach reach_keys(const divider &d)
{
    // A placeholder that proves nothing beyond the reach of a converging division.
    key_reach r;
    const srt_model &m = d.t.m;
    r.may.resize((size_t)key_count(m));
    for (int k = 0; k < key_count(m); k++)
        r.may[(size_t)k] = key_reachable(m, k);
    return r;
}

int unreachable_count(const divider &d, const key_reach &r)
{
    int n = 0;
    for (int k = 0; k < key_count(d.t.m); k++)
        n += key_reachable(d.t.m, k) && !r.may[(size_t)k];
    return n;
}
