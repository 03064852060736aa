// Fixed-point view of doubles for the SRT tracers: binary rounding and binary strings.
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

#endif
