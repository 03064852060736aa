// divvec's operand sets that need no table: the width's edge operands and
// operands of uniformly random bit length.
#ifndef VECTORS_SETS_H
#define VECTORS_SETS_H

#include "vectors.h"

#include <cstdint>
#include <random>
#include <vector>

// The width's edge operands, canonical, each once, closed under negation:
// 70 at 64 bits, 64 at 32, 58 at 16 and 40 at 8.
std::vector<uint64_t> corner_operands(const op_info &op);

// An operand of uniformly random bit length, 0..width (0..width-1 with a
// random sign when signed), canonical, from the engine's raw output alone,
// so that a seed gives the same operands on every machine. divvec's random
// set and the key search's; the benches' pairs come from splitmix_operand,
// the same distribution from the other engine, each sequence pinned by the
// files and figures taken with it.
uint64_t mt19937_operand(std::mt19937_64 &g, const op_info &op);

// A number in [0, n) from the engine's raw output, n >= 1.
uint64_t below(std::mt19937_64 &g, uint64_t n);

// A number of exactly len bits (0 for len 0), 0 <= len <= 64.
uint64_t of_length(std::mt19937_64 &g, int len);

#endif
