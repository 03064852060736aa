// The keys that divisions look up, and how many of the reachable ones they
// hit: the count that srtdiv -c and divvec report alike.
#ifndef DIVIDER_KEYS_HIT_H
#define DIVIDER_KEYS_HIT_H

#include "divider.h"

#include <vector>

// One mark per key of a table: whether a division noted so far looked it up.
struct keys_hit {
    std::vector<char> hit;  // key_count(m) entries
    explicit keys_hit(const srt_model &m);
};

// A step_fn for srt_divide, its ctx a keys_hit of the divider's model:
// marks the step's key.
void note_key_hit(const srt_step &s, void *ctx);

// How many keys that key_reachable admits for m are marked: 0..reachable_keys(m).
int reachable_keys_hit(const srt_model &m, const keys_hit &k);

#endif
