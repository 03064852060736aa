// Fixed-point view of doubles for the SRT tracers: binary rounding, binary
// strings, and the decimal forms the traces print.
#ifndef SRT_DISP_H
#define SRT_DISP_H

#include <cstdio>

// Round x to a multiple of 2^-precision (a negative precision gives multiples
// of 2^|precision|), toward zero, to nearest-even, down and up. rne relies on
// the default rounding mode.
double rnd_zero(double x, double bits);
double rne(double x, double precision);
double flr(double x, double precision);
double ceiling(double x, double precision);

// Write x as bits_to_left digits, a point after the digit of weight 1, and
// bits_to_right digits: two's complement, truncated toward minus infinity; a
// magnitude below 2^-bits_to_right prints as zeros without the point.
void disp_bin(double x, int bits_to_left, int bits_to_right, FILE *out_file);

// The same string at p when it has at most 64 digits and x lies in
// [-2^L, 2^L) or below one unit; returns its end, or nullptr when only
// disp_bin can write it. p needs room for BIN_ROOM
// characters, some of which may be scribbled on past the end.
enum { BIN_ROOM = 136 };
char *put_bin(char *p, double x, int bits_to_left, int bits_to_right);

// 2^e, the same value as pow(2.0, e); cheap for whole e.
double pow2(double e);

// The text that printf writes for "%1.18lf", "%lg" and "%d", stored at p
// (no terminating NUL); each returns the end. p needs room for DEC_MAX
// characters, enough for any double.
enum { DEC_MAX = 400 };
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

#endif
