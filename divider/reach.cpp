// The keys a division can look up, over-approximated in exact integers: for
// each divisor interval of a row and each alignment of the dividend, the
// shifted residuals that each estimate can see, iteration by iteration.
#include "reach.h"

#include <algorithm>
#include <string>

namespace {

// A closed interval of integers, empty when lo > hi.
struct span {
    s128 lo, hi;
    bool empty() const { return lo > hi; }
};

const span nothing = { 1, 0 };

// floor(x / 2^k): every unit and grid here is a power of two. GCC's >> on a
// negative number is arithmetic.
s128 floor_shift(s128 x, int k) { return x >> k; }

s128 floor_to(s128 x, int k) { return floor_shift(x, k) * ((s128)1 << k); }
s128 ceil_to(s128 x, int k) { return -floor_to(-x, k); }

// The multiples of 2^k in s.
span on_grid(span s, int k)
{
    return { ceil_to(s.lo, k), floor_to(s.hi, k) };
}

span meet(span a, span b)
{
    return { std::max(a.lo, b.lo), std::min(a.hi, b.hi) };
}

void join(span &a, span b)
{
    if (a.empty()) {
        a = b;
        return;
    }
    a.lo = std::min(a.lo, b.lo);
    a.hi = std::max(a.hi, b.hi);
}

bool within(span a, span b) // a inside b
{
    return a.empty() || (!b.empty() && b.lo <= a.lo && a.hi <= b.hi);
}

// The divider's quantities in units of 2^-L, L = max(F, fbits + b, dbits + 1)
// (at most 68): divisors, residuals, the estimate's unit ulp and u = ulp /
// radix are then integers, and every value below 2^80.
struct units {
    int L, b, r, a, xlen, span_ulps;
    int ulp_bits, u_bits, y_bits, d_bits; // log2 of ulp, u, y's grid r 2^-F, d's grid 2^-xlen
    s128 ulp, lsb;
    bool recurrence; // the carry-save estimate's own recurrence applies
};

units units_of(const divider &d)
{
    const srt_model &m = d.t.m;
    units x;
    x.b = d.log_radix;
    x.r = m.radix;
    x.a = m.a;
    x.xlen = d.xlen;
    x.L = std::max({ d.frac_bits, m.fbits + x.b, m.dbits + 1 });
    x.span_ulps = m.carry_save ? 2 : 1;
    x.ulp_bits = x.L - m.fbits;
    x.u_bits = x.ulp_bits - x.b;
    x.y_bits = x.L - d.frac_bits + x.b; // y = r w, w a multiple of 2^-F
    x.d_bits = x.L - d.xlen;
    x.ulp = (s128)1 << x.ulp_bits;
    x.lsb = (s128)1 << (x.L - d.frac_bits);
    // u is a bit of the residual words at or above their LSB: the bits the
    // estimate drops below u then hold the compressor's carry into u.
    x.recurrence = m.carry_save && d.frac_bits >= m.fbits + x.b;
    return x;
}

// A ratio n / den of two integers, den > 0: y / d, the shifted residual in
// units of the divisor, whose step y / d -> r (y / d - q) does not depend on d.
struct quot {
    s128 n, den;
};

// The 256-bit product of x and y, |x|, |y| < 2^126, as a sign and magnitude.
struct wide_product {
    bool neg;
    u128 hi, lo;
};

wide_product times(s128 x, s128 y)
{
    bool neg = (x < 0) != (y < 0);
    u128 a = x < 0 ? -(u128)x : (u128)x, b = y < 0 ? -(u128)y : (u128)y;
    const u128 low = ~(u128)0 >> 64;
    u128 a0 = a & low, a1 = a >> 64, b0 = b & low, b1 = b >> 64;
    u128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    u128 mid = (p00 >> 64) + (p01 & low) + (p10 & low);
    wide_product w;
    w.lo = (p00 & low) | mid << 64;
    w.hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
    w.neg = neg && (w.hi | w.lo) != 0;
    return w;
}

// Whether x < y.
bool less(const wide_product &x, const wide_product &y)
{
    if (x.neg != y.neg)
        return x.neg;
    bool mag_less = x.hi != y.hi ? x.hi < y.hi : x.lo < y.lo;
    bool mag_more = x.hi != y.hi ? x.hi > y.hi : x.lo > y.lo;
    return x.neg ? mag_more : mag_less;
}

bool less(quot x, quot y)
{
    // The divisor's endpoints make most denominators equal.
    if (x.den == y.den)
        return x.n < y.n;
    if ((x.n < 0) != (y.n < 0))
        return x.n < 0;
    return less(times(x.n, y.den), times(y.n, x.den));
}

// A closed interval of ratios, empty when lo > hi.
struct ratios {
    quot lo, hi;
    bool empty() const { return less(hi, lo); }
};

const ratios no_ratios = { { 1, 1 }, { 0, 1 } };

ratios meet(ratios a, ratios b)
{
    return { less(a.lo, b.lo) ? b.lo : a.lo, less(a.hi, b.hi) ? a.hi : b.hi };
}

// a and b not empty.
void join(ratios &a, ratios b)
{
    if (less(b.lo, a.lo))
        a.lo = b.lo;
    if (less(a.hi, b.hi))
        a.hi = b.hi;
}

// a and b not empty.
bool within(ratios a, ratios b)
{
    return !less(a.lo, b.lo) && !less(b.hi, a.hi);
}

// y / d over the divisors dv for the residuals ys.
ratios ratios_of(span ys, span dv)
{
    return { { ys.lo, ys.lo < 0 ? dv.lo : dv.hi }, { ys.hi, ys.hi < 0 ? dv.hi : dv.lo } };
}

// What an estimate may see at one iteration: its residuals y, and y / d;
// none when live is false.
struct state {
    bool live;
    span y;
    ratios v;
};

const state no_state = { false, nothing, no_ratios };

// One analysis: a row, its divisors dv_all (multiples of 2^-xlen), and the
// estimates a key of the row may hold, e_lo.. (index e - e_lo).
struct row_run {
    const divider *dv;
    units x;
    int row, e_lo, e_count;
    span dv_all;
    long long budget; // cell visits left; below 0: the analysis stops
};

// The bound on the work, about half a minute: every design of the test grid
// at every word length needs below 2^24 visits.
const long long MAX_CELL_VISITS = 1LL << 28;

// The most estimates of one row the analysis holds: two iterations' states
// of this many take 13 MiB.
const int MAX_ROW_ESTIMATES = 1 << 16;

// The divisors of run that a division with at least k iterations and
// alignment t can have: B has e >= b*max(k, ceil(t/b)) - t trailing zeros,
// e <= xlen - 1. Empty when there are none.
span divisors_at(const row_run &run, int k, int t)
{
    const units &x = run.x;
    int e = x.b * std::max(k, (t + x.b - 1) / x.b) - t;
    if (e > x.xlen - 1)
        return nothing;
    return on_grid(run.dv_all, x.d_bits + e);
}

// The compressor's third input as a value, floor(X / u), over the divisors in
// dv: -q d - lsb (~(q d)) for q > 0, |q| d for q < 0, 0 for q = 0.
span third_input(const units &x, int q, span dv)
{
    if (q > 0)
        return { floor_shift(-q * dv.hi - x.lsb, x.u_bits), floor_shift(-q * dv.lo - x.lsb, x.u_bits) };
    if (q < 0)
        return { floor_shift(-q * dv.lo, x.u_bits), floor_shift(-q * dv.hi, x.u_bits) };
    return { 0, 0 };
}

// Whether estimate e2 may follow e through the compressor: e2 = r e + K + j
// mod 2^wbits, K in ks, j in 0..jmax (the b bits below each word's estimate
// window, and the carry out of the bit below u).
bool may_follow(const divider &d, const units &x, int e, int e2, span ks, int jmax)
{
    const s128 mod = (s128)1 << d.t.m.wbits;
    s128 width = ks.hi - ks.lo + jmax;
    if (width >= mod - 1)
        return true;
    s128 off = (s128)e2 - (s128)x.r * e - ks.lo;
    return off - floor_to(off, d.t.m.wbits) <= width;
}

// The states of one iteration, by estimate index.
typedef std::vector<state> layer;

// Whether (r - 1) |v - q| <= a for every ratio v of vs: the next residual
// keeps |y| <= r rho d.
bool bounded(const units &x, int q, ratios vs)
{
    s128 hi = (x.r - 1) * (vs.hi.n - q * vs.hi.den), lo = (x.r - 1) * (vs.lo.n - q * vs.lo.den);
    return hi <= x.a * vs.hi.den && -lo <= x.a * vs.lo.den;
}

// The state of estimate e2 in the cell of height ulps from the residuals
// y2 (multiples of 2^grid_bits) and ratios v2, for divisors in dv.
state in_cell(const units &x, s128 e2, int ulps, span y2, ratios v2, int grid_bits, span dv)
{
    span cell = on_grid({ e2 * x.ulp, (e2 + ulps) * x.ulp - 1 }, grid_bits);
    state s;
    s.y = meet(cell, y2);
    s.live = !s.y.empty();
    if (s.live) {
        s.v = meet(v2, ratios_of(cell, dv));
        s.live = !s.v.empty();
    }
    return s;
}

// Where one iteration leads from estimate e in state s, for divisors dv.
void step(row_run &run, int e, const state &s, span dv, int jmax, layer &next)
{
    const divider &d = *run.dv;
    const units &x = run.x;
    int q = d.digit[(size_t)make_key(d.t.m, run.row, e)];
    s128 qlo = q * dv.lo, qhi = q * dv.hi;
    span y2 = { x.r * (s.y.lo - std::max(qlo, qhi)), x.r * (s.y.hi - std::min(qlo, qhi)) };
    ratios v2 = { { x.r * (s.v.lo.n - q * s.v.lo.den), s.v.lo.den },
                  { x.r * (s.v.hi.n - q * s.v.hi.den), s.v.hi.den } };
    span ks = x.recurrence ? third_input(x, q, dv) : span{ 0, 0 };
    s128 first = std::max(floor_shift(y2.lo, x.ulp_bits) - (x.span_ulps - 1), (s128)run.e_lo);
    s128 last = std::min(floor_shift(y2.hi, x.ulp_bits), (s128)run.e_lo + run.e_count - 1);
    if (last >= first)
        run.budget -= (long long)(last - first + 1);
    for (s128 e2 = first; e2 <= last; e2++) {
        if (x.recurrence && !may_follow(d, x, e, (int)e2, ks, jmax))
            continue;
        state n = in_cell(x, e2, x.span_ulps, y2, v2, x.y_bits, dv);
        if (!n.live)
            continue;
        state &to = next[(size_t)(e2 - run.e_lo)];
        if (!to.live) {
            to = n;
            continue;
        }
        join(to.y, n.y);
        join(to.v, n.v);
    }
}

// The first iteration's states at alignment t for divisors dv: w = A / 2^(xlen + t),
// A in [2^(xlen-1), 2^xlen - 1], and C = 0, so the estimate is exactly floor(y / ulp).
void start(const row_run &run, int t, span dv, layer &cur)
{
    const units &x = run.x;
    int g = x.y_bits + run.dv->frac_bits - x.xlen - t; // r / 2^(xlen + t)
    span y0 = { (s128)1 << (g + x.xlen - 1), (((s128)1 << x.xlen) - 1) << g };
    ratios v0 = ratios_of(y0, dv);
    for (s128 e = floor_shift(y0.lo, x.ulp_bits); e <= floor_shift(y0.hi, x.ulp_bits); e++)
        if (e >= run.e_lo && e < run.e_lo + run.e_count)
            cur[(size_t)(e - run.e_lo)] = in_cell(x, e, 1, y0, v0, g, dv);
}

// What one run finds: the estimates seen, or the key that may let the
// residual grow.
struct found {
    std::vector<bool> seen; // by estimate index
    int bad_key = -1;
};

bool within(const state &a, const state &b)
{
    return !a.live || (b.live && within(a.y, b.y) && within(a.v, b.v));
}

// Every iteration of every division with a divisor in run.dv_all, each
// alignment t on its own, until no division has more iterations or an
// iteration adds nothing to the one before it.
found run_row(row_run &run)
{
    const divider &d = *run.dv;
    found f;
    f.seen.assign((size_t)run.e_count, false);
    layer cur, next;
    for (int t = d.t_min; t < d.t_min + d.log_radix && run.budget >= 0; t++) {
        span dv = divisors_at(run, 1, t);
        if (dv.empty())
            continue;
        cur.assign((size_t)run.e_count, no_state);
        start(run, t, dv, cur);
        for (int k = 1;; k++) {
            for (int i = 0; i < run.e_count; i++) {
                if (!cur[(size_t)i].live)
                    continue;
                f.seen[(size_t)i] = true;
                int key = make_key(d.t.m, run.row, run.e_lo + i);
                if (!bounded(run.x, d.digit[(size_t)key], cur[(size_t)i].v)) {
                    f.bad_key = key;
                    return f;
                }
            }
            dv = divisors_at(run, k + 1, t);
            if (dv.empty())
                break;
            next.assign((size_t)run.e_count, no_state);
            // C = 0 before the first step: only S's bits below the window count.
            int jmax = k == 1 ? run.x.r : 2 * run.x.r - 1;
            for (int i = 0; i < run.e_count; i++)
                if (cur[(size_t)i].live)
                    step(run, run.e_lo + i, cur[(size_t)i], dv, jmax, next);
            // From the second step on, the divisors only narrow and the bound
            // on j stays: states inside the last ones lead inside theirs.
            bool settled = k >= 2;
            for (int i = 0; settled && i < run.e_count; i++)
                settled = within(next[(size_t)i], cur[(size_t)i]);
            if (settled || run.budget < 0)
                break;
            cur.swap(next);
        }
    }
    return f;
}

// The estimates of row that key_reachable admits: lo..hi, lo > hi when none.
span row_estimates(const srt_model &m, int row)
{
    const int half = 1 << (m.wbits - 1);
    span es = nothing;
    for (int e = -half; e < half; e++)
        if (key_reachable(m, make_key(m, row, e)))
            join(es, { e, e });
    return es;
}

// The divisors of row: the multiples of 2^-xlen in its interval.
span row_divisors(const units &x, int dbits, int row)
{
    s128 width = (s128)1 << (x.L - dbits - 1);
    s128 lo = ((s128)1 << (x.L - 1)) + row * width;
    return on_grid({ lo, lo + width - 1 }, x.d_bits);
}

key_reach give_up(const srt_model &m, std::string why)
{
    key_reach r;
    r.may.assign((size_t)key_count(m), true);
    r.why = why;
    return r;
}

} // namespace

