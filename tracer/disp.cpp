// Binary rounding, fixed-point binary strings and decimal forms for the SRT tracers.
#include "disp.h"

#include <cmath>
#include <cstdint>
#include <cstring>

__extension__ typedef unsigned __int128 u128;

double pow2(double e)
{
    // The range test comes first: only then is the conversion to int defined.
    if (e >= -1074 && e <= 1023 && e == (double)(int)e)
        return pow2_bits((int)e);
    if (e != floor(e)) // not a whole number, or NaN
        return pow(2.0, e);
    return e > 0 ? INFINITY : 0; // 2^-1075 is a tie that rounds to even: zero
}

double rne(double x, double precision)
{
    double scale = pow2(precision);
    return rint(x * scale) / scale;
}

double flr(double x, double precision)
{
    double scale = pow2(precision);
    return floor(x * scale) / scale;
}

// Any int digit counts are accepted: positions are counted in long long so
// that 1 - L and L + R cannot overflow, and L + R <= 0 writes nothing.
void disp_bin(double x, int bits_to_left, int bits_to_right, FILE *out_file)
{
    char buf[BIN_ROOM];
    char *end = put_bin(buf, x, bits_to_left, bits_to_right);
    if (end) {
        fwrite(buf, 1, end - buf, out_file);
        return;
    }

    long long left = bits_to_left, right = bits_to_right;
    if (pow2(-(double)right) > fabs(x)) {
        for (long long k = 0; k < left + right; k++)
            fputc('0', out_file);
        return;
    }
    if (x < 0)
        x = pow2((double)left) + x;
    for (long long i = 1 - left; i <= right; i++) {
        double diff = pow2(-(double)i);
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

// The 3 digits of v < 1000 in the low bytes of a word, most significant first.
static constexpr uint32_t three_digits(uint32_t v)
{
    return ('0' + v / 100) | ('0' + v / 10 % 10) << 8 | ('0' + v % 10) << 16;
}

struct thousand_table {
    uint32_t digits[1000];
};

static constexpr thousand_table make_thousand_table()
{
    thousand_table t = {};
    for (uint32_t v = 0; v < 1000; v++)
        t.digits[v] = three_digits(v);
    return t;
}

static constexpr thousand_table thousands = make_thousand_table();

// Exactly 3 digits of v < 1000; writes 4 bytes.
static char *put_three(char *p, uint32_t v)
{
    memcpy(p, &thousands.digits[v], 4);
    return p + 3;
}

// v < 1000 in as many digits as it needs, without a branch on its size;
// writes 4 bytes.
static char *put_small(char *p, uint32_t v)
{
    int skip = (v < 100) + (v < 10);
    uint32_t w = thousands.digits[v] >> 8 * skip;
    memcpy(p, &w, 4);
    return p + 3 - skip;
}

// v in as many digits as it needs, built right to left in digits and copied
// whole; writes 12 bytes.
static char *put_u32(char *p, uint32_t v)
{
    char digits[32];
    int n = 20;
    while (v >= 1000) {
        n -= 3;
        memcpy(digits + n, &thousands.digits[v % 1000], 3);
        v /= 1000;
    }
    n -= 3; // then past the leading zeros
    memcpy(digits + n, &thousands.digits[v], 3);
    n += (v < 100) + (v < 10);
    memcpy(p, digits + n, 12); // n is from 10 (an int's 10 digits) to 19
    return p + 20 - n;
}

char *put_int(char *p, int n)
{
    if (n >= -9 && n <= 9) { // digits, mostly: their sign goes without a branch
        *p = '-';
        p += n < 0;
        *p = (char)('0' + (n < 0 ? -n : n));
        return p + 1;
    }
    if (n < 0)
        *p++ = '-';
    return put_u32(p, n < 0 ? 0 - (uint32_t)n : (uint32_t)n);
}

// Exactly 9 digits of v < 10^9, zero-filled on the left; writes 10 bytes.
static char *put_nine(char *p, uint32_t v)
{
    p = put_three(p, v / 1000000);
    p = put_three(p, v / 1000 % 1000);
    return put_three(p, v % 1000);
}

static const uint64_t ascii_zeros = 0x3030303030303030u;

// The 6 digits of v < 10^6 in the low bytes of a word, most significant
// first, then "00"; formed in a register, so that it is stored whole.
static uint64_t six_digits(uint32_t v)
{
    return thousands.digits[v / 1000] | (uint64_t)thousands.digits[v % 1000] << 24 |
           (ascii_zeros & 0xffff000000000000u);
}

// |x| as m * 2^-k; false for infinities and NaNs.
static bool split(double x, uint64_t *m, int *k)
{
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    int biased = (int)(bits >> 52 & 0x7ff);
    if (biased == 0x7ff)
        return false;
    *m = bits & (((uint64_t)1 << 52) - 1);
    if (biased == 0) {
        *k = 1074;
    } else {
        *m |= (uint64_t)1 << 52;
        *k = 1075 - biased;
    }
    return true;
}

// m * f / 2^k rounded to nearest, ties to even, as printf rounds in the
// default mode; needs m * f < 2^113 and k >= 0.
static uint64_t scaled_round(uint64_t m, uint64_t f, int k)
{
    u128 v = (u128)m * f;
    if (k == 0)
        return (uint64_t)v;
    if (k >= 114) // below 2^113 <= 2^(k-1): under one half
        return 0;
    // One bit below the result decides, with whatever lies below that bit.
    u128 q2 = v >> (k - 1);
    uint64_t q = (uint64_t)(q2 >> 1);
    bool below = (q2 << (k - 1)) != v;
    return q + ((q2 & 1) & (below | (q & 1)));
}

static const uint64_t tens[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
};

static const uint64_t e18 = 1000000000000000000u;

// Where s fraction digits leave 6 significant ones: a from 10^(6-s) up.
static const double six_digits_from[11] = {
    1e6, 1e5, 1e4, 1e3, 1e2, 1e1, 1e0, 1e-1, 1e-2, 1e-3, 1e-4,
};

// Values below 16 in magnitude (every remainder and quotient of a
// converging trace) are converted exactly in integers; printf does the rest.
char *put_fixed18(char *p, double x)
{
    uint64_t m;
    int k;
    if (!(fabs(x) < 16) || !split(x, &m, &k))
        return p + snprintf(p, DEC_MAX, "%1.18lf", x);
    uint64_t r = scaled_round(m, e18, k); // |x| * 10^18 < 1.6e19 fits
    *p = '-'; // kept only for a negative x, without a branch on the sign
    p += std::signbit(x);
    uint64_t whole = r / e18; // 0 to 15
    if (whole >= 10)
        *p++ = '1';
    *p++ = (char)('0' + whole % 10);
    *p++ = '.';
    uint64_t frac = r % e18;
    p = put_nine(p, (uint32_t)(frac / 1000000000));
    return put_nine(p, (uint32_t)(frac % 1000000000));
}

// The fractions of the 1/8 grid as "%lg" writes them.
static const struct {
    char text[5];
    int len;
} eighths[8] = {
    { "",    0 }, { ".125", 4 }, { ".25", 3 }, { ".375", 4 },
    { ".5",  2 }, { ".625", 4 }, { ".75", 3 }, { ".875", 4 },
};

// "%lg": 6 significant digits, fixed form when the decimal exponent X of
// the rounded value is from -4 to 5, trailing zeros dropped. The fixed form
// of values from 1e-4 to 1e6 is done exactly here, the rest by printf.
static char *put_g_rounded(char *p, double x)
{
    double a = fabs(x);
    uint64_t m;
    int k;
    if (!(a >= 1e-4 && a < 1e6) || !split(x, &m, &k))
        return p + snprintf(p, DEC_MAX, "%lg", x);
    // r, a rounded to s fraction digits, must have 6 digits. a lies in
    // [2^e, 2^(e+1)) and 10^X0 <= 2^e < 10^(X0+1), X0 = floor(e log10 2)
    // (1233 / 4096 for log10 2 is exact over these e; adding 20 * 4096 keeps
    // the shifted sum positive, so that >> rounds down), so s = 5 - X0 but
    // one less from 10^(X0+1) up. That makes r at least 10^5.
    int e = 52 - k; // -14 to 19
    int j = 5 - (((e * 1233 + 20 * 4096) >> 12) - 20);
    int s = j - (a >= six_digits_from[j]); // 0 to 9
    uint64_t r = scaled_round(m, tens[s], k);
    // Rounded up to 10^6: one fraction digit fewer gives exactly 10^5, and
    // from 999999.5 up printf turns to the exponent form.
    if (r >= 1000000) {
        if (s == 0)
            return p + snprintf(p, DEC_MAX, "%lg", x);
        s--;
        r = 100000;
    }
    // The 6 digits, then the point X + 1 = 6 - s digits in, or after "0."
    // and leading zeros when X < 0; trailing zeros go, and a bare point.
    char six[12] = {}; // room for the whole-width copies below
    uint64_t w = six_digits((uint32_t)r);
    memcpy(six, &w, 8);
    // Trailing zeros are the high zero bytes of w less "000000": the
    // first digit is never 0, and the two spare bytes always are.
    int last = 8 - __builtin_clzll(w ^ ascii_zeros) / 8; // digits kept
    if (last < 6 - s)
        last = 6 - s; // zeros before the point stay
    if (x < 0)
        *p++ = '-';
    if (s > 5) {
        memcpy(p, "0.000000", 8);
        p += 2 + (s - 6);
        memcpy(p, six, 6);
        return p + last;
    }
    // Whole-width copies again, with the point between.
    int whole = 6 - s;
    memcpy(p, six, 6);
    if (last == whole)
        return p + whole;
    p[whole] = '.';
    memcpy(p + whole + 1, six + whole, 6);
    p += last + 1;
    return p;
}

char *put_g(char *p, double x)
{
    if (x == 0)
        return put_str(p, std::signbit(x) ? "-0" : "0");
    double a = fabs(x);
    // Residual estimates lie on the 1/8 grid: below 1000 they have at most 6
    // significant digits, so nothing is rounded.
    double a8 = a * 8;
    if (a < 1000 && a8 == (double)(int)a8) {
        int n = (int)a8;
        *p = '-';
        p = put_small(p + (x < 0), (uint32_t)(n >> 3));
        memcpy(p, eighths[n & 7].text, 4);
        return p + eighths[n & 7].len;
    }
    // The divisor estimate comes back on every step of a trace: the last
    // value rounded here is kept with its text (at most 13 characters).
    static struct {
        uint64_t bits;
        int len;
        char text[16];
    } kept;
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    if (kept.len > 0 && bits == kept.bits) {
        memcpy(p, kept.text, sizeof kept.text);
        return p + kept.len;
    }
    char *end = put_g_rounded(p, x);
    if (end - p <= (int)sizeof kept.text) {
        kept.bits = bits;
        kept.len = (int)(end - p);
        memcpy(kept.text, p, sizeof kept.text);
    }
    return end;
}
