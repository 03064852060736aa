// The least-logic search over proven threshold tables, and its logic proxy.
#include "cost.h"
#include "margins.h"
#include "proxy.h"

#include <algorithm>
#include <cstdint>
#include <vector>

bool threshold_ranges(const srt_model &m, std::vector<threshold_range> *r)
{
    int per_row = 2 * m.a;
    r->clear();
    bool possible = true;
    for (const row_margins &rm : table_margins(m)) {
        size_t first = r->size();
        for (int j = 0; j < per_row; j++) {
            // m_k, k = a - j, is tied when digit k has no admissible estimate
            int k = m.a - j;
            bool none = j > 0 && rm.span_lo[k + m.a] > rm.span_hi[k + m.a];
            r->push_back({ rm.th_lo[j], rm.th_hi[j], none });
        }
        // A tied run m_(k+g+1) = ... = m_k splits k+g+1 above from k-1
        // below: the top one's lower bound and the bottom one's upper bound
        // are all that count (the spans shift up with the digit).
        for (int j = 0; j < per_row;) {
            int end = j + 1;
            while (end < per_row && (*r)[first + end].tied)
                end++;
            int lo = (*r)[first + j].lo, hi = (*r)[first + end - 1].hi;
            for (int i = j; i < end; i++)
                (*r)[first + i].lo = lo, (*r)[first + i].hi = hi;
            j = end;
        }
        // The least thresholds that fall or stay, from the lowest up.
        int below = (*r)[first + per_row - 1].lo;
        for (int j = per_row - 1; j >= 0; j--) {
            below = std::max((*r)[first + j].lo, below);
            if (below > (*r)[first + j].hi)
                possible = false;
        }
    }
    return possible;
}

bool within(const std::vector<threshold_range> &r, const std::vector<int> &th, int per_row)
{
    for (size_t i = 0; i < th.size(); i++) {
        if (th[i] < r[i].lo || th[i] > r[i].hi)
            return false;
        if (i % per_row != 0 && (th[i] > th[i - 1] || (r[i].tied && th[i] != th[i - 1])))
            return false;
    }
    return true;
}

void set_tied(const std::vector<threshold_range> &r, int per_row, size_t i, int v, std::vector<int> *th)
{
    size_t b = i, e = i + 1;
    while (b % per_row != 0 && r[b].tied)
        b--;
    while (e % per_row != 0 && r[e].tied)
        e++;
    for (size_t x = b; x < e; x++)
        (*th)[x] = v;
}

bool table_exists(const srt_model &m)
{
    std::vector<threshold_range> r;
    return threshold_ranges(m, &r);
}

// ---- the proxy

// The variable orders: which key bit sits at each level, top first. Every
// interleaving of the divisor bits and the estimate bits, each most
// significant first; when there are more than fit in a budget of
// ORDER_BUDGET key-bits per evaluation (at most MAX_ORDERS), an even spread.
enum { MAX_ORDERS = 128, ORDER_BUDGET = 1 << 17 };

static std::vector<std::vector<int>> orders_of(const srt_model &m)
{
    int n = m.dbits + m.wbits;
    std::vector<std::vector<int>> all;
    // pick: which levels hold divisor bits, as a bit mask of n bits
    for (uint32_t pick = 0; pick < (1u << n); pick++) {
        if (__builtin_popcount(pick) != m.dbits)
            continue;
        std::vector<int> o;
        int d = n - 1, e = m.wbits - 1;
        for (int level = 0; level < n; level++)
            o.push_back(pick >> level & 1 ? d-- : e--);
        all.push_back(o);
        if (all.size() > 4096)
            break;
    }
    size_t want = (size_t)ORDER_BUDGET / ((size_t)code_width(m) << n);
    want = std::max<size_t>(1, std::min<size_t>(want, MAX_ORDERS));
    if (all.size() <= want)
        return all;
    std::vector<std::vector<int>> some;
    for (size_t i = 0; i < want; i++)
        some.push_back(all[i * all.size() / want]);
    return some;
}

// A unique table of one level: (lo, hi) -> node, open addressing.
struct level_table {
    std::vector<uint64_t> key;
    std::vector<int> id;
    std::vector<uint32_t> stamp;
    uint32_t now = 0;

