// divvec's keys set: the search of the table's keys; see key_search.h.
#include "key_search.h"
#include "reach.h"
#include "sat_reach.h"
#include "sets.h"
#include "srt_table.h"

#include <algorithm>
#include <climits>
#include <random>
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

division_keys::division_keys(const divider &d) : marks((size_t)key_count(d.t.m), 0)
{
    keys.reserve((size_t)most_iterations(d));
}

static void note_key(const srt_step &s, void *ctx)
{
    division_keys *k = static_cast<division_keys *>(ctx);
    unsigned &at = k->marks[(size_t)s.key];
    if (at != k->last) {
        at = k->last;
        k->keys.push_back(s.key);
    }
}

void keys_of(const op_info &op, const divider &d, operands p, division_keys *k)
{
    if (++k->last == 0) {
        // After 2^32 divisions the numbers come round: clear the old ones.
        std::fill(k->marks.begin(), k->marks.end(), 0);
        k->last = 1;
    }
    k->keys.clear();
    divide(op, d, p.a, p.b, note_key, k);
}

// The mutants, and where the exact check finds that each digit fails.
static table_mutants mutants_where(const divider &d, std::vector<failure> *where)
{
    const srt_model &m = d.t.m;
    table_mutants t;
    for (int key = 0; key < key_count(m); key++) {
        if (!key_reachable(m, key))
            continue;
        t.reachable.push_back(key);
        for (int k = -m.a; k <= m.a; k++) {
            failure f;
            if (k == d.digit[(size_t)key] || !digit_worst(m, key, k, &f))
                continue;
            mutant mu;
            mu.key = key;
            mu.digit = k;
            t.mutants.push_back(mu);
            if (where)
                where->push_back(f);
        }
    }
    return t;
}

