// divvec's operand sets, the search of the table's cells and the mutation score.
#include "cells.h"
#include "reach.h"
#include "srt_table.h"

#include <algorithm>
#include <set>
#include <utility>

uint64_t divide(const op_info &op, const divider &d, uint64_t a, uint64_t b, step_fn on_step, void *ctx)
{
    if (op.width < d.xlen) {
        a = op.is_signed ? canonical(op, a) : (a & 0xffffffff);
        b = op.is_signed ? canonical(op, b) : (b & 0xffffffff);
    }
    div_result r = srt_divide(a, b, op.is_signed, d, on_step, ctx);
    return canonical(op, op.remainder ? r.remainder : r.quotient);
}

std::vector<uint64_t> corner_operands(const op_info &op)
{
    // Powers of two whose neighbours the list holds too: the low ones, the
    // byte and half-word edges, and the top two bits of the width.
    static const int exps64[] = { 2, 3, 4, 8, 16, 31, 32, 48, 62, 63 };
    static const int exps32[] = { 2, 3, 4, 8, 15, 16, 24, 30, 31 };
    static const uint64_t patterns[] = {
        0x5555555555555555, 0xaaaaaaaaaaaaaaaa, 0x3333333333333333, 0xcccccccccccccccc,
    };
    const uint64_t mask = op.width == 64 ? ~(uint64_t)0 : 0xffffffff;
    std::vector<uint64_t> base = { 0, 1, 2, 3 };
    const int *e = op.width == 64 ? exps64 : exps32;
    const int ne = op.width == 64 ? (int)(sizeof exps64 / sizeof *exps64) : (int)(sizeof exps32 / sizeof *exps32);
    for (int i = 0; i < ne; i++) {
        uint64_t p = (uint64_t)1 << e[i];
        base.push_back(p - 1);
        base.push_back(p);
        base.push_back(p + 1);
    }
    for (uint64_t p : patterns)
        base.push_back(p);
    // With the negations: -1 is all ones, -(2^k + 1) the walking zero.
    std::vector<uint64_t> v;
    for (uint64_t x : base) {
        for (uint64_t y : { x, -x }) {
            y = canonical(op, y & mask);
            if (std::find(v.begin(), v.end(), y) == v.end())
                v.push_back(y);
        }
    }
    return v;
}

// A number in [0, n) from the engine's raw output, the same on every machine.
static uint64_t below(std::mt19937_64 &g, uint64_t n)
{
    return (uint64_t)(((u128)g() * n) >> 64);
}

// A number of exactly len bits (0 for len 0), len <= 64.
static uint64_t of_length(std::mt19937_64 &g, int len)
{
    if (len == 0)
        return 0;
    return g() >> (64 - len) | (uint64_t)1 << (len - 1);
}

uint64_t random_operand(std::mt19937_64 &g, const op_info &op)
{
    int bits = op.is_signed ? op.width - 1 : op.width;
    uint64_t m = of_length(g, (int)below(g, (uint64_t)bits + 1));
    if (op.is_signed && g() >> 63)
        m = -m;
    return canonical(op, m);
}

// The steps of a division: ceil((xlen - 1 + t_min) / b).
static constexpr int steps_at_most(int xlen, int t_min, int b)
{
    return (xlen - 1 + t_min + b - 1) / b;
}

// The keys of one division, in order; radix 2 (t_min 1) at 64 bits runs the
// most steps of any divider.
enum { MAX_STEPS = steps_at_most(64, 1, 1) };
static_assert(MAX_STEPS >= steps_at_most(64, 2, 2) && MAX_STEPS >= steps_at_most(64, 1, 2) &&
                  MAX_STEPS >= steps_at_most(64, 2, 3),
              "every radix's steps fit");

// The distinct keys of one division, in the order first reached; seen
// marks each with the division's number, so that a key is noted once.
struct step_keys {
    int n;
    int key[MAX_STEPS];
    unsigned mark;
    std::vector<unsigned> *seen;  // key_count entries
};

