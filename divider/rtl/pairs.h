// Exact integer division for the design's benches, with the results RISC-V
// defines for division by zero and the signed overflow.
#ifndef DIVIDER_RTL_PAIRS_H
#define DIVIDER_RTL_PAIRS_H

#include <cstdint>

// The quotient (rem false) or remainder of a by b, xlen-bit two's complement
// patterns (xlen 1..64; bits above xlen are ignored, and zero in the result).
static inline uint64_t exact_divide(uint64_t a, uint64_t b, bool is_signed, bool rem, int xlen = 64)
{
    const uint64_t mask = ~(uint64_t)0 >> (64 - xlen), top = (uint64_t)1 << (xlen - 1);
    a &= mask;
    b &= mask;
    if (b == 0)
        return rem ? a : mask;
    if (!is_signed)
        return rem ? a % b : a / b;
    if (a == top && b == mask)
        return rem ? 0 : a;
    // Sign-extended from bit xlen - 1.
    int64_t sa = (int64_t)((a ^ top) - top), sb = (int64_t)((b ^ top) - top);
    return (uint64_t)(rem ? sa % sb : sa / sb) & mask;
}

#endif
