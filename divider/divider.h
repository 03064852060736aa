// The bit-true model of the SRT integer divider that rtl describes, for any table srtcheck accepts.
#ifndef DIVIDER_DIVIDER_H
#define DIVIDER_DIVIDER_H

#include <cstdint>
#include <string>
#include <vector>

#include "int128.h"
#include "srt_table.h"

// A divider: its table (and the table's model), its word length and the
// widths that follow from them. Built by make_divider only.
struct divider {
    srt_table t;
    int xlen;           // 8, 16, 32 or 64
    int log_radix;      // b: radix = 2^b, 1..3
    int t_min;          // the least alignment: 1 when rho = 1, else 2
    int align;          // G: the most alignment, t_min + b - 1 or fbits - xlen if more
    int int_bits;       // I: the residual's integer bits, max(b + 1, wbits - fbits)
    int frac_bits;      // F = xlen + G
    int width;          // W = I + F, at most 128
    u128 mask;          // W ones
    std::vector<signed char> digit; // t.digit, compact for the lookup
};

// The largest digit of any divider: radix 8's 7.
enum { MAX_DIGIT = 7 };

// Fills *d for table t at word length xlen: "" or why the model is not one the
// divider runs (radix and digits other than 2 (-1..1), 4 (-2..2, -3..3),
// 8 (-4..4 to -7..7), a model that model_error rejects, xlen not 8, 16, 32, 64).
std::string make_divider(const srt_table &t, int xlen, divider *d);

// plagen's table at xlen 64, as the build proved and embedded it.
const divider &builtin_divider();

// One iteration as the hardware sees it.
struct srt_step {
    int iter;                  // 1..n, n <= ceil((xlen - 1 + t_min) / b)
    u128 sum, carry;           // the W-bit residual words before the step (carry 0 when non-redundant)
    int key;                   // row << wbits | estimate, 0..key_count - 1
    int digit;                 // -a..a
    uint64_t quot, quot_m;     // the registers Q and QM = Q - 1 after the step, xlen bits
    u128 next_sum, next_carry; // the words after the step
    uint64_t divisor;          // the normalised divisor B = |b| << sb, B[xlen-1] = 1
};

typedef void (*step_fn)(const srt_step &s, void *ctx);

// Results as xlen-bit patterns (zero above), and the iterations run.
struct div_result {
    uint64_t quotient, remainder;
    int iterations = 0;
};

// Divides a by b, xlen-bit patterns (bits above xlen are ignored), signed
// when is_signed; b = 0 and the overflow as RISC-V defines at that length.
// on_step, when given, sees every iteration in order.
div_result srt_divide(uint64_t a, uint64_t b, bool is_signed, const divider &d, step_fn on_step = nullptr,
                      void *ctx = nullptr);

// One iteration of the model from any W-bit words sum and carry (carry
// ignored when non-redundant), normalised divisor B (B[xlen-1] = 1) and
// registers Q and QM (xlen bits), as srt_divide takes it; iter is 0.
srt_step srt_step_from(const divider &d, u128 sum, u128 carry, uint64_t B, uint64_t Q, uint64_t QM);

// The iterations srt_divide runs for these operands: 0..ceil((xlen - 1 + t_min) / b).
int srt_iterations(uint64_t a, uint64_t b, bool is_signed, const divider &d);

// The most iterations of any division by d: ceil((xlen - 1 + t_min) / b).
int most_iterations(const divider &d);

// The design's clocks from the start's to done's rise for a division of n
// iterations, k (1 or 2) a clock: ceil(n / k) + 2, or 1 for a special case
// (n = 0).
int design_clocks(int n, int k);

// The clocks of every division of the design built with CONST_TIME = 1:
// the worst case's, design_clocks(most_iterations(d), k).
int constant_clocks(const divider &d, int k);

// S + C mod 2^W read as a signed number (units 2^-F); only W bits of the words count.
s128 residual_value(const divider &d, u128 sum, u128 carry);

// "iter J: sum S carry C key K q D Q X QM Y\n": the words before the step in
// ceil(W/4) hex digits, the key as key_name gives it, the registers after
// the step in xlen/4 hex digits.
std::string trace_line(const divider &d, const srt_step &s);

// How many keys of the table's model a converging division can reach.
int reachable_keys(const srt_model &m);

// A pseudo-random operand from the state (splitmix64): 0..xlen significant
// bits, each length equally likely, when unsigned; 0..xlen-1 bits and a
// random sign when signed; an xlen-bit pattern. The pairs of srtdiv --bench,
// the clocks bench, the simulation and the tests, whose figures and
// checksums were taken with this sequence; divvec's random set has its own,
// mt19937_operand, whose files are pinned likewise.
uint64_t splitmix_operand(uint64_t &state, bool is_signed, int xlen);

#endif
