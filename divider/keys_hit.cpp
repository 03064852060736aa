// The keys that divisions look up: see keys_hit.h.
#include "keys_hit.h"

// Marks each key that a division step looks up, and counts the marked keys that the model admits
// as reachable; repeated hits count once.
keys_hit::keys_hit(const srt_model &m) : hit((size_t)key_count(m), 0) {}

void note_key_hit(const srt_step &s, void *ctx)
{
    static_cast<keys_hit *>(ctx)->hit[(size_t)s.key] = 1;
}

int reachable_keys_hit(const srt_model &m, const keys_hit &k)
{
    int n = 0;
    for (int key = 0; key < key_count(m) && key < (int)k.hit.size(); key++)
        n += k.hit[(size_t)key] && key_reachable(m, key);
    return n;
}