static void note_key(const srt_step &s, void *ctx)
{
    step_keys *k = static_cast<step_keys *>(ctx);
    unsigned &at = (*k->seen)[(size_t)s.key];
    if (at != k->mark && k->n < MAX_STEPS) {
        at = k->mark;
        k->key[k->n++] = s.key;
    }
}

// What keys_of needs beside the division: the marks and the last number.
struct key_marks {
    std::vector<unsigned> seen;
    unsigned last = 0;
    explicit key_marks(const divider &d) : seen((size_t)key_count(d.t.m), 0) {}
};

static step_keys keys_of(const op_info &op, const divider &d, operands p, key_marks &km)
{
    if (++km.last == 0) {
        // After 2^32 divisions the numbers come round: clear the old ones.
        std::fill(km.seen.begin(), km.seen.end(), 0);
        km.last = 1;
    }
    step_keys k;
    k.n = 0;
    k.mark = km.last;
    k.seen = &km.seen;
    divide(op, d, p.a, p.b, note_key, &k);
    return k;
}

// Every digit but the table's own that makes a reachable key inadmissible,
// and where it fails.
static void table_mutants(const divider &d, std::vector<int> *reachable, std::vector<mutant> *mutants,
                          std::vector<failure> *where)
{
    const srt_model &m = d.t.m;
    for (int key = 0; key < key_count(m); key++) {
        if (!key_reachable(m, key))
            continue;
        reachable->push_back(key);
        for (int k = -m.a; k <= m.a; k++) {
            failure f;
            if (k == d.digit[key] || !digit_worst(m, key, k, &f))
                continue;
            mutants->push_back({ key, k, false, { 0, 0 }, 0 });
            if (where)
                where->push_back(f);
        }
    }
}

// How hard the search tries. A pair is tried in passing on the mutants of
// each key it reaches until each has seen PASSING_TESTS pairs. The aimed
// pairs share a BUDGET, so that a table of many keys takes about as long
// as plagen's: each key or mutant gets its share, at most its TRIES.
enum {
    KEEP = 4,                   // pairs kept per key
    RANDOM_PAIRS = 20000,       // the undirected first pass
    REACH_TRIES = 20000,        // aimed pairs for a key not yet reached
    REACH_BUDGET = 1500000,     // for all of them, in divisions of 33 steps: plagen's 72 misses get REACH_TRIES
    EXPOSE_TRIES = 8000,        // aimed pairs for a mutant not yet exposed
    EXPOSE_BUDGET = 80000,      // for all of them
    PASSING_TESTS = 500,
    LOG_UNIFORM_PAIRS = 100000, // operands of log-uniform length, last
    LOG_UNIFORM_SEED = 20261221,
    THROUGH_TRIES = 2000,       // aimed through the steps before, last, for a key still missed
    THROUGH_BUDGET = 300000,    // for all of them
};

// The pairs that each of n gets of a budget, at most most.
static int share(int64_t budget, int n, int most)
{
    return (int)std::min<int64_t>(most, budget / std::max(1, n));
}

// The reach's budget in d's divisions: REACH_BUDGET of plagen's 33 steps
// at 64 bits, so fewer of radix 2's 64 steps and more of radix 8's 22.
static int64_t reach_budget(const divider &d)
{
    const int64_t plagen_steps = steps_at_most(64, 2, 2);
    return REACH_BUDGET * plagen_steps / steps_at_most(d.xlen, d.t_min, d.log_radix);
}

// Where the aim's numbers sit, from the divider: the divisor B has its
// leading one at bit xlen - 1, then the row's bits; y counts in Y_UNIT_BITS
// more fraction bits than the estimate's.
enum { Y_UNIT_BITS = 12 };
struct aim_frame {
    int xlen;      // B's bits
    int b;         // log2 of the radix
    int y_frac;    // Y = y * 2^y_frac: the estimate's fbits and Y_UNIT_BITS
    int row_bits;  // the row's bits of B: dbits, or xlen - 1 if fewer
    int low_bits;  // B's bits below them: xlen - 1 - row_bits
    int lost;      // the row's bits below B's last, which read as 0
};

