// The climb on a measure from outside, with the logic proxy kept up to date as thresholds move.
#include "cost.h"
#include "proxy.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// ---- the proxy, live

// The nodes of one level: (lo, hi) -> node, open addressing, growing.
struct node_table {
    std::vector<uint64_t> key;  // lo << 32 | hi, lo != hi; 0 when free
    std::vector<int> node;
    size_t used = 0;

    static size_t slot(uint64_t k, size_t mask) { return (size_t)((k * 0x9e3779b97f4a7c15ull) >> 24) & mask; }
    // The node of k, or -1.
    int find(uint64_t k) const
    {
        if (key.empty())
            return -1;
        size_t mask = key.size() - 1;
        for (size_t i = slot(k, mask);; i = (i + 1) & mask) {
            if (key[i] == k)
                return node[i];
            if (key[i] == 0)
                return -1;
        }
    }
    void add(uint64_t k, int n)
    {
        if (2 * (used + 1) > key.size()) {
            std::vector<uint64_t> old_key = std::move(key);
            std::vector<int> old_node = std::move(node);
            key.assign(std::max<size_t>(16, 2 * old_key.size()), 0);
            node.assign(key.size(), 0);
            used = 0;
            for (size_t i = 0; i < old_key.size(); i++)
                if (old_key[i])
                    add(old_key[i], old_node[i]);
        }
        size_t mask = key.size() - 1, i = slot(k, mask);
        while (key[i])
            i = (i + 1) & mask;
        key[i] = k;
        node[i] = n;
        used++;
    }
};

// One order's decision diagram, level by level from the code bits (level
// 0) up: each block's node, and how many blocks of its level are on each
// node, so that a changed key costs only the blocks above it.
struct live_order {
    std::vector<uint32_t> pos;                              // key -> position
    std::vector<std::vector<int>> id;                       // [level][bit * blocks + block]
    std::vector<node_table> made;                           // [level]
    std::vector<int> uses;                                  // node -> blocks on it at its level
    std::vector<int> level_of;                              // node -> the level it was made at
};

// The same count as logic_cost: the nodes of every order's diagram, summed.
struct live_proxy {
    int keys = 0, bits = 0, levels = 0;
    std::vector<std::string> codes;  // index digit + a
    int a = 0;
    std::vector<int> digit;
    std::vector<live_order> orders;
    long nodes = 0;

    int intern(live_order &o, int level, int lo, int hi)
    {
        // never 0: lo != hi
        uint64_t k = (uint64_t)(uint32_t)lo << 32 | (uint32_t)hi;
        int n = o.made[level].find(k);
        if (n >= 0)
            return n;
        n = (int)o.uses.size();
        o.uses.push_back(0);
        o.level_of.push_back(level);
        o.made[level].add(k, n);
        return n;
    }
    void use(live_order &o, int level, int node, int by)
    {
        if (o.level_of[node] != level)
            return;  // a block whose halves agree is the node below it
        int before = o.uses[node];
        o.uses[node] += by;
        nodes += (o.uses[node] > 0) - (before > 0);
    }
    // Block q of level 'level' (1 or more) for code bit b, from its halves.
    void form(live_order &o, int level, int b, size_t q)
    {
        size_t blocks = (size_t)keys >> level;
        const std::vector<int> &below = o.id[level - 1];
        int lo = below[b * 2 * blocks + 2 * q], hi = below[b * 2 * blocks + 2 * q + 1];
        int n = lo == hi ? lo : intern(o, level, lo, hi);
        o.id[level][b * blocks + q] = n;
        use(o, level, n, 1);
    }

    live_proxy(const srt_table &t, const std::vector<std::vector<uint32_t>> &placements)
    {
        const srt_model &m = t.m;
        keys = key_count(m);
        bits = code_width(m);
        levels = m.dbits + m.wbits;
        a = m.a;
        for (int k = -m.a; k <= m.a; k++)
            codes.push_back(digit_code(m, k));
        digit = t.digit;
        for (const auto &key_at : placements) {
            live_order o;
            o.pos.resize(keys);
            for (int p = 0; p < keys; p++)
                o.pos[key_at[p]] = (uint32_t)p;
            o.id.resize(levels + 1);
            o.made.resize(levels + 1);
            o.uses = { 0, 0 };       // the leaves
            o.level_of = { 0, 0 };
            o.id[0].resize((size_t)bits * keys);
            for (int b = 0; b < bits; b++)
                for (int p = 0; p < keys; p++)
                    o.id[0][(size_t)b * keys + p] = codes[digit[key_at[p]] + a][b] == '1';
            for (int level = 1; level <= levels; level++) {
                size_t blocks = (size_t)keys >> level;
                o.id[level].resize((size_t)bits * blocks);
                for (int b = 0; b < bits; b++)
                    for (size_t q = 0; q < blocks; q++)
                        form(o, level, b, q);
            }
            orders.push_back(std::move(o));
        }
    }