    void reset(size_t want)
    {
        size_t n = 16;
        while (n < 2 * want)
            n *= 2;
        if (key.size() < n) {
            key.assign(n, 0);
            id.assign(n, 0);
            stamp.assign(n, 0);
        }
        now++;
    }
    // The node of (lo, hi), made when new (then *next grows).
    int find(int lo, int hi, int *next)
    {
        uint64_t k = (uint64_t)(uint32_t)lo << 32 | (uint32_t)hi;
        size_t mask = key.size() - 1;
        size_t i = (size_t)((k * 0x9e3779b97f4a7c15ull) >> 20) & mask;
        while (stamp[i] == now) {
            if (key[i] == k)
                return id[i];
            i = (i + 1) & mask;
        }
        stamp[i] = now;
        key[i] = k;
        id[i] = (*next)++;
        return id[i];
    }
};

// Where each key goes in an order: position p, the order's top variable
// as p's most significant bit, holds key key_at[p].
static std::vector<uint32_t> placement(const std::vector<int> &order)
{
    int n = (int)order.size();
    size_t keys = (size_t)1 << n;
    std::vector<uint32_t> key_at(keys);
    for (size_t p = 0; p < keys; p++) {
        uint32_t key = 0;
        for (int j = 0; j < n; j++)
            if (p >> (n - 1 - j) & 1)
                key |= 1u << order[j];
        key_at[p] = key;
    }
    return key_at;
}

// What one evaluation of the proxy works in, kept from one to the next so
// that a large table is not allocated afresh each time.
struct proxy_scratch {
    level_table u;
    std::vector<std::vector<uint8_t>> bits;  // the code bits by key
    std::vector<std::vector<int>> layer;     // the nodes of a level by position
};

// The shared diagram's node count of s->bits for one placement: bottom
// level first, each level pairs the nodes of the two values of its variable.
static long diagram_nodes(const std::vector<uint32_t> &key_at, proxy_scratch *s)
{
    size_t keys = key_at.size();
    s->layer.resize(s->bits.size());
    for (size_t b = 0; b < s->bits.size(); b++) {
        s->layer[b].resize(keys);
        for (size_t p = 0; p < keys; p++)
            s->layer[b][p] = s->bits[b][key_at[p]];
    }
    long nodes = 0;
    int next = 2;  // 0 and 1 are the leaves
    for (size_t size = keys; size > 1; size /= 2) {
        s->u.reset(size / 2 * s->bits.size());
        int before = next;
        for (auto &f : s->layer) {
            for (size_t i = 0; i < size / 2; i++) {
                int lo = f[2 * i], hi = f[2 * i + 1];
                f[i] = lo == hi ? lo : s->u.find(lo, hi, &next);
            }
        }
        nodes += next - before;
    }
    return nodes;
}

// The case form's code bits into s->bits, one array per bit, indexed by key.
static void code_bits(const srt_table &t, proxy_scratch *s)
{
    const srt_model &m = t.m;
    int w = code_width(m);
    std::vector<std::string> codes;
    for (int k = -m.a; k <= m.a; k++)
        codes.push_back(digit_code(m, k));
    s->bits.resize(w);
    for (int b = 0; b < w; b++) {
        s->bits[b].resize(t.digit.size());
        for (size_t key = 0; key < t.digit.size(); key++)
            s->bits[b][key] = codes[t.digit[key] + m.a][b] == '1';
    }
}

std::vector<std::vector<uint32_t>> proxy_placements(const srt_model &m)
{
    std::vector<std::vector<uint32_t>> out;
    for (const auto &o : orders_of(m))
        out.push_back(placement(o));
    return out;
}

static long cost_with(const srt_table &t, const std::vector<std::vector<uint32_t>> &placements, proxy_scratch *s)
{
    code_bits(t, s);
    long sum = 0;
    for (const auto &p : placements)
        sum += diagram_nodes(p, s);
    return sum;
}

long logic_cost(const srt_table &t)
{
    proxy_scratch s;
    return cost_with(t, proxy_placements(t.m), &s);
}

// ---- the search

// The trailing zero bits of a threshold, zero counting as the roundest: a
// comparison with a round value looks at fewer bits.
static int roundness(int x)
{
    return x == 0 ? 31 : __builtin_ctz((unsigned)x);
}

// The value that a group of rows shares: the roundest in [lo, hi], the one
// nearer zero among equals.
static int roundest(int lo, int hi)
{
    int best = lo;
    for (int x = lo; x <= hi; x++) {
        int ax = x < 0 ? -x : x, ab = best < 0 ? -best : best;
        if (roundness(x) > roundness(best) || (roundness(x) == roundness(best) && ax < ab))
            best = x;
    }
    return best;
}

// Candidate columns: every split of the rows into the fewest runs of
// consecutive rows whose ranges share a value, each run at the roundest
// shared value or its neighbours in the shared range, up to MAX_COLUMNS.
enum { MAX_COLUMNS = 16 };