static aim_frame frame_of(const divider &d)
{
    aim_frame f;
    f.xlen = d.xlen;
    f.b = d.log_radix;
    f.y_frac = d.t.m.fbits + Y_UNIT_BITS;
    f.row_bits = std::min(d.t.m.dbits, d.xlen - 1);
    f.low_bits = d.xlen - 1 - f.row_bits;
    f.lost = d.t.m.dbits - f.row_bits;
    return f;
}

struct searcher {
    const op_info &op;
    const divider &d;
    cell_search &s;
    std::mt19937_64 g;
    aim_frame f;
    std::vector<std::vector<int>> key_mutants;  // indices into s.mutants, per key
    std::vector<int> open;                      // per key, its mutants still tried in passing
    std::vector<failure> where;                 // per mutant
    std::vector<bool> aimed;                    // per mutant: its aimed pairs tried
    key_marks marks;
    divider mutated;                            // d but for the entry being tried
};

static bool exposes(searcher &sr, const mutant &m, operands p)
{
    sr.mutated.digit[m.key] = (signed char)m.digit;
    uint64_t r = divide(sr.op, sr.mutated, p.a, p.b);
    sr.mutated.digit[m.key] = sr.d.digit[m.key];
    return r != exact(sr.op, p.a, p.b);
}

// Divides p, keeps it for the keys it reaches that have room, tries it on
// their mutants in passing and, when it reaches focus's key, on that mutant.
static void try_pair(searcher &sr, operands p, int focus = -1)
{
    step_keys k = keys_of(sr.op, sr.d, p, sr.marks);
    for (int i = 0; i < k.n; i++) {
        int key = k.key[i];
        if (sr.s.reach[(size_t)key].size() < KEEP)
            sr.s.reach[(size_t)key].push_back(p);
        if (!sr.open[(size_t)key] && (focus < 0 || sr.s.mutants[(size_t)focus].key != key))
            continue;
        for (int mi : sr.key_mutants[(size_t)key]) {
            mutant &m = sr.s.mutants[(size_t)mi];
            if (m.exposed || (mi != focus && m.tries >= PASSING_TESTS))
                continue;
            m.tries++;
            bool was_open = m.tries <= PASSING_TESTS;
            if (exposes(sr, m, p)) {
                m.exposed = true;
                m.by = p;
            }
            sr.open[(size_t)key] -= was_open && (m.exposed || m.tries == PASSING_TESTS);
        }
    }
}

// Magnitudes to operands: a random sign each when the op is signed.
static operands with_signs(searcher &sr, uint64_t ma, uint64_t mb)
{
    if (sr.op.is_signed) {
        uint64_t r = sr.g();
        if (r & 1)
            ma = -ma;
        if (r & 2)
            mb = -mb;
    }
    return { canonical(sr.op, ma), canonical(sr.op, mb) };
}

// The largest magnitude bit length of the op's operands (MIN left out).
static int magnitude_bits(const op_info &op)
{
    return op.is_signed ? op.width - 1 : op.width;
}

// A pair with a long quotient: |b| of random length, |a| as long or longer.
static operands random_pair(searcher &sr)
{
    int bits = magnitude_bits(sr.op);
    int lb = 1 + (int)below(sr.g, (uint64_t)bits);
    int la = lb + (int)below(sr.g, (uint64_t)(bits - lb + 1));
    return with_signs(sr, of_length(sr.g, la), of_length(sr.g, lb));
}

// n ones, n <= 63.
static uint64_t ones(int n)
{
    return ((uint64_t)1 << n) - 1;
}

// n random bits, 0..63, from one output of the engine.
static uint64_t random_bits(std::mt19937_64 &g, int n)
{
    uint64_t x = g();
    return n ? x >> (64 - n) : 0;
}

