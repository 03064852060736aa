// divvec's operand sets, the search of the table's cells and the mutation score.
#include "cells.h"
#include "srt_table.h"

#include <algorithm>
#include <set>
#include <utility>

uint64_t divide(const op_info &op, const div_table &t, uint64_t a, uint64_t b,
                void (*on_step)(const div_step &s, void *ctx), void *ctx)
{
    if (op.width == 32) {
        a = op.is_signed ? canonical(op, a) : (a & 0xffffffff);
        b = op.is_signed ? canonical(op, b) : (b & 0xffffffff);
    }
    div_result r = srt_divide(a, b, op.is_signed, t, on_step, ctx);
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

// The model whose keys the divider forms: plagen's, the table library's default.
static const srt_model model;
enum { KEYS = sizeof(div_table::digit) }; // {D[5:3], Wmsbs}

// The keys of one division, in order; a 64-bit division has (63 + 3) / 2 steps at most.
enum { MAX_STEPS = 33 };
struct step_keys {
    int n;
    int key[MAX_STEPS];
};

static void note_key(const div_step &s, void *ctx)
{
    step_keys *k = static_cast<step_keys *>(ctx);
    if (k->n < MAX_STEPS)
        k->key[k->n++] = s.key;
}

// The distinct keys of one division by t, in the order first reached.
static step_keys keys_of(const op_info &op, const div_table &t, operands p)
{
    step_keys k;
    k.n = 0;
    divide(op, t, p.a, p.b, note_key, &k);
    int n = 0;
    for (int i = 0; i < k.n; i++)
        if (std::find(k.key, k.key + n, k.key[i]) == k.key + n)
            k.key[n++] = k.key[i];
    k.n = n;
    return k;
}

// Every digit but the table's own that makes a reachable key inadmissible,
// and where it fails.
static void table_mutants(const div_table &t, std::vector<int> *reachable, std::vector<mutant> *mutants,
                          std::vector<failure> *where)
{
    for (int key = 0; key < KEYS; key++) {
        if (!key_reachable(model, key))
            continue;
        reachable->push_back(key);
        for (int k = -model.a; k <= model.a; k++) {
            failure f;
            if (k == t.digit[key] || !digit_worst(model, key, k, &f))
                continue;
            mutants->push_back({ key, k, false, { 0, 0 }, 0 });
            if (where)
                where->push_back(f);
        }
    }
}

// How hard the search tries. A pair is tried in passing on the mutants of
// each key it reaches until each has seen PASSING_TESTS pairs.
enum {
    KEEP = 4,               // pairs kept per key
    RANDOM_PAIRS = 20000,   // the undirected first pass
    REACH_TRIES = 20000,    // aimed pairs for a key not yet reached
    EXPOSE_TRIES = 8000,    // aimed pairs for a mutant not yet exposed
    PASSING_TESTS = 500,
};

struct searcher {
    const op_info &op;
    const div_table &t;
    cell_search &s;
    std::mt19937_64 g;
    std::vector<std::vector<int>> key_mutants;  // indices into s.mutants, per key
    std::vector<failure> where;                 // per mutant
    div_table mutated;                          // t but for the entry being tried
};

static bool exposes(searcher &sr, const mutant &m, operands p)
{
    sr.mutated.digit[m.key] = (signed char)m.digit;
    uint64_t r = divide(sr.op, sr.mutated, p.a, p.b);
    sr.mutated.digit[m.key] = sr.t.digit[m.key];
    return r != exact(sr.op, p.a, p.b);
}

// Divides p, keeps it for the keys it reaches that have room, tries it on
// their mutants in passing and, when it reaches focus's key, on that mutant.
static void try_pair(searcher &sr, operands p, int focus = -1)
{
    step_keys k = keys_of(sr.op, sr.t, p);
    for (int i = 0; i < k.n; i++) {
        int key = k.key[i];
        if (sr.s.reach[key].size() < KEEP)
            sr.s.reach[key].push_back(p);
        for (int mi : sr.key_mutants[key]) {
            mutant &m = sr.s.mutants[mi];
            if (m.exposed || (mi != focus && m.tries >= PASSING_TESTS))
                continue;
            m.tries++;
            if (exposes(sr, m, p)) {
                m.exposed = true;
                m.by = p;
            }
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

// Backwards from a point of a key's region. In the division of |a| by |b|,
// the shifted residual s iterations before the end is y = 4w with
// y / d = |a| / (|b| 4^s) - 4 Q, Q the quotient digits so far, and d = |b| / 2^Lb
// for Lb the bit length of |b|. So |a| = 4^(s+1) Q |b| + y 2^Lb 4^s meets
// (d, y) once the divider's own digits give Q, which they do unless the
// redundancy lets them pick Q +- 1; the carry-save estimate then falls on
// the key or a neighbour. |b| is the top Lb bits of B (B[63] = 1); y is
// Y / 2^16. Random Q, s and bits below y vary the path and the estimate.
static bool aimed_pair(searcher &sr, uint64_t B, int64_t Y, operands *p)
{
    const int bits = magnitude_bits(sr.op);
    int lb = 4 + (int)below(sr.g, (uint64_t)(bits - 7)); // 4..bits-4: B[63:60] kept
    int rest = bits - 3 - lb;                           // for 2s + qbits
    int s = (int)below(sr.g, (uint64_t)(rest / 2 + 1));
    int qbits = (int)below(sr.g, (uint64_t)(rest - 2 * s + 1));
    uint64_t mb = B >> (64 - lb);
    uint64_t q = qbits ? sr.g() >> (64 - qbits) : 0;
    // 2(s+1) + qbits + Lb <= bits - 1: the product is below 2^(bits-1).
    s128 a = (s128)((u128)q * mb << (2 * (s + 1)));
    int shift = lb + 2 * s - 16;
    if (shift >= 0)
        a += (s128)Y * ((s128)1 << shift) + (s128)(shift ? sr.g() >> (64 - shift) : 0);
    else
        a += (s128)Y / ((s128)1 << -shift);
    if (a < (s128)mb || a >= (s128)1 << bits)
        return false;
    *p = with_signs(sr, (uint64_t)a, mb);
    return true;
}

// Bounds of the key's region in y, units 2^-16, for the divisor B: the
// estimate's cell [e, e + 2/16) within the reach of a converging division,
// |y| <= 8d/3. False when they do not meet.
static bool y_range(int key, uint64_t B, int64_t *lo, int64_t *hi)
{
    int64_t e = key_estimate(model, key);
    int64_t reach = (int64_t)((u128)B * 8 / 3 >> 48);
    *lo = std::max(e * 4096, -reach);
    *hi = std::min((e + 2) * 4096 - 1, reach);
    return *lo <= *hi;
}

// The least B of a key's row: B[63] = 1, B[62:60] the row.
static uint64_t row_base(int key)
{
    return (uint64_t)1 << 63 | (uint64_t)key_row(model, key) << 60;
}

// A divisor of the key's row: random bits, or random bits down to a random
// place and all zeros or all ones below. Then the multiples of the divisor
// are all ones or all zeros below the estimate's bits, which drives the
// carry-save error to its extremes, where the rarest keys lie.
static uint64_t row_divisor(searcher &sr, int key)
{
    uint64_t B = row_base(key) | sr.g() >> 4;
    uint64_t low = ~(uint64_t)0 >> (4 + below(sr.g, 10));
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
    if (!y_range(key, B, &lo, &hi))
        return false;
    return aimed_pair(sr, B, lo + (int64_t)below(sr.g, (uint64_t)(hi - lo + 1)), p);
}

// A pair aimed near where the mutant's digit fails, at a random distance.
static bool aim_at_failure(searcher &sr, int mi, operands *p)
{
    const mutant &m = sr.s.mutants[mi];
    const failure &f = sr.where[mi];
    const uint64_t base = row_base(m.key), span = ((uint64_t)1 << 60) - 1;
    // f.d in [1/2, 1]: B = 2^64 d, moved by up to 2^36..2^59 and held within the row.
    s128 at = (s128)(((u128)(uint64_t)f.d.num << 64) / (uint64_t)f.d.den);
    uint64_t jitter = (uint64_t)1 << (36 + below(sr.g, 24));
    s128 b = at + (s128)below(sr.g, 2 * jitter + 1) - (s128)jitter;
    b = std::max<s128>(b, base);
    b = std::min<s128>(b, base + span);
    uint64_t B = (uint64_t)b;
    int64_t lo, hi;
    if (!y_range(m.key, B, &lo, &hi))
        return false;
    s128 y = (s128)f.y.num * 65536 / f.y.den;
    int64_t yj = (int64_t)1 << below(sr.g, 13);
    y += (s128)below(sr.g, (uint64_t)(2 * yj + 1)) - yj;
    y = std::max<s128>(y, lo);
    y = std::min<s128>(y, hi);
    return aimed_pair(sr, B, (int64_t)y, p);
}

cell_search search_cells(const op_info &op, const div_table &t)
{
    cell_search s;
    s.reach.resize(KEYS);
    // A fixed seed: the set is a function of the op and the table alone.
    searcher sr{ op, t, s, std::mt19937_64(20261220), {}, {}, t };
    table_mutants(t, &s.reachable, &s.mutants, &sr.where);
    sr.key_mutants.resize(KEYS);
    for (size_t i = 0; i < s.mutants.size(); i++)
        sr.key_mutants[s.mutants[i].key].push_back((int)i);

    for (int i = 0; i < RANDOM_PAIRS; i++)
        try_pair(sr, random_pair(sr));
    operands p;
    // Half the pairs aim at the whole region, half near where one of the
    // key's digits fails: the corners of the region, where the rare keys
    // are reached if at all.
    for (int key : s.reachable) {
        const std::vector<int> &km = sr.key_mutants[key];
        for (int i = 0; i < REACH_TRIES && s.reach[key].empty(); i++)
            if (i & 1 || km.empty() ? aim_at_key(sr, key, &p) : aim_at_failure(sr, km[(size_t)i / 2 % km.size()], &p))
                try_pair(sr, p);
    }
    // A key that REACH_TRIES aimed pairs missed is not tried again for its mutants.
    for (size_t mi = 0; mi < s.mutants.size(); mi++) {
        const mutant &m = s.mutants[mi];
        for (int i = 0; i < EXPOSE_TRIES && !m.exposed && !s.reach[m.key].empty(); i++)
            if (i & 1 ? aim_at_key(sr, m.key, &p) : aim_at_failure(sr, (int)mi, &p))
                try_pair(sr, p, (int)mi);
    }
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
                           const div_table &t)
{
    std::vector<std::vector<int>> index(KEYS);
    for (size_t i = 0; i < lines.size(); i++) {
        const scored_line &l = lines[i];
        step_keys k = keys_of(*l.op, t, { l.a, l.b });
        for (int j = 0; j < k.n; j++)
            index[k.key[j]].push_back((int)i);
    }
    mutation_score sc;
    std::vector<int> reachable;
    std::vector<mutant> mutants;
    table_mutants(t, &reachable, &mutants, nullptr);
    sc.reachable = (int)reachable.size();
    sc.keys_reached = 0;
    for (int key : reachable)
        sc.keys_reached += !index[key].empty();

    div_table mutated = t;
    bool all_killed = true;
    for (const mutant &m : mutants) {
        mutated.digit[m.key] = (signed char)m.digit;
        bool killed = false;
        for (size_t j = 0; j < index[m.key].size() && !killed; j++) {
            const scored_line &l = lines[index[m.key][j]];
            killed = divide(*l.op, mutated, l.a, l.b) != l.want;
        }
        mutated.digit[m.key] = t.digit[m.key];
        sc.mutants.push_back({ m.key, m.digit, killed ? KILLED : SURVIVES });
        all_killed = all_killed && killed;
    }
    // Which of the rest some division exposes: the search for each op read.
    sc.unexposable = 0;
    if (all_killed)
        return sc;
    std::vector<const op_info *> searched;
    std::vector<cell_search> found;
    for (const op_info *op : ops) {
        if (std::find(searched.begin(), searched.end(), op) != searched.end())
            continue;
        searched.push_back(op);
        found.push_back(search_cells(*op, t));
    }
    for (size_t i = 0; i < sc.mutants.size(); i++) {
        if (sc.mutants[i].is == KILLED)
            continue;
        bool exposable = false;
        for (const cell_search &cs : found)
            exposable = exposable || cs.mutants[i].exposed;
        if (!exposable) {
            sc.mutants[i].is = UNEXPOSABLE;
            sc.unexposable++;
        }
    }
    return sc;
}
