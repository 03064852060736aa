// Operand pairs for the divider's benches: a fixed pseudo-random sequence and
// the exact results, RISC-V's for division by zero and the signed overflow.
#ifndef DIVIDER_RTL_PAIRS_H
#define DIVIDER_RTL_PAIRS_H

#include <cstdint>

// splitmix64: the same sequence on every machine.
static inline uint64_t next_random(uint64_t *state)
{
    uint64_t z = (*state += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

// A value of 0..64 significant bits, each length equally likely, negated
// half the time: quotients of every length, not mostly 0 or 1.
static inline uint64_t random_operand(uint64_t *state)
{
    unsigned width = next_random(state) % 65;
    uint64_t x = 0;
    if (width > 0)
        x = next_random(state) >> (64 - width) | (uint64_t)1 << (width - 1);
    return next_random(state) & 1 ? 0 - x : x;
}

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
