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

void join(state &a, const state &b)
{
    if (!a.live) {
        a = b;
        return;
    }
    join(a.y, b.y);
    join(a.v, b.v);
}

// One analysis: a row, its divisors dv_all (multiples of 2^-xlen), and the
// estimates a key of the row may hold, e_lo.. (index e - e_lo).
struct row_run {
    const divider *dv;
    units x;
    int row, e_lo, e_count;
    span dv_all;
    long long budget; // cell visits left; below 0: the analysis stops
    bool exact_result = false; // also w < d after each step, which the result needs
};

// The bound on the work, about half a minute: every design of the test grid
// at every word length needs below 2^24 visits.
const long long MAX_CELL_VISITS = 1LL << 28;

// The refinement by the words' low bits: how many of each it keeps, and its
// work in successors tried, per row and in all; a row past its share clears
// nothing (plagen's rows take the whole share, about 15 ms at -O2). Radix 2
// gains from a fifth bit (a third of the open keys of nine divisor bits),
// whose 2^5 states a word need more work; the higher radices gain nothing
// from it.
const int WORDS_DEPTH = 4, RADIX2_WORDS_DEPTH = 5;
const long long MAX_WORDS_WORK = 1LL << 26, MAX_WORDS_ROW_WORK = 1LL << 18;
const long long MAX_RADIX2_WORDS_WORK = 1LL << 30, MAX_RADIX2_WORDS_ROW_WORK = 1LL << 22;

// The rows' second pass: the row's divisors in this many parts, each part
// analysed on its own, their union as sound as the whole row's and often
// tighter (the multiples of a part's divisors span fewer values). Radix 2,
// whose only multiple is d, gains nothing from it, nor a row of more
// estimates than this, whose iterations take the coarse step that the parts
// would only repeat (seconds for 15-bit estimates).
const int ROW_PARTS = 2, MAX_PARTS_ESTIMATES = 1 << 12;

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