// Backwards from a point of a key's region, for radix r = 2^b. In the
// division of |a| by |b|, the shifted residual s iterations before the end
// is y = r w with y / d = |a| / (|b| r^s) - r Q, Q the quotient digits so
// far, and d = |b| / 2^Lb for Lb the bit length of |b|. So
// |a| = r^(s+1) Q |b| + y 2^Lb r^s meets (d, y) once the divider's own
// digits give Q, which they do unless the redundancy lets them pick
// another; the carry-save estimate then falls on the key or a neighbour.
// |b| is the top Lb bits of B; y is Y / 2^y_frac. Random Q, s and bits
// below y vary the path and the estimate.
static bool aimed_pair(searcher &sr, uint64_t B, int64_t Y, operands *p, int least_s = 0)
{
    const aim_frame &f = sr.f;
    const int bits = magnitude_bits(sr.op);
    const int most = bits - f.b - 2;              // leaves room for s and Q
    if (most < 1)
        return false;
    const int least = std::min(f.row_bits + 1, most); // B's leading one and row kept if they fit
    int lb = least + (int)below(sr.g, (uint64_t)(most - least + 1));
    int rest = bits - 1 - f.b - lb;               // for b s + qbits
    if (rest / f.b < least_s)
        return false;
    int s = least_s + (int)below(sr.g, (uint64_t)(rest / f.b + 1 - least_s));
    int qbits = (int)below(sr.g, (uint64_t)(rest - f.b * s + 1));
    uint64_t mb = B >> (f.xlen - lb);
    uint64_t q = qbits ? sr.g() >> (64 - qbits) : 0;
    // b(s+1) + qbits + Lb <= bits - 1: the product is below 2^(bits-1).
    s128 a = (s128)((u128)q * mb << (f.b * (s + 1)));
    int shift = lb + f.b * s - f.y_frac;
    if (shift >= 0)
        a += (s128)Y * ((s128)1 << shift) + (s128)(shift ? sr.g() >> (64 - shift) : 0);
    else
        a += (s128)Y / ((s128)1 << -shift);
    if (a < (s128)mb || a >= (s128)1 << bits)
        return false;
    *p = with_signs(sr, (uint64_t)a, mb);
    return true;
}

// Bounds of the key's region in Y for the divisor B: the estimate's cell,
// [e, e + 2 units) carry-save and [e, e + 1 unit) not, within the reach of
// a converging division, |y| <= r rho d. False when they do not meet.
static bool y_range(const searcher &sr, int key, uint64_t B, int64_t *lo, int64_t *hi)
{
    const srt_model &m = sr.d.t.m;
    const int unit = Y_UNIT_BITS;
    int64_t e = key_estimate(m, key);
    // B r a / (r - 1) / 2^xlen, in Y's units: at most 2^(64 + 6 + 32) before the shift.
    int64_t reach = (int64_t)((((u128)B * (uint64_t)(m.radix * m.a)) << sr.f.y_frac) / (uint64_t)(m.radix - 1) >>
                              sr.f.xlen);
    *lo = std::max(e * ((int64_t)1 << unit), -reach);
    *hi = std::min((e + (m.carry_save ? 2 : 1)) * ((int64_t)1 << unit) - 1, reach);
    return *lo <= *hi;
}

// Whether some divisor forms the key's row: the row's bits below B's last read as 0.
static bool row_formed(const searcher &sr, int key)
{
    return (key_row(sr.d.t.m, key) & (int)ones(sr.f.lost)) == 0;
}

// The least B of a key's row: B[xlen-1] = 1, then the row.
static uint64_t row_base(const searcher &sr, int key)
{
    uint64_t row = (uint64_t)key_row(sr.d.t.m, key) >> sr.f.lost;
    return (uint64_t)1 << (sr.f.xlen - 1) | row << sr.f.low_bits;
}

