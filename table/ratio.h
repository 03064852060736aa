// Exact rationals of the check and its reports: the ratio type, its arithmetic and its text.
#ifndef TABLE_RATIO_H
#define TABLE_RATIO_H
#include <string>

#include "int128.h"

// An exact rational, den > 0.
struct ratio { long long num, den; };

// The greatest common divisor of |x| and y >= 0 (x when y is 0), for any integer type.
template <class T> T gcd_of(T x, T y)
{
    if (x < 0)
        x = -x;
    while (y != 0) {
        T t = x % y;
        x = y;
        y = t;
    }
    return x;
}

// num/den in lowest terms, den > 0; the reduced parts must fit in long long.
ratio reduced(s128 num, s128 den);
ratio ratio_sum(ratio x, ratio y);         // x + y, for parts below 2^62
ratio ratio_difference(ratio x, ratio y);  // x - y
bool ratio_less(ratio x, ratio y);         // x < y
double ratio_value(ratio r);
std::string ratio_text(ratio r);           // "-3/4", or "2" when den is 1

#endif
