// rtl_vectors: vector files for the divider's test bench, results from exact integer division.
//   rtl_vectors COUNT    writes signed_quot, signed_rem, unsigned_quot and unsigned_rem
// Each file holds the same pairs: the edge values against each other, every
// power of two and its neighbours against a few divisors and dividends, then
// COUNT random pairs of random bit lengths. Division by zero and the signed
// overflow give the results RISC-V defines.
#include "divider.h"
#include "vectors.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

struct pair {
    uint64_t a, b;
};

// Both operands against each other.
static const uint64_t edges[] = {
    0x0000000000000000, 0x0000000000000001, 0x0000000000000002, 0x0000000000000003,
    0xffffffffffffffff, 0xfffffffffffffffe, 0xfffffffffffffffd, 0x8000000000000000,
    0x8000000000000001, 0x7fffffffffffffff, 0x7ffffffffffffffe, 0x5555555555555555,
    0xaaaaaaaaaaaaaaaa, 0x3333333333333333, 0x0000000000000007, 0x0000000000000008,
    0x0000000000000009, 0x00000000000000ff, 0x0000000000000100, 0x0000000000000101,
    0x000000000000ffff, 0x0000000000010000, 0x0000000000010001, 0x000000007fffffff,
    0x0000000080000000, 0x0000000080000001, 0x00000000ffffffff, 0x0000000100000000,
    0x0000000100000001, 0x3fffffffffffffff, 0x4000000000000000, 0x4000000000000001,
    0xffffffff00000000, 0xffffffff80000000, 0xc000000000000000, 0xfffffffffffffff8,
};

// Against every power of two and its neighbours, on either side.
static const uint64_t partners[] = {
    0x0000000000000001, 0x0000000000000003, 0xffffffffffffffff, 0x7fffffffffffffff,
    0x8000000000000000,
};

static bool write_file(const char *name, const std::vector<pair> &pairs, bool is_signed, bool rem)
{
    FILE *f = fopen(name, "w");
    if (!f) {
        perror(name);
        return false;
    }
    for (const pair &p : pairs)
        fprintf(f, "%016llx_%016llx_%016llx\n", (unsigned long long)p.a, (unsigned long long)p.b,
                (unsigned long long)exact_at(64, is_signed, rem, p.a, p.b));
    bool failed = ferror(f);
    if (fclose(f) != 0 || failed) {
        fprintf(stderr, "rtl_vectors: %s: write error\n", name);
        return false;
    }
    return true;
}

int main(int argc, char **argv)
{
    // The bench holds 65536 lines: the 3216 fixed pairs and 60000 more at most.
    char *end;
    long count = argc == 2 ? strtol(argv[1], &end, 10) : -1;
    if (argc != 2 || end == argv[1] || *end != '\0' || count < 0 || count > 60000) {
        fputs("usage: rtl_vectors COUNT (0..60000)\n", stderr);
        return 2;
    }
    std::vector<pair> pairs;
    for (uint64_t a : edges)
        for (uint64_t b : edges)
            pairs.push_back({ a, b });
    for (int k = 0; k < 64; k++) {
        for (int delta = -1; delta <= 1; delta++) {
            uint64_t x = ((uint64_t)1 << k) + (uint64_t)(int64_t)delta;
            for (uint64_t y : partners) {
                pairs.push_back({ x, y });
                pairs.push_back({ y, x });
            }
        }
    }
    uint64_t state = 12;
    for (long i = 0; i < count; i++) {
        // signed operands: their negatives are large unsigned ones as well
        uint64_t a = splitmix_operand(state, true, 64);
        pairs.push_back({ a, splitmix_operand(state, true, 64) });
    }
    bool ok = write_file("signed_quot", pairs, true, false) &&
              write_file("signed_rem", pairs, true, true) &&
              write_file("unsigned_quot", pairs, false, false) &&
              write_file("unsigned_rem", pairs, false, true);
    return ok ? 0 : 1;
}
