// Fixed-point view of doubles for the SRT tracers: binary rounding, binary
// strings, and the decimal forms the traces print.
#ifndef SRT_DISP_H
#define SRT_DISP_H

#include <cfloat>
#include <cstdint>
#include <cstdio>

// Round x to a multiple of 2^-precision (a negative precision gives multiples
// of 2^|precision|), to nearest-even and down. rne relies on the default
// rounding mode.
double rne(double x, double precision);
double flr(double x, double precision);

// Write x as bits_to_left digits, a point after the digit of weight 1, and
// bits_to_right digits: two's complement, truncated toward minus infinity; a
// magnitude below 2^-bits_to_right prints as zeros without the point.
void disp_bin(double x, int bits_to_left, int bits_to_right, FILE *out_file);

// 2^e, the same value as pow(2.0, e); cheap for whole e.
double pow2(double e);

// The same string as disp_bin at p when it has at most BIN_DIGITS digits
// (the bits of a uint64_t) and x lies in [-2^L, 2^L) or below one unit;
// returns its end, or nullptr when only disp_bin can write it. p needs room
// for BIN_ROOM characters: the digits, the point and the 7 bytes that the
// last 8-digit store may scribble on past the end. Inline (below), so that
// the strings of a trace step share their range tests and scales.
enum { BIN_DIGITS = 64, BIN_ROOM = BIN_DIGITS + 1 + 7 };
static_assert(BIN_DIGITS == 8 * sizeof(uint64_t), "the digits are the bits of one word");
inline char *put_bin(char *p, double x, int bits_to_left, int bits_to_right);

// The text that printf writes for "%1.18lf", "%lg" and "%d", stored at p
// (no terminating NUL); each returns the end. p needs room for DEC_MAX
// characters, the longest "%1.18lf" (a sign, the integer digits of
// DBL_MAX, the point and 18 decimals) with snprintf's NUL; put_int stores
// at most INT_ROOM: a sign and its 10 digits as one 12-byte copy.
enum { DEC_MAX = 1 + (DBL_MAX_10_EXP + 1) + 1 + 18 + 1, INT_ROOM = 1 + 12 };
char *put_fixed18(char *p, double x);
char *put_g(char *p, double x);
char *put_int(char *p, int n);

// s without its NUL at p; returns the end. Inline, so that a literal's copy
// is a few moves.
inline char *put_str(char *p, const char *s)
{
    size_t n = __builtin_strlen(s);
    __builtin_memcpy(p, s, n);
    return p + n;
}

// 2^n for n from -1074 to 1023, built from its bits.
inline double pow2_bits(int n)
{
    uint64_t bits = n >= -1022 ? (uint64_t)(n + 1023) << 52 : (uint64_t)1 << (n + 1074);
    double r;
    __builtin_memcpy(&r, &bits, sizeof r);
    return r;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "digits are stored as bytes of a word");

// The 8 digits "0"/"1" of the byte b, most significant first, as the bytes
// of one word: b copied into every byte, byte j keeps bit 7 - j, adding 0x7f
// carries a kept bit into the byte's top bit, which moves to its bottom.
constexpr uint64_t byte_digits(uint64_t b)
{
    uint64_t kept = (b * 0x0101010101010101u) & 0x0102040810204080u;
    return ((kept + 0x7f7f7f7f7f7f7f7fu) >> 7 & 0x0101010101010101u) | 0x3030303030303030u;
}

struct byte_table {
    uint64_t digits[256];
};

constexpr byte_table make_byte_table()
{
    byte_table t = {};
    for (int b = 0; b < 256; b++)
        t.digits[b] = byte_digits(b);
    return t;
}

inline constexpr byte_table bytes_as_digits = make_byte_table();

// The low n bits of v as digits, most significant first, 8 to a store; may
// write up to 7 characters past the end.
inline char *put_bits(char *p, uint64_t v, int n)
{
    if (n == 0)
        return p;
    v <<= 64 - n;
    for (int at = 0; at < n; at += 8) {
        __builtin_memcpy(p + at, &bytes_as_digits.digits[v >> 56], 8);
        v <<= 8;
    }
    return p + n;
}

inline char *put_bin(char *p, double x, int bits_to_left, int bits_to_right)
{
    int left = bits_to_left, right = bits_to_right;
    if (left < 0 || right < 0 || left > BIN_DIGITS || right > BIN_DIGITS - left)
        return nullptr;
    // Before the two's-complement offset, so that a tiny negative value
    // prints as zeros rather than as the ones of its complement.
    if (pow2_bits(-right) > __builtin_fabs(x)) {
        __builtin_memset(p, '0', BIN_DIGITS);
        return p + left + right;
    }
    double span = pow2_bits(left);
    // Without a branch: the sign of a remainder is as good as random. A -0
    // becomes +0 here, which has the same digits.
    x = span * (x < 0) + x;
    // With 0 <= x < 2^L every subtraction of the digit rule is exact (x lies
    // in [w, 2w) whenever w is taken away), so the digits are the bits of
    // floor(x * 2^R), an integer below 2^64.
    if (!(x >= 0 && x < span))
        return nullptr;
    uint64_t v = (uint64_t)(x * pow2_bits(right));
    if (left > 0) {
        p = put_bits(p, right < 64 ? v >> right : 0, left);
        *p++ = '.'; // after the digit of weight 1
    }
    return put_bits(p, v, right);
}

#endif
