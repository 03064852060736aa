// divvec's operand sets that need no table: see sets.h.
#include "sets.h"
#include "divider.h"

#include <algorithm>

// Powers of two whose neighbours the corner list holds: the low ones, the
// byte and half-word edges, and the top two bits of the width.
static const int exps64[] = { 2, 3, 4, 8, 16, 31, 32, 48, 62, 63 };
static const int exps32[] = { 2, 3, 4, 8, 15, 16, 24, 30, 31 };
static const int exps16[] = { 2, 3, 4, 7, 8, 12, 14, 15 };
static const int exps8[]  = { 2, 3, 4, 6, 7 };

std::vector<uint64_t> corner_operands(const op_info &op)
{
    static const uint64_t patterns[] = {
        0x5555555555555555, 0xaaaaaaaaaaaaaaaa, 0x3333333333333333, 0xcccccccccccccccc,
    };
    const uint64_t mask = op.width == 64 ? ~(uint64_t)0 : ((uint64_t)1 << op.width) - 1;
    std::vector<int> exps;
    switch (op.width) {
    case 64: exps.assign(std::begin(exps64), std::end(exps64)); break;
    case 32: exps.assign(std::begin(exps32), std::end(exps32)); break;
    case 16: exps.assign(std::begin(exps16), std::end(exps16)); break;
    default: exps.assign(std::begin(exps8), std::end(exps8)); break;
    }
    std::vector<uint64_t> base = { 0, 1, 2, 3 };
    for (int e : exps) {
        uint64_t p = (uint64_t)1 << e;
        base.push_back(p - 1);
        base.push_back(p);
        base.push_back(p + 1);
    }
    for (uint64_t p : patterns)
        base.push_back(p);
    // With the negations: -1 is all ones, -(2^k + 1) the walking zero.
    std::vector<uint64_t> v;
    for (uint64_t x : base) {
        for (uint64_t y : { x, -x }) {
            y = canonical(op, y & mask);
            if (std::find(v.begin(), v.end(), y) == v.end())
                v.push_back(y);
        }
    }
    return v;
}

uint64_t below(std::mt19937_64 &g, uint64_t n)
{
    return (uint64_t)(((u128)g() * n) >> 64);
}

uint64_t of_length(std::mt19937_64 &g, int len)
{
    if (len == 0)
        return 0;
    return g() >> (64 - len) | (uint64_t)1 << (len - 1);
}

uint64_t mt19937_operand(std::mt19937_64 &g, const op_info &op)
{
    int bits = op.is_signed ? op.width - 1 : op.width;
    uint64_t m = of_length(g, (int)below(g, (uint64_t)bits + 1));
    if (op.is_signed && g() >> 63)
        m = -m;
    return canonical(op, m);
}
