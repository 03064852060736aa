// Binary rounding and fixed-point binary strings for the SRT tracers.
#include "disp.h"

#include <cmath>

double rne(double x, double precision)
{
    double scale = pow(2.0, precision);
    return rint(x * scale) / scale;
}

double flr(double x, double precision)
{
    double scale = pow(2.0, precision);
    return floor(x * scale) / scale;
}

double ceiling(double x, double precision)
{
    double scale = pow(2.0, precision);
    return ceil(x * scale) / scale;
}

double rnd_zero(double x, double bits)
{
    return x < 0 ? ceiling(x, bits) : flr(x, bits);
}

// Any int digit counts are accepted: positions are counted in long long so
// that 1 - L and L + R cannot overflow, and L + R <= 0 writes nothing.
void disp_bin(double x, int bits_to_left, int bits_to_right, FILE *out_file)
{
    long long left = bits_to_left, right = bits_to_right;

    // Before the two's-complement offset, so that a tiny negative value
    // prints as zeros rather than as the ones of its complement.
    if (pow(2.0, -(double)right) > fabs(x)) {
        for (long long k = 0; k < left + right; k++)
            fputc('0', out_file);
        return;
    }
    if (x < 0)
        x = pow(2.0, (double)left) + x;
    for (long long i = 1 - left; i <= right; i++) {
        double diff = pow(2.0, -(double)i);
        if (x < diff) {
            fputc('0', out_file);
        } else {
            fputc('1', out_file);
            x -= diff;
        }
        if (i == 0)
            fputc('.', out_file);
    }
}
