// Operands at the edges of a word length, shared by the tests of the model and of the reach proof.
#ifndef TESTS_OPERANDS_H
#define TESTS_OPERANDS_H

#include <cstdint>
#include <vector>

static inline uint64_t mask_of(int xlen)
{
    return xlen == 64 ? ~(uint64_t)0 : ((uint64_t)1 << xlen) - 1;
}

// Operands at the edges of xlen bits: small values, all ones, patterns, the
// signed limits, and every power of two with its neighbours, both signs.
static inline std::vector<uint64_t> edge_operands(int xlen)
{
    const uint64_t mask = mask_of(xlen), top = (uint64_t)1 << (xlen - 1);
    std::vector<uint64_t> v = { 0, 1, 2, 3, mask, mask - 1, mask - 2, top - 1, top, top + 1 };
    for (uint64_t p : { 0x5555555555555555ull, 0xaaaaaaaaaaaaaaaaull, 0x3333333333333333ull,
                        0xccccccccccccccccull, 0x0f0f0f0f0f0f0f0full, 0xf0f0f0f0f0f0f0f0ull })
        v.push_back(p & mask);
    for (int k = 2; k < xlen; k++) {
        uint64_t p = (uint64_t)1 << k;
        for (uint64_t x : { p - 1, p, p + 1 })
            for (uint64_t y : { x, -x })
                v.push_back(y & mask);
    }
    return v;
}

#endif