key_reach reach_keys(const divider &d)
{
    return reach_keys(d, MAX_CELL_VISITS);
}

key_reach reach_keys(const divider &d, long long max_visits)
{
    const srt_model &m = d.t.m;
    key_reach r;
    r.may.assign((size_t)key_count(m), false);
    row_run run;
    run.dv = &d;
    run.x = units_of(d);
    run.budget = max_visits;
    for (int row = 0; row < 1 << m.dbits; row++) {
        span es = row_estimates(m, row);
        run.row = row;
        run.e_lo = (int)es.lo;
        run.e_count = (int)(es.hi - es.lo + 1);
        run.dv_all = row_divisors(run.x, m.dbits, row);
        if (es.empty() || run.dv_all.empty())
            continue;
        if (run.e_count > MAX_ROW_ESTIMATES)
            return give_up(m, "row " + std::to_string(row) + " has " + std::to_string(run.e_count) +
                                  " estimates: the analysis holds at most " + std::to_string(MAX_ROW_ESTIMATES));
        found f = run_row(run);
        if (f.bad_key >= 0)
            return give_up(m, "digit " + signed_digit(d.digit[(size_t)f.bad_key]) + " at key " +
                                  key_name(m, f.bad_key) + " may let the residual leave |w| <= rho d");
        if (run.budget < 0)
            return give_up(m, "the analysis needs more than " + std::to_string(max_visits) +
                                  " visits of one estimate's cell from another");
        for (int i = 0; i < run.e_count; i++)
            if (f.seen[(size_t)i])
                r.may[(size_t)make_key(m, row, run.e_lo + i)] = true;
    }
    return r;
}

int unreachable_count(const divider &d, const key_reach &r)
{
    int n = 0;
    for (int k = 0; k < key_count(d.t.m); k++)
        n += key_reachable(d.t.m, k) && !r.may[(size_t)k];
    return n;
}
