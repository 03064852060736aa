// The exact results for the divider's benches, RISC-V's for division by zero
// and the signed overflow; the operands come from the model's random_operand.
#ifndef DIVIDER_RTL_PAIRS_H
#define DIVIDER_RTL_PAIRS_H

#include <cstdint>

// The quotient (rem false) or remainder of a by b, in 64-bit two's complement.
static inline uint64_t exact_divide(uint64_t a, uint64_t b, bool is_signed, bool rem)
{
    if (b == 0)
        return rem ? a : ~(uint64_t)0;
    if (!is_signed)
        return rem ? a % b : a / b;
    if (a == (uint64_t)1 << 63 && b == ~(uint64_t)0)
        return rem ? 0 : a;
    int64_t sa = (int64_t)a, sb = (int64_t)b;
    return (uint64_t)(rem ? sa % sb : sa / sb);
}

#endif