// A divisor of the key's row: random bits, or random bits down to a random
// place and all zeros or all ones below. Then the multiples of the divisor
// are all ones or all zeros below the estimate's bits, which drives the
// carry-save error to its extremes, where the rarest keys lie.
static uint64_t row_divisor(searcher &sr, int key)
{
    const int n = sr.f.low_bits;
    uint64_t B = row_base(sr, key) | random_bits(sr.g, n);
    uint64_t low = ones(n - (int)below(sr.g, (uint64_t)std::min(10, n + 1)));
    switch (below(sr.g, 3)) {
    case 0: return B;
    case 1: return B & ~low;
    default: return B | low;
    }
}

// A pair aimed at a random point of the key's region.
static bool aim_at_key(searcher &sr, int key, operands *p)
{
    uint64_t B = row_divisor(sr, key);
    int64_t lo, hi;
    if (!y_range(sr, key, B, &lo, &hi))
        return false;
    return aimed_pair(sr, B, lo + (int64_t)below(sr.g, (uint64_t)(hi - lo + 1)), p);
}

// A pair aimed at one of the steps before a random point y of the key's
// region: at y / r + q d for a random digit q, once or more, which the
// table's digits there turn into y when they are those q. Where the point
// lies near the reach, the aim at it meets the path one step early (the
// redundancy lets the digits differ), while the steps before lie further
// inside, where the aim meets the path.
enum { MOST_STEPS_BACK = 3, SHORT_BITS = 8 };
static bool aim_through(searcher &sr, int key, operands *p)
{
    const srt_model &m = sr.d.t.m;
    // A short divisor of the row: a few random bits after it, zeros below.
    const int n = sr.f.low_bits, k = (int)below(sr.g, (uint64_t)std::min<int>(n, SHORT_BITS) + 1);
    uint64_t B = (row_base(sr, key) | random_bits(sr.g, n)) & ~ones(n - k);
    int64_t lo, hi;
    if (!y_range(sr, key, B, &lo, &hi))
        return false;
    int64_t y = lo + (int64_t)below(sr.g, (uint64_t)(hi - lo + 1));
    int64_t d = (int64_t)(((u128)B << sr.f.y_frac) >> sr.f.xlen); // B / 2^xlen in Y's units
    int back = 1 + (int)below(sr.g, MOST_STEPS_BACK);
    for (int i = 0; i < back; i++)
        y = y / m.radix + ((int64_t)below(sr.g, (uint64_t)(2 * m.a + 1)) - m.a) * d;
    return aimed_pair(sr, B, y, p, back);
}

// A pair aimed near where the mutant's digit fails, at a random distance.
static bool aim_at_failure(searcher &sr, int mi, operands *p)
{
    const mutant &m = sr.s.mutants[mi];
    const failure &f = sr.where[mi];
    const int n = sr.f.low_bits;
    const uint64_t base = row_base(sr, m.key), span = ones(n);
    // f.d in [1/2, 1]: B = 2^xlen d, moved by up to the row's 2^-24..1/2
    // and held within the row.
    s128 at = (s128)(((u128)(uint64_t)f.d.num << sr.f.xlen) / (uint64_t)f.d.den);
    const int least = std::max(0, n - 24);
    uint64_t jitter = (uint64_t)1 << (least + (int)below(sr.g, (uint64_t)std::max(1, n - least)));
    s128 b = at + (s128)below(sr.g, 2 * jitter + 1) - (s128)jitter;
    b = std::max<s128>(b, base);
    b = std::min<s128>(b, base + span);
    uint64_t B = (uint64_t)b;
    int64_t lo, hi;
    if (!y_range(sr, m.key, B, &lo, &hi))
        return false;
    s128 y = (s128)f.y.num * ((s128)1 << sr.f.y_frac) / f.y.den;
    int64_t yj = (int64_t)1 << below(sr.g, Y_UNIT_BITS + 1);
    y += (s128)below(sr.g, (uint64_t)(2 * yj + 1)) - yj;
    y = std::max<s128>(y, lo);
    y = std::min<s128>(y, hi);
    return aimed_pair(sr, B, (int64_t)y, p);
}