table_mutants mutants_of(const divider &d)
{
    return mutants_where(d, nullptr);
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
    EVERY_PAIR_BITS = 8,        // at most this wide, every pair instead: 2^16 of them
    LIFT_SEED = 20261231,       // the lift's random low bits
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
    const int64_t plagen_steps = most_iterations(builtin_divider());
    return REACH_BUDGET * plagen_steps / most_iterations(d);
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
    key_search &s;
    std::mt19937_64 g;
    aim_frame f;
    std::vector<std::vector<int>> key_mutants;  // indices into s.t.mutants, per key
    std::vector<int> open;                      // per key, its mutants still tried in passing
    std::vector<failure> where;                 // per mutant
    std::vector<bool> aimed;                    // per mutant: its aimed pairs tried
    division_keys marks;
    divider mutated;                            // d but for the entry being tried
    bool every = false;                         // every pair is divided: each tried on every mutant
    bool lift = true;                           // witnesses lifted from narrower dividers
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
    keys_of(sr.op, sr.d, p, &sr.marks);
    for (int key : sr.marks.keys) {
        if (sr.s.reach[(size_t)key].size() < KEEP)
            sr.s.reach[(size_t)key].push_back(p);
        if (!sr.every && !sr.open[(size_t)key] && (focus < 0 || sr.s.t.mutants[(size_t)focus].key != key))
            continue;
        for (int mi : sr.key_mutants[(size_t)key]) {
            mutant &m = sr.s.t.mutants[(size_t)mi];
            if (m.exposed || (!sr.every && mi != focus && m.tries >= PASSING_TESTS))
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
static bool aimed_pair(searcher &sr, uint64_t B, int64_t Y, operands *p, int least_s = 0, bool runs = false)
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
    if (runs && qbits) {
        // Runs of one digit over and over, each of random length, random
        // digits between: the residual held near a fixed point while the
        // words' low bits fill.
        for (int at = qbits; at > 0;) {
            int len = std::min(at, 1 + (int)below(sr.g, (uint64_t)qbits));
            at -= len;
            if (below(sr.g, 3) == 0)
                continue;
            uint64_t v = below(sr.g, (uint64_t)1 << f.b), rep = 0;
            for (int i = 0; i < 64; i += f.b)
                rep = rep << f.b | v;
            q = (q & ~(ones(len) << at)) | (rep & ones(len)) << at;
        }
    }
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
static bool aim_at_key(searcher &sr, int key, operands *p, bool runs = false)
{
    uint64_t B = row_divisor(sr, key);
    int64_t lo, hi;
    if (!y_range(sr, key, B, &lo, &hi))
        return false;
    return aimed_pair(sr, B, lo + (int64_t)below(sr.g, (uint64_t)(hi - lo + 1)), p, 0, runs);
}

// A pair aimed at one of the steps before a random point y of the key's
// region: at y / r + q d for a random digit q, once or more, which the
// table's digits there turn into y when they are those q. Where the point
// lies near the reach, the aim at it meets the path one step early (the
// redundancy lets the digits differ), while the steps before lie further
// inside, where the aim meets the path.
enum { MOST_STEPS_BACK = 3, SHORT_BITS = 8 };
static bool aim_through(searcher &sr, int key, operands *p, bool runs = false)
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
    return aimed_pair(sr, B, y, p, back, runs);
}

// A pair aimed near where the mutant's digit fails, at a random distance.
static bool aim_at_failure(searcher &sr, int mi, operands *p, bool runs = false)
{
    const mutant &m = sr.s.t.mutants[mi];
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
    return aimed_pair(sr, B, (int64_t)y, p, 0, runs);
}

// Aimed pairs for each key that no pair has reached yet, within the budget.
static void reach_missed(searcher &sr)
{
    const key_search &s = sr.s;
    int missed = 0;
    for (int key : s.t.reachable)
        missed += s.reach[(size_t)key].empty() && row_formed(sr, key);
    const int tries = share(reach_budget(sr.d), missed, REACH_TRIES);
    operands p;
    // Half the pairs aim at the whole region, half near where one of the
    // key's digits fails: the corners of the region, where the rare keys
    // are reached if at all.
    for (int key : s.t.reachable) {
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
    const key_search &s = sr.s;
    auto wanted = [&](size_t mi) {
        const mutant &m = s.t.mutants[mi];
        return !m.exposed && !sr.aimed[mi] && !s.reach[(size_t)m.key].empty();
    };
    int unexposed = 0;
    for (size_t mi = 0; mi < s.t.mutants.size(); mi++)
        unexposed += wanted(mi);
    const int tries = share(EXPOSE_BUDGET, unexposed, EXPOSE_TRIES);
    operands p;
    for (size_t mi = 0; mi < s.t.mutants.size(); mi++) {
        if (!wanted(mi))
            continue;
        sr.aimed[mi] = true;
        const mutant &m = s.t.mutants[mi];
        for (int i = 0; i < tries && !m.exposed; i++)
            if (i & 1 ? aim_at_key(sr, m.key, &p) : aim_at_failure(sr, (int)mi, &p))
                try_pair(sr, p, (int)mi);
    }
}

// Every pair of operands of the op's width (8 bits: 65,536 pairs), each
// tried on every mutant of the keys it reaches until one exposes it.
static void every_pair(searcher &sr)
{
    const uint64_t n = (uint64_t)1 << sr.op.width;
    for (uint64_t b = 0; b < n; b++)
        for (uint64_t a = 0; a < n; a++)
            try_pair(sr, { a, b });
}

// Pairs near a witness of the key: its operands with random bits flipped
// below their leading ones, which keep the divisor's row and both lengths,
// so the division meets the key at other residuals there; each tried on
// the key's mutants still unexposed.
enum { NEAR_TRIES = 3000 };
static void near_witness(searcher &sr, operands w, size_t from, size_t to, int tries = NEAR_TRIES)
{
    const int width = sr.op.width;
    auto magnitude = [&](uint64_t x) {
        return sr.op.is_signed && (x >> (width - 1) & 1) ? (uint64_t)-canonical(sr.op, x) & (width == 64 ? ~0ull : (1ull << width) - 1) : x;
    };
    uint64_t ma = magnitude(w.a), mb = magnitude(w.b);
    if (!ma || !mb)
        return;
    const int la = 64 - __builtin_clzll(ma), lb = 64 - __builtin_clzll(mb);
    const int keep_b = std::min(lb, sr.f.row_bits + 1);
    for (int i = 0; i < tries; i++) {
        bool open = false;
        for (size_t k = from; k < to; k++)
            open = open || !sr.s.t.mutants[k].exposed;
        if (!open)
            return;
        int fa = (int)below(sr.g, (uint64_t)la), fb = (int)below(sr.g, (uint64_t)(lb - keep_b + 1));
        uint64_t a = ma ^ (random_bits(sr.g, fa) & ones(std::min(fa, la - 1)));
        uint64_t b = mb ^ (random_bits(sr.g, fb) & ones(std::min(fb, lb - keep_b)));
        if (!a || !b)
            continue;
        operands p = { canonical(sr.op, a), canonical(sr.op, b) };
        for (size_t k = from; k < to; k++) {
            mutant &m = sr.s.t.mutants[k];
            if (!m.exposed && exposes(sr, m, p)) {
                m.exposed = true;
                m.by = p;
                if (sr.s.reach[(size_t)m.key].size() < KEEP)
                    sr.s.reach[(size_t)m.key].push_back(p);
            }
        }
    }
}

// Witnesses from the divider of half the word length, for the keys and
// mutants that the search here leaves open. A pair there, its dividend's
// magnitude moved up to the top of the wider word and its divisor's by the
// rest of that shift modulo the radix's bits, keeps both normalised
// operands' leading bits and the dividend's alignment, so the division
// starts as there and runs more steps; the words' low bits differ, being
// wider, so each lifted pair is divided here to tell what it reaches.
static operands lifted(const op_info &op, const op_info &narrow, operands p, int shift_a, int shift_b,
                       uint64_t fill_a, uint64_t fill_b)
{
    const int w = narrow.width;
    const uint64_t wmask = (1ull << w) - 1;
    auto magnitude = [&](uint64_t x) {
        x &= wmask;
        return narrow.is_signed && (x >> (w - 1) & 1) ? -x & wmask : x;
    };
    const bool neg_a = narrow.is_signed && (p.a >> (w - 1) & 1), neg_b = narrow.is_signed && (p.b >> (w - 1) & 1);
    uint64_t a = magnitude(p.a) << shift_a | (fill_a & ones(shift_a)), b = magnitude(p.b) << shift_b | (fill_b & ones(shift_b));
    if (!a || !b || (op.is_signed && (a >> (op.width - 1) || b >> (op.width - 1))))
        return { 0, 0 };
    return { canonical(op, neg_a ? -a : a), canonical(op, neg_b ? -b : b) };
}

// The reach proof of the search's divider, run once.
static const key_reach &proof_of(searcher &sr)
{
    if (!sr.s.proven) {
        sr.s.proof = reach_keys(sr.d);
        sr.s.proven = true;
    }
    return sr.s.proof;
}

static void lift_from(searcher &sr, int width, const search_options &o);

static void lift_from_narrower(searcher &sr, const search_options &o)
{
    key_search &s = sr.s;
    const int xlen = sr.d.xlen;
    if (!sr.lift || sr.op.width != xlen || xlen <= EVERY_PAIR_BITS)
        return;
    // Only for what the reach proof leaves open: the keys it proves
    // unreachable need no witness, and plagen's table then no lift.
    bool open = false;
    for (int key : s.t.reachable)
        open = open || (s.reach[(size_t)key].empty() && row_formed(sr, key));
    for (const mutant &m : s.t.mutants)
        open = open || !m.exposed;
    if (!open)
        return;
    const key_reach &kr = proof_of(sr);
    open = false;
    for (int key : s.t.reachable)
        open = open || (kr.may[(size_t)key] && s.reach[(size_t)key].empty() && row_formed(sr, key));
    for (const mutant &m : s.t.mutants)
        open = open || (kr.may[(size_t)m.key] && !m.exposed);
    if (!open)
        return;
    for (int w = xlen / 2; w >= EVERY_PAIR_BITS; w /= 2)
        lift_from(sr, w, o);
}

static void lift_from(searcher &sr, int width, const search_options &o)
{
    key_search &s = sr.s;
    divider narrow;
    const op_info *nop = op_at_xlen(sr.op, width);
    if (!nop || !make_divider(sr.d.t, width, &narrow).empty())
        return;
    // The narrower searches take no aim at the rows' edges: the wide
    // search's own aim meets the extremes, at a third of the work.
    search_options no_lift = o;
    no_lift.lift = false;
    no_lift.edge_runs = false;
    const key_search ns = search_keys(*nop, narrow, no_lift);
    // The divisor moved as far as the dividend too (the same steps, wider
    // words), and the bits shifted in zeros, ones or random.
    const int shift_a = sr.d.xlen - width;
    const int shifts_b[2] = { shift_a % sr.d.log_radix, shift_a };
    // An engine of its own, so that the lift adds to what the search finds
    // without it and takes nothing away.
    std::mt19937_64 g(LIFT_SEED + (uint64_t)width);
    auto try_lifted = [&](operands p, int focus) {
        if (p.a == 0 && p.b == 0)
            return;
        for (int sb : shifts_b)
            for (int fa = 0; fa < 3; fa++)
                for (int fb = 0; fb < 2; fb++) {
                    uint64_t fill_a = fa == 0 ? 0 : fa == 1 ? ~0ull : g(), fill_b = fb ? g() : 0;
                    operands q = lifted(sr.op, *nop, p, shift_a, sb, fill_a, fill_b);
                    if (q.a || q.b)
                        try_pair(sr, q, focus);
                }
    };
    for (int key : s.t.reachable)
        if (s.reach[(size_t)key].empty())
            for (operands p : ns.reach[(size_t)key])
                try_lifted(p, -1);
    for (size_t mi = 0; mi < s.t.mutants.size(); mi++) {
        const mutant &m = s.t.mutants[mi];
        if (m.exposed)
            continue;
        const mutant &there = ns.t.mutants[mi];
        if (there.exposed)
            try_lifted(there.by, (int)mi);
        for (size_t i = 0; i < ns.reach[(size_t)m.key].size() && !m.exposed; i++)
            try_lifted(ns.reach[(size_t)m.key][i], (int)mi);
    }
}

// Each mutant still unexposed at a key that pairs reach: pairs near those
// pairs, which meet the key at other residuals there.
enum { NEAR_BUDGET = 200000 };
static void near_reached(searcher &sr)
{
    key_search &s = sr.s;
    auto wanted = [&](const mutant &m) {
        return !m.exposed && !s.reach[(size_t)m.key].empty() && proof_of(sr).may[(size_t)m.key];
    };
    int n = 0;
    for (const mutant &m : s.t.mutants)
        n += wanted(m);
    const int tries = share(NEAR_BUDGET, n, NEAR_TRIES);
    for (size_t mi = 0; mi < s.t.mutants.size(); mi++) {
        const mutant &m = s.t.mutants[mi];
        if (!wanted(m))
            continue;
        const std::vector<operands> seeds = s.reach[(size_t)m.key];
        for (operands p : seeds)
            if (!m.exposed)
                near_witness(sr, p, mi, mi + 1, tries / (int)seeds.size());
    }
}

// The keys that no pair has reached yet and the reach proof leaves open.
static std::vector<int> open_missed(searcher &sr)
{
    std::vector<int> missed;
    for (int key : sr.s.t.reachable)
        if (sr.s.reach[(size_t)key].empty() && row_formed(sr, key) && proof_of(sr).may[(size_t)key])
            missed.push_back(key);
    return missed;
}

// open_missed's keys for an op of the divider's own width (none for a w
// form, whose operands these aims do not draw).
static std::vector<int> missed_at_width(searcher &sr)
{
    return sr.op.width == sr.d.xlen ? open_missed(sr) : std::vector<int>();
}

// Keys still missed that the proof leaves open, aimed at through the steps
// before with quotients of one digit repeated: a short divisor's long
// division held near a fixed point, whose words' low bits run to all ones
// or all zeros, where the carry-save estimate errs most.
// The budgets in divisions of plagen's 33 steps at 64 bits, as the reach's.
enum { RUNS_TRIES = 500000, RUNS_BUDGET = 1500000, RUNS_EXPOSE_BUDGET = 400000 };
static void reach_by_runs(searcher &sr)
{
    key_search &s = sr.s;
    if (sr.op.width != sr.d.xlen)
        return;
    std::vector<int> missed = open_missed(sr);
    const int64_t scale = most_iterations(builtin_divider());
    const int tries = share(RUNS_BUDGET * scale / most_iterations(sr.d), (int)missed.size(), RUNS_TRIES);
    operands p;
    for (int key : missed) {
        const std::vector<int> &km = sr.key_mutants[(size_t)key];
        for (int i = 0; i < tries && s.reach[(size_t)key].empty(); i++)
            if (i % 3 == 0 ? aim_through(sr, key, &p, true)
                : i % 3 == 1 || km.empty() ? aim_at_key(sr, key, &p, true)
                : aim_at_failure(sr, km[(size_t)i / 3 % km.size()], &p, true))
                try_pair(sr, p);
    }
    // And each mutant still unexposed at a key that pairs reach.
    std::vector<int> open;
    for (size_t mi = 0; mi < s.t.mutants.size(); mi++) {
        const mutant &m = s.t.mutants[mi];
        if (!m.exposed && !s.reach[(size_t)m.key].empty() && proof_of(sr).may[(size_t)m.key])
            open.push_back((int)mi);
    }
    const int expose_tries = share(RUNS_EXPOSE_BUDGET * scale / most_iterations(sr.d), (int)open.size(), RUNS_TRIES);
    for (int mi : open)
        for (int i = 0; i < expose_tries && !s.t.mutants[(size_t)mi].exposed; i++)
            if (i & 1 ? aim_through(sr, s.t.mutants[(size_t)mi].key, &p, true) : aim_at_failure(sr, mi, &p, true))
                try_pair(sr, p, mi);
}

// Keys still missed that the proof leaves open, by divisions whose
// quotient holds a long run of one radix digit and whose divisor lies at an
// edge of the key's row: the residual sits near the fixed point of the
// digit that the run stands for (-rho d or rho d when the digit set is
// maximal) for many steps, with the divisor's multiples at their largest or
// least within the row, then leaves it by the quotient's last digits and
// the remainder's size; the keys at the rows' extremes lie on such paths.
enum { EDGE_RUNS_BUDGET = 1000000 };  // in divisions of plagen's 33 steps at 64 bits
static bool edge_run_pair(searcher &sr, int key, operands *p)
{
    const aim_frame &f = sr.f;
    const int bits = magnitude_bits(sr.op), b = f.b;
    // |b| of lb bits, its leading one and the row on top when they fit.
    const int least = std::min(f.row_bits + 2, bits - 1);
    const int lb = least + (int)below(sr.g, (uint64_t)(bits - 1 - least));
    const int low = lb - 1 - f.row_bits;  // |b|'s bits below the row
    uint64_t mb;
    if (low >= 0) {
        const uint64_t base = (uint64_t)1 << (lb - 1) | ((uint64_t)key_row(sr.d.t.m, key) >> f.lost) << low;
        const uint64_t delta = of_length(sr.g, (int)below(sr.g, (uint64_t)low + 1));
        switch (below(sr.g, 3)) {
        case 0: mb = base + (ones(low) - std::min(delta, ones(low))); break;  // at the row's top
        case 1: mb = base + std::min(delta, ones(low)); break;                // at its bottom
        default: mb = base | random_bits(sr.g, low) >> below(sr.g, (uint64_t)low + 1);
        }
    } else {
        mb = (uint64_t)1 << (lb - 1) | random_bits(sr.g, lb - 1);
    }
    // The quotient's radix digits: one or two at random, a run of one digit,
    // random ones after it; at times moved by a few units.
    const int room = bits - lb;
    if (room < b)
        return false;
    const int digits = 1 + (int)below(sr.g, (uint64_t)(room / b));
    const int head = std::min(digits, 1 + (int)below(sr.g, 2));
    const int run = (int)below(sr.g, (uint64_t)(digits - head + 1));
    const uint64_t v = below(sr.g, (uint64_t)1 << b);
    u128 q = 0;
    for (int i = 0; i < digits; i++) {
        uint64_t dg = i >= head && i < head + run ? v : below(sr.g, (uint64_t)1 << b);
        q = q << b | (i == 0 && dg == 0 ? 1 : dg);
    }
    if (below(sr.g, 4) == 0) {
        const uint64_t c = of_length(sr.g, (int)below(sr.g, 12));
        q = below(sr.g, 2) ? q + c : q > c ? q - c : q;
    }
    // The remainder: any, small, or just below |b|.
    uint64_t rm = below(sr.g, mb);
    const uint64_t near = of_length(sr.g, (int)below(sr.g, 64));
    switch (below(sr.g, 3)) {
    case 0: break;
    case 1: rm = std::min(rm, near); break;
    default: rm = mb - 1 - std::min(mb - 1, near);
    }
    const u128 a = q * mb + rm;
    if (a >> bits)
        return false;
    *p = with_signs(sr, (uint64_t)a, mb);
    return true;
}

static void reach_by_edge_runs(searcher &sr)
{
    key_search &s = sr.s;
    std::vector<int> missed = missed_at_width(sr);
    if (missed.empty())
        return;
    const int64_t tries = EDGE_RUNS_BUDGET * most_iterations(builtin_divider()) / most_iterations(sr.d);
    operands p;
    for (int64_t i = 0; i < tries; i++) {
        // A key of those still missed, for its row.
        const int key = missed[(size_t)below(sr.g, missed.size())];
        if (edge_run_pair(sr, key, &p))
            try_pair(sr, p);
        if ((i & 4095) == 0) {
            missed.erase(std::remove_if(missed.begin(), missed.end(), [&](int k) { return !s.reach[(size_t)k].empty(); }),
                         missed.end());
            if (missed.empty())
                return;
        }
    }
}

// One step of a climb from p: a few low bits of the dividend added or taken
// away, one digit of its quotient moved by a multiple of the divisor, the
// divisor moved by a few units, or one bit of the dividend flipped.
static operands climb_step(searcher &sr, operands p)
{
    const uint64_t mask = sr.op.width == 64 ? ~(uint64_t)0 : ones(sr.op.width);
    const uint64_t sign = below(sr.g, 2) ? 1 : mask;  // +1 or -1
    switch (below(sr.g, 4)) {
    case 0: p.a += sign * random_bits(sr.g, 1 + (int)below(sr.g, 40)); break;
    case 1: {
        const uint64_t mb = sr.op.is_signed && (p.b >> (sr.op.width - 1) & 1) ? -p.b & mask : p.b;
        const int j = (int)below(sr.g, (uint64_t)(sr.op.width / sr.d.log_radix));
        p.a += sign * (mb << (sr.d.log_radix * j)) * (1 + below(sr.g, (uint64_t)1 << sr.d.log_radix));
        break;
    }
    case 2: p.b += sign * random_bits(sr.g, 1 + (int)below(sr.g, 8)); break;
    default: p.a ^= (uint64_t)1 << below(sr.g, (uint64_t)sr.op.width);
    }
    return { canonical(sr.op, p.a & mask), canonical(sr.op, p.b & mask) };
}

// Climbs from seeds drawn at random, tries divisions in all, each climb of
// at most steps: a step (climb_step) is kept when score, higher the nearer
// the goal, is no lower; reached(p, score) says, of each pair kept, whether
// the goal is met, which ends the climbs.
template <class Score, class Reached>
static void climb(searcher &sr, const std::vector<operands> &seeds, int tries, int steps, Score score, Reached reached)
{
    for (int done = 0; done < tries;) {
        operands p = seeds[(size_t)below(sr.g, seeds.size())];
        auto at = score(p);
        done++;
        for (int i = 0; i < steps && done < tries; i++, done++) {
            const operands q = climb_step(sr, p);
            const auto n = score(q);
            if (n < at)
                continue;
            p = q;
            at = n;
            if (reached(p, at))
                return;
        }
    }
}

// Keys still missed that the proof leaves open, climbed to from the pairs
// that reach their row: a step is kept when the division's estimates in the
// key's row come no farther from the key's. The keys at a row's extremes
// want the carry-save words' low bits just so, which no aim draws but small
// steps find.
enum { CLIMB_BUDGET = 3000000, CLIMB_TRIES = 600000, CLIMB_STEPS = 20000 };  // in divisions as the reach's
static void reach_by_climbing(searcher &sr)
{
    key_search &s = sr.s;
    std::vector<int> missed = missed_at_width(sr);
    if (missed.empty())
        return;
    const int64_t scale = most_iterations(builtin_divider());
    const int tries = share(CLIMB_BUDGET * scale / most_iterations(sr.d), (int)missed.size(),
                            (int)(CLIMB_TRIES * scale / most_iterations(sr.d)));
    const int wb = sr.d.t.m.wbits;
    auto est = [&](int key) {
        const int e = key & ((1 << wb) - 1);
        return e >= 1 << (wb - 1) ? e - (1 << wb) : e;
    };
    for (int key : missed) {
        const int row = key >> wb, want = est(key);
        // The seeds: every pair kept for a key of the row.
        std::vector<operands> seeds;
        for (int k = row << wb; k < (row + 1) << wb; k++)
            seeds.insert(seeds.end(), s.reach[(size_t)k].begin(), s.reach[(size_t)k].end());
        if (seeds.empty())
            continue;
        // How near p's estimates in the row come to the key's: 0 at the key.
        auto nearness = [&](operands p) {
            keys_of(sr.op, sr.d, p, &sr.marks);
            int best = INT_MIN;
            for (int k : sr.marks.keys)
                if (k >> wb == row)
                    best = std::max(best, -std::abs(est(k) - want));
            return best;
        };
        climb(sr, seeds, tries, CLIMB_STEPS, nearness, [&](operands p, int at) {
            if (at == 0)
                try_pair(sr, p);
            return at == 0;
        });
    }
}

// Each mutant still unexposed at a key that pairs reach and the proof
// leaves open, climbed to from those pairs: a step (climb_step) is kept
// when the residual that the key meets comes no nearer the digit's own
// region than before; past its bound ((r - 1) |y - q d| > a d, or
// y - q d >= d), the mutant is tried on it. A digit wrong only in a corner
// of the key's region wants the residual in that corner, which a pair
// changed a little at a time approaches.
enum { CORNER_BUDGET = 2000000, CORNER_TRIES = 100000, CORNER_STEPS = 5000 };  // in divisions as the reach's
// From the solver's divisions of a changed table that leave -d <= w < d but
// end right: a climb each, in divisions.
enum { SOLVER_CORNER_TRIES = 100000 };
struct corner_climb {
    const divider *d;
    int key, digit;
    s128 most;  // how far past the digit's bound the key's residuals came (> 0: out of it)
};

// The words' units leave room for r |w| and a d in 127 bits when the words
// are 120 bits or fewer; wider, the climb is not made.
static void corner_of_step(const srt_step &st, void *ctx)
{
    corner_climb &c = *static_cast<corner_climb *>(ctx);
    if (st.key != c.key)
        return;
    const divider &d = *c.d;
    const int W = d.width;
    // w, signed, and d in the words' units; y = r w, v = y - q d.
    const s128 w = (s128)(((st.sum + st.carry) & d.mask) << (128 - W)) >> (128 - W);
    const s128 D = (s128)((u128)st.divisor << d.align), v = w * d.t.m.radix - D * c.digit;
    const s128 out = std::max((v < 0 ? -v : v) * (d.t.m.radix - 1) - D * d.t.m.a, v - D + 1);
    c.most = std::max(c.most, out);
}

// The climb of mutant mi from seeds, tries divisions.
static void climb_to_corner(searcher &sr, size_t mi, const std::vector<operands> &seeds, int tries)
{
    mutant &m = sr.s.t.mutants[mi];
    if (sr.d.width > 120)
        return;
    corner_climb c{ &sr.d, m.key, m.digit, 0 };
    auto outness = [&](operands p) {
        c.most = -((s128)1 << 126);  // no step at the key
        divide(sr.op, sr.d, p.a, p.b, corner_of_step, &c);
        return c.most;
    };
    climb(sr, seeds, tries, CORNER_STEPS, outness, [&](operands p, s128 at) {
        if (at > 0 && exposes(sr, m, p)) {
            m.exposed = true;
            m.by = p;
        }
        return m.exposed;
    });
}

static void expose_by_climbing(searcher &sr)
{
    key_search &s = sr.s;
    if (sr.op.width != sr.d.xlen)
        return;
    std::vector<size_t> open;
    for (size_t mi = 0; mi < s.t.mutants.size(); mi++) {
        const mutant &m = s.t.mutants[mi];
        if (!m.exposed && !s.reach[(size_t)m.key].empty() && proof_of(sr).may[(size_t)m.key])
            open.push_back(mi);
    }
    if (open.empty())
        return;
    const int64_t scale = most_iterations(builtin_divider());
    const int tries = share(CORNER_BUDGET * scale / most_iterations(sr.d), (int)open.size(),
                            (int)(CORNER_TRIES * scale / most_iterations(sr.d)));
    for (size_t mi : open)
        climb_to_corner(sr, mi, s.reach[(size_t)s.t.mutants[mi].key], tries);
}

// The solver for each mutant still unexposed at a key that the proof leaves
// open, within the options' queries: first, all at once, whether any
// division looks each such key up, and a key that none does is marked; a
// witness of the key is tried on its mutants; then, all at once, each
// mutant still unexposed by itself; last, all at once, whether the table
// with each one still unexposed lets any division leave its bound, and a
// mutant that lets none is marked.
static void solve_rest(searcher &sr, const search_options &o)
{
    key_search &s = sr.s;
    s.solver_unreachable.assign(s.reach.size(), 0);
    s.solver_harmless.assign(s.t.mutants.size(), 0);
    if (sr.op.width != sr.d.xlen) {
        s.solver_stopped = std::string(sr.op.name) + " is not the solver's: it takes the machine's own operations";
        return;
    }
    const key_reach &kr = proof_of(sr);
    solver_limits lim;
    lim.conflicts = o.conflicts;
    lim.jobs = o.jobs;
    lim.groups = o.groups;
    lim.progress = o.progress;
    // One more query within the budget, or the reason that it stops.
    auto take_query = [&] {
        if (s.solver_queries >= o.most_queries) {
            if (s.solver_stopped.empty())
                s.solver_stopped = "the solver stopped at its budget of " + std::to_string(o.most_queries) +
                                   (o.most_queries == 1 ? " query" : " queries");
            return false;
        }
        s.solver_queries++;
        return true;
    };
    // The keys to ask about, each with its mutants [from, to).
    struct key_range {
        int key;
        size_t from, to;
    };
    std::vector<key_range> keys;
    std::vector<key_question> asked;
    for (size_t mi = 0, end; mi < s.t.mutants.size(); mi = end) {
        const int key = s.t.mutants[mi].key;
        bool open = false;
        for (end = mi; end < s.t.mutants.size() && s.t.mutants[end].key == key; end++)
            open = open || !s.t.mutants[end].exposed;
        if (!open || !kr.may[(size_t)key])
            continue;
        if (!take_query())
            break;
        keys.push_back({ key, mi, end });
        asked.push_back({ key, nullptr, NO_DIGIT });
    }
    lim.stage = "keys";
    const std::vector<sat_answer_for_key> any = sat_key_queries(sr.d, asked, lim);
    std::vector<key_question> each;
    std::vector<std::pair<size_t, size_t>> of;  // each's mutant and its key's end
    for (size_t i = 0; i < keys.size(); i++) {
        const key_range &k = keys[i];
        if (any[i].is == sat_found::none) {
            s.solver_unreachable[(size_t)k.key] = 1;
            continue;
        }
        if (any[i].is == sat_found::unknown && s.solver_stopped.empty())
            s.solver_stopped = any[i].why;
        // The key's own witness, as the op's pair when it is one.
        if (any[i].is == sat_found::witness) {
            for (size_t m = k.from; m < k.to; m++)
                if (!s.t.mutants[m].exposed)
                    try_pair(sr, any[i].by, (int)m);
            near_witness(sr, any[i].by, k.from, k.to);
        }
        for (size_t m = k.from; m < k.to; m++) {
            if (s.t.mutants[m].exposed)
                continue;
            if (!take_query())
                break;
            each.push_back({ k.key, &sr.op, s.t.mutants[m].digit });
            of.push_back({ m, k.to });
        }
    }
    lim.stage = "mutants";
    const std::vector<sat_answer_for_key> one = sat_key_queries(sr.d, each, lim);
    std::vector<key_question> harm;
    std::vector<size_t> harm_of;
    std::vector<std::string> whys;
    for (size_t j = 0; j < each.size(); j++) {
        const size_t m = of[j].first;
        if (s.t.mutants[m].exposed)
            continue;  // by a neighbour of another's witness
        if (one[j].is == sat_found::witness) {
            try_pair(sr, one[j].by, (int)m);
            near_witness(sr, one[j].by, m, of[j].second);
            continue;
        }
        if (!take_query())
            break;
        harm.push_back({ each[j].key, &sr.op, each[j].digit, true });
        harm_of.push_back(m);
        whys.push_back(one[j].why);
    }
    lim.stage = "changed tables";
    const std::vector<sat_answer_for_key> changed = sat_key_queries(sr.d, harm, lim);
    for (size_t j = 0; j < harm.size(); j++) {
        const size_t m = harm_of[j];
        if (changed[j].is == sat_found::none)
            s.solver_harmless[m] = 1;
        else if (changed[j].is == sat_found::witness)
            try_pair(sr, changed[j].by, (int)m);
        else if (!changed[j].ends_right.empty())
            climb_to_corner(sr, m, changed[j].ends_right, SOLVER_CORNER_TRIES);
        if (!s.t.mutants[m].exposed && !s.solver_harmless[m] && s.solver_stopped.empty())
            s.solver_stopped = "key " + key_name(sr.d.t.m, harm[j].key) + " digit " + std::to_string(harm[j].digit) +
                               ": " + (changed[j].why.empty() ? whys[j] : changed[j].why);
    }
}

key_search search_keys(const op_info &op, const divider &d, const search_options &o)
{
    key_search s;
    const int keys = key_count(d.t.m);
    s.reach.resize((size_t)keys);
    // A fixed seed: the set is a function of the op and the table alone.
    searcher sr{ op, d, s, std::mt19937_64(20261220), frame_of(d), {}, {}, {}, {}, division_keys(d), d };
    sr.lift = o.lift;
    s.t = mutants_where(d, &sr.where);
    sr.key_mutants.resize((size_t)keys);
    sr.open.resize((size_t)keys);
    sr.aimed.resize(s.t.mutants.size());
    for (size_t i = 0; i < s.t.mutants.size(); i++) {
        sr.key_mutants[(size_t)s.t.mutants[i].key].push_back((int)i);
        sr.open[(size_t)s.t.mutants[i].key]++;
    }
    if (op.width <= EVERY_PAIR_BITS) {
        s.every_pair = sr.every = true;
        every_pair(sr);
        return s;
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
        uint64_t a = mt19937_operand(g, op);
        try_pair(sr, { a, mt19937_operand(g, op) });
    }
    expose_rest(sr);
    // Keys still missed, aimed at through the step before.
    int missed = 0;
    for (int key : s.t.reachable)
        missed += s.reach[(size_t)key].empty() && row_formed(sr, key);
    const int tries = share(THROUGH_BUDGET, missed, THROUGH_TRIES);
    operands p;
    for (int key : s.t.reachable)
        for (int i = 0; i < tries && s.reach[(size_t)key].empty() && row_formed(sr, key); i++)
            if (aim_through(sr, key, &p))
                try_pair(sr, p);
    expose_rest(sr);
    near_reached(sr);
    reach_by_runs(sr);
    if (o.edge_runs) {
        reach_by_edge_runs(sr);
        reach_by_climbing(sr);
        expose_by_climbing(sr);
    }
    lift_from_narrower(sr, o);
    expose_rest(sr);
    if (o.solve)
        solve_rest(sr, o);
    return s;
}

std::vector<operands> key_pairs(const key_search &s)
{
    std::vector<operands> v;
    std::set<std::pair<uint64_t, uint64_t>> seen;
    auto add = [&](operands p) {
        if (seen.insert({ p.a, p.b }).second)
            v.push_back(p);
    };
    size_t mi = 0;
    for (int key : s.t.reachable) {
        bool exposed = false;
        for (; mi < s.t.mutants.size() && s.t.mutants[mi].key == key; mi++) {
            if (s.t.mutants[mi].exposed) {
                add(s.t.mutants[mi].by);
                exposed = true;
            }
        }
        if (!exposed && !s.reach[(size_t)key].empty())
            add(s.reach[(size_t)key][0]);
    }
    return v;
}