    // Key's digit becomes k.
    void set(int key, int k)
    {
        if (digit[key] == k)
            return;
        const std::string &was = codes[digit[key] + a], &now = codes[k + a];
        digit[key] = k;
        for (live_order &o : orders) {
            size_t p = o.pos[key];
            for (int b = 0; b < bits; b++) {
                if (was[b] == now[b])
                    continue;
                o.id[0][(size_t)b * keys + p] = now[b] == '1';
                for (int level = 1; level <= levels; level++) {
                    size_t blocks = (size_t)keys >> level, q = p >> level;
                    int old = o.id[level][b * blocks + q];
                    use(o, level, old, -1);
                    form(o, level, b, q);
                    if (o.id[level][b * blocks + q] == old)
                        break;  // nothing above changes
                }
            }
        }
    }
};

// ---- the climb

// A table near the current one: the thresholds at these indices (rising)
// set to these values.
typedef std::vector<std::pair<int, int>> moves;

struct candidate {
    long cost;
    moves set;
};

// What the climb works on: the current table, its proxy, and the tables
// measured so far.
struct climb {
    const srt_model &m;
    const std::vector<threshold_range> &r;
    int per_row;
    std::vector<int> th;
    live_proxy proxy;
    std::set<std::vector<int>> measured;
    std::set<moves> measured_near;  // the measured tables as moves from th

    // Whether th with mv keeps to the ranges in the rows that mv touches.
    bool keeps(const moves &mv) const
    {
        bool ok = true;
        for (size_t i = 0; i < mv.size() && ok; i++) {
            size_t row = (size_t)mv[i].first / per_row;
            if (i > 0 && (size_t)mv[i - 1].first / per_row == row)
                continue;
            std::vector<int> one(th.begin() + row * per_row, th.begin() + (row + 1) * per_row);
            for (const auto &x : mv)
                if ((size_t)x.first / per_row == row)
                    one[x.first % per_row] = x.second;
            std::vector<threshold_range> rr(r.begin() + row * per_row, r.begin() + (row + 1) * per_row);
            ok = within(rr, one, per_row);
        }
        return ok;
    }

    // The digits of a row's estimates under thresholds row_th into proxy,
    // noting the keys changed (with their old digits) in *undo.
    void select_row(int row, const int *row_th, std::vector<std::pair<int, int>> *undo)
    {
        int half = 1 << (m.wbits - 1);
        for (int e = -half; e < half; e++) {
            int k = m.a;
            while (k > -m.a && e < row_th[m.a - k])
                k--;
            int key = make_key(m, row, e);
            if (proxy.digit[key] != k) {
                if (undo)
                    undo->push_back({ key, proxy.digit[key] });
                proxy.set(key, k);
            }
        }
    }

    // Applies mv to th and the proxy; with undo, notes how to take it back.
    void apply(const moves &mv, std::vector<std::pair<int, int>> *undo)
    {
        for (const auto &x : mv)
            th[x.first] = x.second;
        for (size_t i = 0; i < mv.size(); i++) {
            int row = mv[i].first / per_row;
            if (i == 0 || mv[i - 1].first / per_row != row)
                select_row(row, &th[(size_t)row * per_row], undo);
        }
    }

    // The proxy of th with mv, th and the proxy left as they were.
    long cost_with(const moves &mv)
    {
        std::vector<int> was;
        for (const auto &x : mv)
            was.push_back(th[x.first]);
        std::vector<std::pair<int, int>> undo;
        apply(mv, &undo);
        long c = proxy.nodes;
        for (size_t i = undo.size(); i-- > 0;)
            proxy.set(undo[i].first, undo[i].second);
        for (size_t i = 0; i < mv.size(); i++)
            th[mv[i].first] = was[i];
        return c;
    }