// Aimed pairs for each key that no pair has reached yet, within the budget.
static void reach_missed(searcher &sr)
{
    const cell_search &s = sr.s;
    int missed = 0;
    for (int key : s.reachable)
        missed += s.reach[(size_t)key].empty() && row_formed(sr, key);
    const int tries = share(reach_budget(sr.d), missed, REACH_TRIES);
    operands p;
    // Half the pairs aim at the whole region, half near where one of the
    // key's digits fails: the corners of the region, where the rare keys
    // are reached if at all.
    for (int key : s.reachable) {
        const std::vector<int> &km = sr.key_mutants[(size_t)key];
        for (int i = 0; i < tries && s.reach[(size_t)key].empty() && row_formed(sr, key); i++)
            if (i & 1 || km.empty() ? aim_at_key(sr, key, &p) : aim_at_failure(sr, km[(size_t)i / 2 % km.size()], &p))
                try_pair(sr, p);
    }
}

// Aimed pairs for each mutant not yet exposed, at a key that pairs reach,
// that has had none: a key that the aimed pairs missed is not tried again.
static void expose_rest(searcher &sr)
{
    const cell_search &s = sr.s;
    auto wanted = [&](size_t mi) {
        const mutant &m = s.mutants[mi];
        return !m.exposed && !sr.aimed[mi] && !s.reach[(size_t)m.key].empty();
    };
    int unexposed = 0;
    for (size_t mi = 0; mi < s.mutants.size(); mi++)
        unexposed += wanted(mi);
    const int tries = share(EXPOSE_BUDGET, unexposed, EXPOSE_TRIES);
    operands p;
    for (size_t mi = 0; mi < s.mutants.size(); mi++) {
        if (!wanted(mi))
            continue;
        sr.aimed[mi] = true;
        const mutant &m = s.mutants[mi];
        for (int i = 0; i < tries && !m.exposed; i++)
            if (i & 1 ? aim_at_key(sr, m.key, &p) : aim_at_failure(sr, (int)mi, &p))
                try_pair(sr, p, (int)mi);
    }
}

cell_search search_cells(const op_info &op, const divider &d)
{
    cell_search s;
    const int keys = key_count(d.t.m);
    s.reach.resize((size_t)keys);
    // A fixed seed: the set is a function of the op and the table alone.
    searcher sr{ op, d, s, std::mt19937_64(20261220), frame_of(d), {}, {}, {}, {}, key_marks(d), d };
    table_mutants(d, &s.reachable, &s.mutants, &sr.where);
    sr.key_mutants.resize((size_t)keys);
    sr.open.resize((size_t)keys);
    sr.aimed.resize(s.mutants.size());
    for (size_t i = 0; i < s.mutants.size(); i++) {
        sr.key_mutants[(size_t)s.mutants[i].key].push_back((int)i);
        sr.open[(size_t)s.mutants[i].key]++;
    }

    for (int i = 0; i < RANDOM_PAIRS; i++)
        try_pair(sr, random_pair(sr));
    reach_missed(sr);
    expose_rest(sr);
    // Last, operands as they come at random, whose short divisors and
    // quotients meet keys that the aim may miss; from a stream of their
    // own, and aimed pairs for the mutants of the keys they add.
    std::mt19937_64 g(LOG_UNIFORM_SEED);
    for (int i = 0; i < LOG_UNIFORM_PAIRS; i++) {
        uint64_t a = random_operand(g, op);
        try_pair(sr, { a, random_operand(g, op) });
    }
    expose_rest(sr);
    // Keys still missed, aimed at through the step before.
    int missed = 0;
    for (int key : s.reachable)
        missed += s.reach[(size_t)key].empty() && row_formed(sr, key);
    const int tries = share(THROUGH_BUDGET, missed, THROUGH_TRIES);
    operands p;
    for (int key : s.reachable)
        for (int i = 0; i < tries && s.reach[(size_t)key].empty() && row_formed(sr, key); i++)
            if (aim_through(sr, key, &p))
                try_pair(sr, p);
    expose_rest(sr);
    return s;
}

