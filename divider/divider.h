// The bit-true model of the radix-4 SRT integer divider that divider/rtl describes.
#ifndef DIVIDER_DIVIDER_H
#define DIVIDER_DIVIDER_H

#include <cstddef>
#include <cstdint>
#include <string>

__extension__ typedef unsigned __int128 u128; // -Wpedantic needs __extension__
__extension__ typedef __int128 s128;

// The residual words are 70 bits, two's complement, in units of 2^-67.
enum { RESIDUAL_BITS = 70 };

// One iteration as the hardware sees it.
struct div_step {
    int iter;              // 1..n, n <= 33
    u128 sum, carry;       // the 70-bit residual words before the step
    int key;               // {D[5:3], Wmsbs}, 0..1023
    int digit;             // -2..2
    uint64_t q, qm;        // the quotient registers after the step
    u128 next_sum, next_carry; // the words after the step
    uint64_t divisor;      // the normalised divisor B = |b| << clz(|b|), B[63] = 1
};

struct div_result { uint64_t quotient, remainder; };

// The digit of each of the 1024 keys {D[5:3], Wmsbs}, each -2..2
// (srt_divide relies on that range).
struct div_table { signed char digit[1024]; };

// The key as plagen writes it: "110_0001100".
std::string key_name(int key);

// plagen's table, from plagen's own output read at build time.
const div_table &builtin_table();

// Reads a table in the Verilog case form (plagen's) from text; name is what
// error messages call it. Returns "" and fills t, or "NAME:LINE: what is wrong".
std::string parse_table(const std::string &text, const std::string &name, div_table &t);

// The whole file into text. Returns "" or "PATH: why it cannot be read".
std::string read_file(const char *path, std::string &text);

// A table in the case form from a file: "" or what read_file or parse_table says.
std::string load_table(const char *path, div_table &t);

// Divides a by b (signed 64-bit when is_signed), b = 0 and overflow as RISC-V defines.
// on_step, when given, sees every iteration in order.
div_result srt_divide(uint64_t a, uint64_t b, bool is_signed, const div_table &t,
                      void (*on_step)(const div_step &s, void *ctx) = nullptr, void *ctx = nullptr);

// The number of iterations srt_divide runs for these operands: 0..33.
int srt_iterations(uint64_t a, uint64_t b, bool is_signed);

// The value of a residual word pair, S + C mod 2^70 read as a signed number
// (units 2^-67); the words may hold any 128-bit values, only 70 bits count.
s128 residual_value(u128 sum, u128 carry);

// 0..15 for a hex digit of either case, else -1.
int hex_digit(char c);

// One line of a vector file as quotvec and remvec write it.
struct div_vector { uint64_t dividend, divisor, result; };

// Reads DIVIDEND_DIVISOR_RESULT, 16 hex digits each (either case), and
// nothing else (no newline). Returns nullptr and fills v, or what is wrong.
const char *parse_vector(const char *line, size_t len, div_vector &v);

// A pseudo-random operand from the state (splitmix64): 0..64 significant
// bits, each length equally likely, when unsigned; 0..63 bits and a random
// sign when signed.
uint64_t random_operand(uint64_t &state, bool is_signed);

// The keys that divisions reached; pass key_hits_step and the record to srt_divide.
struct key_hits { bool hit[1024]; };
void key_hits_step(const div_step &s, void *ctx);

// How many keys the table's estimate model can reach (|4w| <= 8d/3 meets the
// key's cell), and how many of those are hit in c.
int reachable_keys();
int reachable_keys_hit(const key_hits &c);

#endif