// Whether v - q < 1 for every ratio v of vs: the residual stays below d. The
// last one's correction adds d to a negative residual only, so w = d there
// (possible when rho = 1) would leave the remainder d.
bool below_divisor(int q, ratios vs)
{
    return vs.hi.n - q * vs.hi.den < vs.hi.den;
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

// Where one iteration leads from an estimate's state: the residuals y2 and
// ratios v2 after the step, the third input's range ks, and the next
// estimates whose cells y2 meets, first..last (none when last < first).
struct image {
    span y2;
    ratios v2;
    span ks;
    s128 first, last;
};

image image_of(const row_run &run, int e, const state &s, span dv)
{
    const divider &d = *run.dv;
    const units &x = run.x;
    int q = d.digit[(size_t)make_key(d.t.m, run.row, e)];
    s128 qlo = q * dv.lo, qhi = q * dv.hi;
    image im;
    im.y2 = { x.r * (s.y.lo - std::max(qlo, qhi)), x.r * (s.y.hi - std::min(qlo, qhi)) };
    im.v2 = { { x.r * (s.v.lo.n - q * s.v.lo.den), s.v.lo.den }, { x.r * (s.v.hi.n - q * s.v.hi.den), s.v.hi.den } };
    im.ks = x.recurrence ? third_input(x, q, dv) : span{ 0, 0 };
    im.first = std::max(floor_shift(im.y2.lo, x.ulp_bits) - (x.span_ulps - 1), (s128)run.e_lo);
    im.last = std::min(floor_shift(im.y2.hi, x.ulp_bits), (s128)run.e_lo + run.e_count - 1);
    return im;
}

// Where one iteration leads from estimate e in state s, for divisors dv.
void step(row_run &run, int e, const state &s, span dv, int jmax, layer &next)
{
    const divider &d = *run.dv;
    const units &x = run.x;
    image im = image_of(run, e, s, dv);
    if (im.last >= im.first)
        run.budget -= (long long)(im.last - im.first + 1);
    for (s128 e2 = im.first; e2 <= im.last; e2++) {
        if (x.recurrence && !may_follow(d, x, e, (int)e2, im.ks, jmax))
            continue;
        state n = in_cell(x, e2, x.span_ulps, im.y2, im.v2, x.y_bits, dv);
        if (!n.live)
            continue;
        join(next[(size_t)(e2 - run.e_lo)], n);
    }
}

// The most cell visits of one iteration that step makes one by one; past
// them the iteration takes coarse_step. Every design of the test grid at
// every word length stays below, so its proof is step's alone.
const long long MAX_STEP_VISITS = 1LL << 22;

// The next estimates of e that the compressor admits within first..last,
// as at most a few intervals [lo, hi] of raw estimates, by calling put(lo, hi).
template <class F>
void followers(const divider &d, const units &x, int e, const image &im, int jmax, F put)
{
    const s128 mod = (s128)1 << d.t.m.wbits;
    s128 width = im.ks.hi - im.ks.lo + jmax;
    if (!x.recurrence || width >= mod - 1) {
        put(im.first, im.last);
        return;
    }
    // e2 = base + j mod 2^wbits, j in 0..width: one interval each wrap.
    s128 base = (s128)x.r * e + im.ks.lo;
    for (s128 k = floor_shift(im.first - base - width, d.t.m.wbits); base + k * mod <= im.last; k++)
        put(std::max(im.first, base + k * mod), std::min(im.last, base + k * mod + width));
}

// One iteration for every estimate at once, coarser than step's: each next
// estimate's state is its cell met with the join of the states after the
// step of every estimate that may lead to it (a superset of the join of
// their meets: still sound), gathered on a segment tree of the row's
// estimates in time n log n.
void coarse_step(row_run &run, const layer &cur, span dv, int jmax, layer &next)
{
    const divider &d = *run.dv;
    const units &x = run.x;
    const size_t n = (size_t)run.e_count;
    layer tree(2 * n, no_state);
    for (size_t i = 0; i < n; i++) {
        if (!cur[i].live)
            continue;
        int e = run.e_lo + (int)i;
        image im = image_of(run, e, cur[i], dv);
        const state to = { true, im.y2, im.v2 };
        run.budget -= 1;
        followers(d, x, e, im, jmax, [&](s128 lo, s128 hi) {
            if (lo > hi)
                return;
            for (size_t l = (size_t)(lo - run.e_lo) + n, r = (size_t)(hi - run.e_lo) + 1 + n; l < r; l >>= 1, r >>= 1) {
                if (l & 1)
                    join(tree[l++], to);
                if (r & 1)
                    join(tree[--r], to);
            }
        });
    }
    for (size_t i = 0; i < n; i++) {
        state all = no_state;
        for (size_t at = i + n; at >= 1; at >>= 1)
            if (tree[at].live)
                join(all, tree[at]);
        if (!all.live)
            continue;
        state c = in_cell(x, run.e_lo + (s128)i, x.span_ulps, all.y, all.v, x.y_bits, dv);
        if (c.live)
            join(next[i], c);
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
    std::vector<state> all; // the join of every iteration's state, by estimate index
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
    f.all.assign((size_t)run.e_count, no_state);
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
                join(f.all[(size_t)i], cur[(size_t)i]);
                int key = make_key(d.t.m, run.row, run.e_lo + i);
                int q = d.digit[(size_t)key];
                if (!bounded(run.x, q, cur[(size_t)i].v) || (run.exact_result && !below_divisor(q, cur[(size_t)i].v))) {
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
            // One by one while the cells are few, else all at once, coarser.
            long long visits = 0;
            for (int i = 0; i < run.e_count && visits <= MAX_STEP_VISITS; i++)
                if (cur[(size_t)i].live) {
                    image im = image_of(run, run.e_lo + i, cur[(size_t)i], dv);
                    visits += im.last >= im.first ? (long long)(im.last - im.first + 1) : 0;
                }
            if (visits > MAX_STEP_VISITS)
                coarse_step(run, cur, dv, jmax, next);
            else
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

// A finite abstraction of the carry-save words: a state is a row's estimate
// e and the depth bits of S and of C just below the estimate's window; the
// bits below those are free. Aligned at the bit below them, the step's
// compressor inputs are Sr = low_s << (b + 1) | free, likewise Cr, and the
// multiple's bits m (depth + 1 of them): the next low bits are the sum's and
// the majority's, and the next estimate is r e + floor(X / u) plus the bits
// of Sr and Cr between u and ulp plus the majority's carry into u.
struct words_model {
    int depth;                    // b + 1 or more
    int lanes;                    // 64-bit words of one set of next states, 2^(2 depth) bits
    std::vector<uint64_t> next;   // by words_index, lanes each: the next low_s << depth | low_c
    std::vector<uint64_t> any;    // by low_s << depth | low_c: the same over every m
    std::vector<int> carry;       // by words_index: added to r e + floor(X / u)
};

size_t words_index(int depth, int low_s, int low_c, int m)
{
    return ((size_t)low_s << depth | (size_t)low_c) << (depth + 1) | (size_t)m;
}

words_model words_model_of(int b, int depth)
{
    words_model w;
    w.depth = depth;
    const int n = 1 << depth, mask = n - 1;
    w.lanes = (n * n + 63) / 64;
    w.next.assign((size_t)n * n * 2 * n * (size_t)w.lanes, 0);
    w.any.assign((size_t)n * n * (size_t)w.lanes, 0);
    w.carry.resize((size_t)n * n * 2 * n);
    for (int ls = 0; ls < n; ls++)
        for (int lc = 0; lc < n; lc++)
            for (int m = 0; m < 2 * n; m++) {
                size_t i = words_index(depth, ls, lc, m);
                uint64_t *to = &w.next[i * (size_t)w.lanes];
                uint64_t *all = &w.any[(size_t)(ls << depth | lc) * (size_t)w.lanes];
                for (int fs = 0; fs < 2 << b; fs++)
                    for (int fc = 0; fc < 2 << b; fc++) {
                        int sr = ls << (b + 1) | fs, cr = lc << (b + 1) | fc;
                        int sum = sr ^ cr ^ m, maj = (sr & cr) | (sr & m) | (cr & m);
                        int j = (sum >> 1 & mask) << depth | (maj & mask);
                        to[j / 64] |= (uint64_t)1 << (j % 64);
                        all[j / 64] |= (uint64_t)1 << (j % 64);
                        w.carry[i] = (sr >> (depth + 1)) + (cr >> (depth + 1)) + (maj >> depth & 1);
                    }
            }
    return w;
}

// The residuals y that estimate e with low bits low_s, low_c allows, met
// with those of the key's interval state s.
span words_residuals(const units &x, int depth, s128 e, int low_s, int low_c, const state &s)
{
    int k = x.ulp_bits - depth;
    s128 lo = e * x.ulp + ((s128)(low_s + low_c) << k);
    return meet(s.y, { lo, lo + 2 * (((s128)1 << k) - ((s128)1 << x.y_bits)) });
}

// The states of one row's divisions, run to a fixpoint; false past the budget.
struct words_run {
    const row_run *run;
    const words_model *w;
    const found *f;
    std::vector<char> seen;  // by state: ei << 2 depth | low_s << depth | low_c
    std::vector<int> todo;
    std::vector<bool> reached; // by estimate index
    int left;                // estimates of f.seen not reached yet
    long long budget;
};

// Adds the state if its residuals meet ys and its ratios vs.
void words_add(words_run &wr, int ei, int to, span ys, ratios vs)
{
    const row_run &run = *wr.run;
    const int depth = wr.w->depth;
    int id = ei << 2 * depth | to;
    if (wr.seen[(size_t)id])
        return;
    const state &s = wr.f->all[(size_t)ei];
    span y = meet(words_residuals(run.x, depth, run.e_lo + ei, to >> depth, to & ((1 << depth) - 1), s), ys);
    if (y.empty() || meet(meet(ratios_of(y, run.dv_all), s.v), vs).empty())
        return;
    wr.seen[(size_t)id] = 1;
    wr.todo.push_back(id);
    if (!wr.reached[(size_t)ei]) {
        wr.reached[(size_t)ei] = true;
        wr.left--;
    }
}

// The successors with next estimates e_lo2..e_hi2 (raw, before the wrap to
// wbits bits) and low bits in the set next, whose residuals meet ys and
// ratios vs: only the low parts whose sum lands in ys are tried.
void words_from(words_run &wr, s128 e_lo2, s128 e_hi2, const uint64_t *next, span ys, ratios vs)
{
    const row_run &run = *wr.run;
    const units &x = run.x;
    const int depth = wr.w->depth, n = 1 << depth, k = x.ulp_bits - depth;
    const s128 mod = (s128)1 << run.dv->t.m.wbits;
    for (s128 raw = e_lo2; raw <= e_hi2; raw++) {
        s128 e2 = raw & (mod - 1);
        if (e2 >= mod / 2)
            e2 -= mod;
        s128 ei = e2 - run.e_lo;
        if (ei < 0 || ei >= run.e_count || !wr.f->seen[(size_t)ei])
            continue;
        span y = meet(ys, wr.f->all[(size_t)ei].y);
        if (y.empty())
            continue;
        // low_s + low_c = sigma: y from e2 ulp + sigma 2^k to 2 (2^k - grid) above.
        s128 base = e2 * x.ulp;
        s128 lo = std::max((s128)0, -floor_shift(-(y.lo - base - 2 * (((s128)1 << k) - ((s128)1 << x.y_bits))), k));
        s128 hi = std::min((s128)(2 * n - 2), floor_shift(y.hi - base, k));
        wr.budget -= (long long)(hi - lo + 2) * n;
        for (s128 sigma = lo; sigma <= hi; sigma++)
            for (int ls = (int)std::max((s128)0, sigma - n + 1); ls <= std::min((s128)n - 1, sigma); ls++) {
                int to = ls << depth | (int)(sigma - ls);
                if (next[to / 64] >> (to % 64) & 1)
                    words_add(wr, (int)ei, to, ys, vs);
            }
    }
}

// Every successor of state id.
void words_step(words_run &wr, int id)
{
    const row_run &run = *wr.run;
    const units &x = run.x;
    const divider &d = *run.dv;
    const words_model &w = *wr.w;
    const int depth = w.depth, n = 1 << depth, ei = id >> 2 * depth;
    const int ls = id >> depth & (n - 1), lc = id & (n - 1);
    const s128 e = run.e_lo + ei;
    const state &s = wr.f->all[(size_t)ei];
    int q = d.digit[(size_t)make_key(d.t.m, run.row, (int)e)];
    span dv = run.dv_all, y = words_residuals(x, depth, e, ls, lc, s);
    ratios v = meet(ratios_of(y, dv), s.v);
    s128 qlo = q * dv.lo, qhi = q * dv.hi;
    span y2 = { x.r * (y.lo - std::max(qlo, qhi)), x.r * (y.hi - std::min(qlo, qhi)) };
    ratios v2 = { { x.r * (v.lo.n - q * v.lo.den), v.lo.den }, { x.r * (v.hi.n - q * v.hi.den), v.hi.den } };
    // floor(X / 2^sh): the multiple's bits from the one below the low bits up.
    int sh = x.u_bits - depth - 1;
    span xs = q > 0 ? span{ -q * dv.hi - x.lsb, -q * dv.lo - x.lsb } : q < 0 ? span{ -q * dv.lo, -q * dv.hi } : span{ 0, 0 };
    s128 mlo = floor_shift(xs.lo, sh), mhi = floor_shift(xs.hi, sh);
    const s128 parts = (s128)2 << depth;
    // Each value of the multiple's bits exactly while they are few; past
    // that, the window's part over its whole range with any low part.
    if (mhi - mlo + 1 <= parts) {
        for (s128 mv = mlo; mv <= mhi; mv++) {
            size_t i = words_index(depth, ls, lc, (int)(mv & (parts - 1)));
            s128 e2 = x.r * e + floor_shift(mv, depth + 1) + w.carry[i];
            words_from(wr, e2, e2, &w.next[i * (size_t)w.lanes], y2, v2);
        }
        return;
    }
    int cmin = w.carry[words_index(depth, ls, lc, 0)], cmax = cmin;
    for (int m = 1; m < parts; m++) {
        cmin = std::min(cmin, w.carry[words_index(depth, ls, lc, m)]);
        cmax = std::max(cmax, w.carry[words_index(depth, ls, lc, m)]);
    }
    words_from(wr, x.r * e + floor_shift(mlo, depth + 1) + cmin, x.r * e + floor_shift(mhi, depth + 1) + cmax,
               &w.any[(size_t)(ls << depth | lc) * (size_t)w.lanes], y2, v2);
}

// Clears in f.seen the estimates that no state of the words reaches, from
// the first iteration's (C = 0, S's low bits any) on; leaves f as it is past
// the budget, which it lowers by the work done.
void words_refine(const row_run &run, const words_model &w, found &f, long long &budget)
{
    const units &x = run.x;
    const int depth = w.depth, n = 1 << depth;
    words_run wr;
    wr.run = &run;
    wr.w = &w;
    wr.f = &f;
    wr.seen.assign((size_t)run.e_count << 2 * depth, 0);
    wr.reached.assign((size_t)run.e_count, false);
    wr.left = (int)std::count(f.seen.begin(), f.seen.end(), true);
    wr.budget = budget;
    const span any = { -((s128)1 << 100), (s128)1 << 100 };
    for (int t = run.dv->t_min; t < run.dv->t_min + x.b; t++) {
        if (divisors_at(run, 1, t).empty())
            continue;
        int g = x.y_bits + run.dv->frac_bits - x.xlen - t;
        span y0 = { (s128)1 << (g + x.xlen - 1), (((s128)1 << x.xlen) - 1) << g };
        for (s128 e = floor_shift(y0.lo, x.ulp_bits); e <= floor_shift(y0.hi, x.ulp_bits); e++) {
            s128 ei = e - run.e_lo;
            if (ei < 0 || ei >= run.e_count || !f.seen[(size_t)ei])
                continue;
            for (int ls = 0; ls < n; ls++)
                words_add(wr, (int)ei, ls << depth, y0, { { any.lo, 1 }, { any.hi, 1 } });
        }
    }
    // Once every estimate is reached, the row has nothing to clear.
    while (!wr.todo.empty() && wr.budget >= 0 && wr.left > 0) {
        int id = wr.todo.back();
        wr.todo.pop_back();
        words_step(wr, id);
    }
    budget = wr.budget;
    if (wr.budget < 0 || wr.left == 0)
        return;
    f.seen = wr.reached;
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

key_reach give_up(const srt_model &m, std::string why, bool budget = false)
{
    key_reach r;
    r.may.assign((size_t)key_count(m), true);
    r.why = why;
    r.budget = budget;
    return r;
}

// Points run at row: false when no division can look a key of it up (no
// estimate that key_reachable admits, or no divisor of the word length).
bool set_row(const divider &d, int row, row_run &run)
{
    span es = row_estimates(d.t.m, row);
    run.row = row;
    run.e_lo = (int)es.lo;
    run.e_count = (int)(es.hi - es.lo + 1);
    run.dv_all = row_divisors(run.x, d.t.m.dbits, row);
    return !es.empty() && !run.dv_all.empty();
}

std::string too_many(const row_run &run)
{
    return "row " + std::to_string(run.row) + " has " + std::to_string(run.e_count) +
           " estimates: the analysis holds at most " + std::to_string(MAX_ROW_ESTIMATES);
}

} // namespace

bool change_harmless(const divider &d, int key, int digit)
{
    return change_harmless(d, key, digit, MAX_CELL_VISITS);
}

bool change_harmless(const divider &d, int key, int digit, long long max_visits)
{
    divider changed = d;
    changed.digit[(size_t)key] = (signed char)digit;
    row_run run;
    run.dv = &changed;
    run.x = units_of(changed);
    run.budget = max_visits;
    run.exact_result = true;
    if (!set_row(changed, key_row(d.t.m, key), run))
        return true;
    if (run.e_count > MAX_ROW_ESTIMATES)
        return false;
    found f = run_row(run);
    return f.bad_key < 0 && run.budget >= 0;
}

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
    // Four low bits of each word (five for radix 2), when the residual
    // holds them.
    words_model words;
    words.depth = 0;
    const bool radix2 = run.x.b == 1;
    int depth = std::min(radix2 ? RADIX2_WORDS_DEPTH : WORDS_DEPTH, run.x.u_bits - 1 - (run.x.L - d.frac_bits));
    if (run.x.recurrence && depth >= run.x.b + 1)
        words = words_model_of(run.x.b, depth);
    const long long row_work = radix2 ? MAX_RADIX2_WORDS_ROW_WORK : MAX_WORDS_ROW_WORK;
    long long words_budget = radix2 ? MAX_RADIX2_WORDS_WORK : MAX_WORDS_WORK;
    long long parts_budget = max_visits, parts_words_budget = words_budget;
    for (int row = 0; row < 1 << m.dbits; row++) {
        if (!set_row(d, row, run))
            continue;
        if (run.e_count > MAX_ROW_ESTIMATES)
            return give_up(m, too_many(run), true);
        found f = run_row(run);
        if (f.bad_key >= 0)
            return give_up(m, "digit " + signed_digit(d.digit[(size_t)f.bad_key]) + " at key " +
                                  key_name(m, f.bad_key) + " may let the residual leave |w| <= rho d");
        if (run.budget < 0)
            return give_up(m, "the analysis needs more than " + std::to_string(max_visits) +
                                  " visits of one estimate's cell from another", true);
        if (words.depth > 0) {
            long long row_budget = std::min(words_budget, row_work);
            words_budget -= row_budget;
            words_refine(run, words, f, row_budget);
            words_budget += std::max(row_budget, 0LL);
        }
        // Then the row in parts, within a budget of their own: an estimate
        // stays only if some part sees it. A part that meets a digit that
        // may let the residual grow, or the bound, leaves the row as the
        // whole pass found it.
        if (!radix2 && run.e_count <= MAX_PARTS_ESTIMATES && std::count(f.seen.begin(), f.seen.end(), true) > 0 &&
            parts_budget >= 0) {
            const span whole = run.dv_all;
            const s128 part = (whole.hi - whole.lo + 1) / ROW_PARTS;
            std::vector<bool> seen((size_t)run.e_count, false);
            bool settled = part > 0;
            for (int k = 0; k < ROW_PARTS && settled; k++) {
                row_run pr = run;
                pr.budget = parts_budget;
                pr.dv_all = on_grid({ whole.lo + k * part, k == ROW_PARTS - 1 ? whole.hi : whole.lo + (k + 1) * part - 1 },
                                    run.x.d_bits);
                if (pr.dv_all.empty())
                    continue;
                found g = run_row(pr);
                parts_budget = pr.budget;
                settled = g.bad_key < 0 && pr.budget >= 0;
                if (settled && words.depth > 0) {
                    long long row_budget = std::min(parts_words_budget, row_work);
                    parts_words_budget -= row_budget;
                    words_refine(pr, words, g, row_budget);
                    parts_words_budget += std::max(row_budget, 0LL);
                }
                for (int i = 0; settled && i < run.e_count; i++)
                    seen[(size_t)i] = seen[(size_t)i] || g.seen[(size_t)i];
            }
            if (settled)
                for (int i = 0; i < run.e_count; i++)
                    f.seen[(size_t)i] = f.seen[(size_t)i] && seen[(size_t)i];
            run.dv_all = whole;
        }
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
