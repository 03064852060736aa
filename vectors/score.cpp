// The mutation score: see score.h.
#include "score.h"
#include "key_search.h"
#include "keys_hit.h"
#include "reach.h"
#include "srt_table.h"

#include <algorithm>

// The totals from the verdicts.
static void count(mutation_score &sc)
{
    for (const mutant_fate &f : sc.mutants) {
        // A bool adds as 0 or 1. The totals are added to, not reset, so this runs once per score,
        // after the verdicts are final.
        sc.killed += f.is == KILLED;
        sc.exposed += f.is == KILLED || f.is == SURVIVES;
        sc.harmless += f.is == HARMLESS;
        sc.undecided += f.is == UNDECIDED;
    }
}

mutation_score score_lines(const std::vector<scored_line> &lines, const std::vector<const op_info *> &ops,
                           const divider &d, const search_options &o)
{
    // Per key, the lines that look it up.
    std::vector<std::vector<int>> index((size_t)key_count(d.t.m));
    division_keys dk(d);
    for (size_t i = 0; i < lines.size(); i++) {
        const scored_line &l = lines[i];
        // One dk serves every line; its keys are read before the next call.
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

    // One working copy serves every mutant: an entry is changed, tried and put back, so that each
    // mutant differs from d in that entry alone.
    divider mutated = d;
    bool all_killed = true;
    for (const mutant &m : tm.mutants) {
        const std::vector<int> &at = index[(size_t)m.key];
        mutated.digit[(size_t)m.key] = (signed char)m.digit;
        bool killed = false;
        // Only lines that look the key up can change their result, so the others are not divided
        // again. The first changed result settles the mutant.
        for (size_t j = 0; j < at.size() && !killed; j++) {
            const scored_line &l = lines[(size_t)at[j]];
            killed = divide(*l.op, mutated, l.a, l.b) != l.want;
        }
        mutated.digit[(size_t)m.key] = d.digit[(size_t)m.key];
        sc.mutants.push_back({ m.key, m.digit, killed ? KILLED : SURVIVES });
        all_killed = all_killed && killed;
    }
    // With nothing left to explain, the costly searches are skipped, and every_pair and the stop
    // reasons keep their defaults.
    if (all_killed) {
        count(sc);
        return sc;
    }
    // Which of the rest some division exposes: the search for each op read.
    std::vector<const op_info *> searched;
    std::vector<key_search> found;
    for (const op_info *op : ops) {
        // An op listed twice is searched once; ops are compared by address.
        if (std::find(searched.begin(), searched.end(), op) != searched.end())
            continue;
        searched.push_back(op);
        found.push_back(search_keys(*op, d, o));
    }
    // Starting from !found.empty() keeps a run without searches from counting as exhaustive.
    sc.every_pair = !found.empty();
    for (const key_search &ks : found)
        sc.every_pair = sc.every_pair && ks.every_pair;
    // Of those that none exposes: when every pair was divided, none can be;
    // else the ones at keys that no division looks up cannot matter, nor
    // a digit that keeps every division the row's analysis admits in bounds.
    key_reach kr;
    if (!sc.every_pair) {
        kr = found[0].proven ? found[0].proof : reach_keys(d);
        sc.proof_stopped = kr.why;
        sc.stopped_at_budget = kr.budget;
    }
    for (size_t i = 0; i < sc.mutants.size(); i++) {
        mutant_fate &f = sc.mutants[i];
        if (f.is == KILLED)
            continue;
        bool exposable = false;
        // Index i names the same mutant here and in the search, so both lists must keep the order
        // of mutants_of.
        for (const key_search &ks : found)
            exposable = exposable || ks.t.mutants[i].exposed;
        if (exposable)
            continue;
        bool solver_proof = false, solver_bound = false;
        for (const key_search &ks : found) {
            // These vectors may be empty, hence the guards. The first is indexed by key, the
            // second by mutant.
            solver_proof = solver_proof || (!ks.solver_unreachable.empty() && ks.solver_unreachable[(size_t)f.key]);
            solver_bound = solver_bound || (!ks.solver_harmless.empty() && ks.solver_harmless[i]);
        }
        // The first proof that holds is the one recorded. every_pair must be tested first, since
        // kr is filled only without it. change_harmless counts only when the reach analysis gave
        // no reason for stopping.
        if (sc.every_pair)
            f.by = NO_PAIR;
        else if (!kr.may[(size_t)f.key])
            f.by = KEY_UNREACHABLE;
        else if (solver_proof)
            f.by = SOLVER_UNREACHABLE;
        else if (kr.why.empty() && change_harmless(d, f.key, f.digit))
            f.by = DIGIT_KEEPS_BOUND;
        else if (solver_bound)
            f.by = SOLVER_KEEPS_BOUND;
        f.is = f.by != NOT_HARMLESS ? HARMLESS : UNDECIDED;
    }
    // Keeps the first reason that a search gives.
    for (const key_search &ks : found)
        if (sc.solver_stopped.empty())
            sc.solver_stopped = ks.solver_stopped;
    count(sc);
    return sc;
}
