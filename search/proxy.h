// The logic proxy's variable orders, shared by the search and the climb within the library.
#ifndef TABLE_PROXY_H
#define TABLE_PROXY_H
#include <cstdint>
#include <vector>

#include "srt_table.h"

// For each of the proxy's variable orders, the key at each position of
// the order (the top variable as the position's most significant bit).
std::vector<std::vector<uint32_t>> proxy_placements(const srt_model &m);

#endif
