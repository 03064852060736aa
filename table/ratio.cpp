// The arithmetic and text of exact rationals.
#include "ratio.h"

// Widens to 128 bits before multiplying, moves any sign into the numerator and divides out the
// gcd; ratio_less cross-multiplies, which keeps the order only because den > 0.
ratio reduced(s128 num, s128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    s128 g = gcd_of(num, den);
    // Only 0/0 has a gcd of 0, which cannot divide.
    if (g == 0)
        g = 1;
    return { (long long)(num / g), (long long)(den / g) };
}

ratio ratio_sum(ratio x, ratio y)
{
    return reduced((s128)x.num * y.den + (s128)y.num * x.den, (s128)x.den * y.den);
}

ratio ratio_difference(ratio x, ratio y)
{
    return ratio_sum(x, { -y.num, y.den });
}

bool ratio_less(ratio x, ratio y)
{
    return (s128)x.num * y.den < (s128)y.num * x.den;
}

double ratio_value(ratio r)
{
    return (double)r.num / (double)r.den;
}

std::string ratio_text(ratio r)
{
    if (r.den == 1)
        return std::to_string(r.num);
    return std::to_string(r.num) + "/" + std::to_string(r.den);
}
