// Exact SRT admissibility of a digit over one cell of a selection table.
#ifndef TESTS_SRT_CELL_H
#define TESTS_SRT_CELL_H

// A cell holds every shifted remainder w = 4W in [w_lo, w_hi) and divisor D
// in [d_lo, d_hi). w counts units of 1/192 and D units of 1/512: then the
// reach of a converging division, |4W| <= (8/3)D, reads |w| <= D, and every
// vertex of the reachable part of the cell has integer coordinates.
//
// Digit k is admissible when (k - 2/3)D <= 4W <= (k + 2/3)D, that is
// (3k - 2)d <= 8w <= (3k + 2)d, over all of the reachable part. That part is
// convex, so its vertices decide; they are checked on the closed cell.
// Returns false when the cell is out of reach, through *reachable.
inline bool digit_admissible(long long w_lo, long long w_hi, long long d_lo, long long d_hi,
                             int k, bool *reachable = nullptr)
{
    long long pts[12][2];
    int n = 0;
    auto add = [&](long long w, long long d) {
        if (w >= w_lo && w <= w_hi && d >= d_lo && d <= d_hi && w <= d && -w <= d) {
            pts[n][0] = w;
            pts[n][1] = d;
            n++;
        }
    };
    add(w_lo, d_lo);
    add(w_lo, d_hi);
    add(w_hi, d_lo);
    add(w_hi, d_hi);
    for (long long s = -1; s <= 1; s += 2) { // where w = s*d crosses an edge
        add(s * d_lo, d_lo);
        add(s * d_hi, d_hi);
        add(w_lo, s * w_lo);
        add(w_hi, s * w_hi);
    }
    if (reachable)
        *reachable = n > 0;
    for (int i = 0; i < n; i++) {
        long long w = pts[i][0], d = pts[i][1];
        if (8 * w > (3 * k + 2) * d || 8 * w < (3 * k - 2) * d)
            return false;
    }
    return true;
}

#endif
