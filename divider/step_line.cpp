// The trace line of one iteration, as srtdiv -v prints it and the design under TRACE.
#include "divider.h"

// x as exactly n lower-case hex digits (n <= 32).
static std::string hex_of(u128 x, int n)
{
    static const char hex[] = "0123456789abcdef";
    std::string s((size_t)n, '0');
    for (int i = n - 1; i >= 0 && x; i--, x >>= 4)
        s[(size_t)i] = hex[(int)(x & 15)];
    return s;
}

std::string trace_line(const divider &d, const srt_step &s)
{
    int word = (d.width + 3) / 4, reg = d.xlen / 4;
    return "iter " + std::to_string(s.iter) + ": sum " + hex_of(s.sum, word) + " carry " + hex_of(s.carry, word) +
           " key " + key_name(d.t.m, s.key) + " q " + std::to_string(s.digit) + " Q " + hex_of(s.quot, reg) +
           " QM " + hex_of(s.quot_m, reg) + "\n";
}