struct column_search {
    const std::vector<threshold_range> *r;
    int per_row, j, rows;
    std::vector<int> fewest;  // fewest runs that cover rows i..rows-1
    std::vector<std::vector<int>> out;
    std::vector<int> cur;

    void runs_from(int i)
    {
        if (out.size() >= MAX_COLUMNS)
            return;
        if (i == rows) {
            out.push_back(cur);
            return;
        }
        int lo = (*r)[(size_t)i * per_row + j].lo, hi = (*r)[(size_t)i * per_row + j].hi;
        for (int end = i + 1; end <= rows && lo <= hi; end++) {
            if (1 + fewest[end] == fewest[i]) {
                int v = roundest(lo, hi);
                int vals[3] = { v, v - 1, v + 1 };
                for (int x : vals) {
                    if (x < lo || x > hi)
                        continue;
                    for (int k = i; k < end; k++)
                        cur[k] = x;
                    runs_from(end);
                }
            }
            if (end < rows) {
                lo = std::max(lo, (*r)[(size_t)end * per_row + j].lo);
                hi = std::min(hi, (*r)[(size_t)end * per_row + j].hi);
            }
        }
    }
};

static std::vector<std::vector<int>> columns(const std::vector<threshold_range> &r, int per_row, int j, int rows)
{
    column_search s{ &r, per_row, j, rows, std::vector<int>(rows + 1, 0), {}, std::vector<int>(rows) };
    for (int i = rows - 1; i >= 0; i--) {
        int lo = r[(size_t)i * per_row + j].lo, hi = r[(size_t)i * per_row + j].hi;
        s.fewest[i] = rows + 1;
        for (int end = i + 1; end <= rows && lo <= hi; end++) {
            s.fewest[i] = std::min(s.fewest[i], 1 + s.fewest[end]);
            if (end < rows) {
                lo = std::max(lo, r[(size_t)end * per_row + j].lo);
                hi = std::min(hi, r[(size_t)end * per_row + j].hi);
            }
        }
    }
    s.runs_from(0);
    return s.out;
}

bool least_logic_thresholds(const srt_model &m, std::vector<int> *th)
{
    std::vector<threshold_range> r;
    if (!threshold_ranges(m, &r))
        return false;
    int rows = 1 << m.dbits, per_row = 2 * m.a;
    std::vector<std::vector<std::vector<int>>> cand(per_row);
    for (int j = 0; j < per_row; j++)
        cand[j] = columns(r, per_row, j, rows);

    // A safe start: each row's least thresholds, climbing from the lowest.
    th->assign((size_t)rows * per_row, 0);
    for (int row = 0; row < rows; row++) {
        int below = r[(size_t)row * per_row + per_row - 1].lo;
        for (int j = per_row - 1; j >= 0; j--) {
            below = std::max(r[(size_t)row * per_row + j].lo, below);
            (*th)[(size_t)row * per_row + j] = below;
        }
    }
    // A column's values, with the thresholds tied to them.
    auto with_column = [&](const std::vector<int> &c, int j) {
        std::vector<int> t = *th;
        for (int row = 0; row < rows; row++)
            set_tied(r, per_row, (size_t)row * per_row + j, c[row], &t);
        return t;
    };
    // Then the first candidate of every column that keeps the rows falling.
    for (int j = 0; j < per_row; j++) {
        for (const auto &c : cand[j]) {
            std::vector<int> t = with_column(c, j);
            if (within(r, t, per_row)) {
                *th = t;
                break;
            }
        }
    }

    // Coordinate descent on the proxy: columns in turn, round and round,
    // until every column has been looked at since the last change (a column
    // is settled once its best is taken).
    std::vector<std::vector<uint32_t>> orders = proxy_placements(m);
    proxy_scratch scratch;
    long best = cost_with(table_from_thresholds(m, *th), orders, &scratch);
    for (int j = 0, quiet = 0; quiet < per_row; j = (j + 1) % per_row) {
        bool changed = false;
        for (const auto &c : cand[j]) {
            std::vector<int> t = with_column(c, j);
            if (t == *th || !within(r, t, per_row))
                continue;
            long cost = cost_with(table_from_thresholds(m, t), orders, &scratch);
            if (cost < best) {
                best = cost;
                *th = t;
                changed = true;
            }
        }
        quiet = changed ? 1 : quiet + 1;
    }
    // The ranges stand for the check; the check has the last word.
    srt_table t = table_from_thresholds(m, *th);
    for (int key = 0; key < key_count(m); key++)
        if (!digit_admissible(m, key, t.digit[key], nullptr))
            return false;
    return true;
}