    // mv as a candidate, when it keeps to the ranges and is not yet measured.
    void offer(const moves &mv, std::vector<candidate> *out)
    {
        if (keeps(mv) && !measured_near.count(mv))
            out->push_back({ cost_with(mv), mv });
    }

    // Whether th with x comes before th with y, as whole tables compared
    // threshold by threshold.
    bool before(const moves &x, const moves &y) const
    {
        size_t i = 0, j = 0;
        while (i < x.size() || j < y.size()) {
            int at = std::min(i < x.size() ? x[i].first : (int)th.size(), j < y.size() ? y[j].first : (int)th.size());
            int u = i < x.size() && x[i].first == at ? x[i++].second : th[at];
            int v = j < y.size() && y[j].first == at ? y[j++].second : th[at];
            if (u != v)
                return u < v;
        }
        return false;
    }

    void sort(std::vector<candidate> *c) const
    {
        std::sort(c->begin(), c->end(), [this](const candidate &x, const candidate &y) {
            return x.cost != y.cost ? x.cost < y.cost : before(x.set, y.set);
        });
    }

    // The measured tables as moves from the current th.
    void measured_from_here()
    {
        measured_near.clear();
        for (const std::vector<int> &t : measured) {
            moves mv;
            for (size_t i = 0; i < t.size(); i++)
                if (t[i] != th[i])
                    mv.push_back({ (int)i, t[i] });
            measured_near.insert(mv);
        }
    }

    // The candidates of a step, least proxy first: every table one
    // threshold away (a tied run moves as one), then pairs of the
    // CLIMB_PAIRED likeliest single moves on different thresholds, as the
    // climb is otherwise stuck wherever each move alone costs more.
    std::vector<candidate> step()
    {
        measured_from_here();
        std::vector<candidate> c;
        for (size_t i = 0; i < th.size(); i++) {
            if (r[i].tied)
                continue;
            size_t end = i + 1;
            while (end % per_row != 0 && r[end].tied)
                end++;
            for (int v = r[i].lo; v <= r[i].hi; v++) {
                if (v == th[i])
                    continue;
                moves mv;
                for (size_t x = i; x < end; x++)
                    mv.push_back({ (int)x, v });
                offer(mv, &c);
            }
        }
        sort(&c);
        size_t paired = std::min<size_t>(c.size(), CLIMB_PAIRED);
        std::vector<moves> singles;
        for (size_t i = 0; i < paired; i++)
            singles.push_back(c[i].set);
        for (size_t x = 0; x < singles.size(); x++) {
            for (size_t y = x + 1; y < singles.size(); y++) {
                moves mv;
                std::merge(singles[x].begin(), singles[x].end(), singles[y].begin(), singles[y].end(),
                           std::back_inserter(mv));
                bool apart = true;
                for (size_t i = 1; i < mv.size(); i++)
                    apart = apart && mv[i].first != mv[i - 1].first;
                if (apart)
                    offer(mv, &c);
            }
        }
        sort(&c);
        return c;
    }
};

bool measured_climb(const srt_model &m, std::vector<int> *th, int tries, const measure &cost_of, long long *cost)
{
    std::vector<threshold_range> r;
    threshold_ranges(m, &r);
    climb c{ m, r, 2 * m.a, *th, live_proxy(table_from_thresholds(m, *th), proxy_placements(m)), {}, {} };
    if (!cost_of(c.th, cost))
        return false;
    c.measured.insert(c.th);
    for (int spent = 1; spent < tries;) {
        std::vector<candidate> cand = c.step();
        bool moved = false;
        for (size_t i = 0; i < cand.size() && spent < tries && !moved; i++) {
            std::vector<int> t = c.th;
            for (const auto &x : cand[i].set)
                t[x.first] = x.second;
            if (c.measured.count(t))
                continue;
            long long x;
            if (!cost_of(t, &x))
                return false;
            spent++;
            c.measured.insert(t);
            if (x < *cost) {
                *cost = x;
                c.apply(cand[i].set, nullptr);
                *th = c.th;
                moved = true;
            }
        }
        if (!moved)
            break;
    }
    return true;
}
