// The mutation score: see score.h.
#include "score.h"
#include "key_search.h"
#include "keys_hit.h"
#include "reach.h"
#include "srt_table.h"

#include <algorithm>

mutation_score score_lines(const std::vector<scored_line> &lines, const std::vector<const op_info *> &ops,
                           const divider &d)
{
    // Per key, the lines that look it up.
    std::vector<std::vector<int>> index((size_t)key_count(d.t.m));
    division_keys dk(d);
    for (size_t i = 0; i < lines.size(); i++) {
        const scored_line &l = lines[i];
        keys_of(*l.op, d, { l.a, l.b }, &dk);
        for (int key : dk.keys)
            index[(size_t)key].push_back((int)i);
    }
    keys_hit hit(d.t.m);
    for (size_t key = 0; key < index.size(); key++)
        hit.hit[key] = !index[key].empty();
    mutation_score sc;
    table_mutants tm = mutants_of(d);
    sc.reachable = (int)tm.reachable.size();
    sc.keys_reached = reachable_keys_hit(d.t.m, hit);

    divider mutated = d;
    bool all_killed = true;
    for (const mutant &m : tm.mutants) {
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
    if (all_killed)
        return sc;
    // Which of the rest some division exposes: the search for each op read.
    std::vector<const op_info *> searched;
    std::vector<key_search> found;
    for (const op_info *op : ops) {
        if (std::find(searched.begin(), searched.end(), op) != searched.end())
            continue;
        searched.push_back(op);
        found.push_back(search_keys(*op, d));
    }
    sc.every_pair = !found.empty();
    for (const key_search &ks : found)
        sc.every_pair = sc.every_pair && ks.every_pair;
    // Of those that none exposes, the ones at keys no division looks up
    // cannot matter; when every pair was divided, none of them can.
    key_reach kr;
    if (!sc.every_pair)
        kr = reach_keys(d);
    for (size_t i = 0; i < sc.mutants.size(); i++) {
        mutant_fate &f = sc.mutants[i];
        if (f.is == KILLED)
            continue;
        bool exposable = false;
        for (const key_search &ks : found)
            exposable = exposable || ks.t.mutants[i].exposed;
        if (exposable)
            continue;
        f.is = sc.every_pair || !kr.may[(size_t)f.key] ? HARMLESS : UNDECIDED;
        (f.is == HARMLESS ? sc.harmless : sc.undecided)++;
    }
    return sc;
}
