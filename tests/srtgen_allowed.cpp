// Writes, for every key of the default model in ascending order, the digits the exact check admits, for srtgen_tb.v.
#include "srt_table.h"

#include <cstdio>

// One line per key, two hex digits: bit k + 2 set when digit k is admissible
// (all five for an unreachable key), bit 7 set when the key is reachable.
int main()
{
    srt_model m;
    for (int key = 0; key < key_count(m); key++) {
        unsigned mask = key_reachable(m, key) ? 0x80 : 0;
        for (int k = -m.a; k <= m.a; k++)
            if (digit_admissible(m, key, k, nullptr))
                mask |= 1u << (k + m.a);
        printf("%02x\n", mask);
    }
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
}