std::vector<operands> cell_pairs(const cell_search &s)
{
    std::vector<operands> v;
    std::set<std::pair<uint64_t, uint64_t>> seen;
    auto add = [&](operands p) {
        if (seen.insert({ p.a, p.b }).second)
            v.push_back(p);
    };
    size_t mi = 0;
    for (int key : s.reachable) {
        bool exposed = false;
        for (; mi < s.mutants.size() && s.mutants[mi].key == key; mi++) {
            if (s.mutants[mi].exposed) {
                add(s.mutants[mi].by);
                exposed = true;
            }
        }
        if (!exposed && !s.reach[key].empty())
            add(s.reach[key][0]);
    }
    return v;
}

int keys_covered(const cell_search &s)
{
    int n = 0;
    for (int key : s.reachable)
        n += !s.reach[key].empty();
    return n;
}

int reachable_count(const cell_search &s)
{
    return (int)s.reachable.size();
}

mutation_score score_lines(const std::vector<scored_line> &lines, const std::vector<const op_info *> &ops,
                           const divider &d)
{
    std::vector<std::vector<int>> index((size_t)key_count(d.t.m));
    key_marks marks(d);
    for (size_t i = 0; i < lines.size(); i++) {
        const scored_line &l = lines[i];
        step_keys k = keys_of(*l.op, d, { l.a, l.b }, marks);
        for (int j = 0; j < k.n; j++)
            index[(size_t)k.key[j]].push_back((int)i);
    }
    mutation_score sc;
    std::vector<int> reachable;
    std::vector<mutant> mutants;
    table_mutants(d, &reachable, &mutants, nullptr);
    sc.reachable = (int)reachable.size();
    sc.keys_reached = 0;
    for (int key : reachable)
        sc.keys_reached += !index[(size_t)key].empty();

    divider mutated = d;
    bool all_killed = true;
    for (const mutant &m : mutants) {
        const std::vector<int> &at = index[(size_t)m.key];
        mutated.digit[(size_t)m.key] = (signed char)m.digit;
        bool killed = false;
        for (size_t j = 0; j < at.size() && !killed; j++) {
            const scored_line &l = lines[(size_t)at[j]];
            killed = divide(*l.op, mutated, l.a, l.b) != l.want;
        }
        mutated.digit[(size_t)m.key] = d.digit[(size_t)m.key];
        sc.mutants.push_back({ m.key, m.digit, killed ? KILLED : SURVIVES });
        all_killed = all_killed && killed;
    }
    sc.harmless = sc.undecided = 0;
    if (all_killed)
        return sc;
    // Which of the rest some division exposes: the search for each op read.
    std::vector<const op_info *> searched;
    std::vector<cell_search> found;
    for (const op_info *op : ops) {
        if (std::find(searched.begin(), searched.end(), op) != searched.end())
            continue;
        searched.push_back(op);
        found.push_back(search_cells(*op, d));
    }
    // Of those that none exposes, the ones at keys no division looks up cannot matter.
    key_reach kr = reach_keys(d);
    for (size_t i = 0; i < sc.mutants.size(); i++) {
        mutant_fate &f = sc.mutants[i];
        if (f.is == KILLED)
            continue;
        bool exposable = false;
        for (const cell_search &cs : found)
            exposable = exposable || cs.mutants[i].exposed;
        if (exposable)
            continue;
        f.is = kr.may[(size_t)f.key] ? UNDECIDED : HARMLESS;
        (f.is == HARMLESS ? sc.harmless : sc.undecided)++;
    }
    return sc;
}
