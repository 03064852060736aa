// The divider model: the widths of a divider, normalisation, the iterations
// (carry-save or non-redundant), on-the-fly quotient conversion and the final
// correction, as srtdiv(1) states them.
#include "divider.h"

#include "model_fields.h"

static uint64_t xlen_mask(int xlen)
{
    return xlen == 64 ? ~(uint64_t)0 : ((uint64_t)1 << xlen) - 1;
}

std::string make_divider(const srt_table &t, int xlen, divider *d)
{
    const srt_model &m = t.m;
    std::string why = model_error(m);
    if (!why.empty())
        return why;
    if (xlen != 8 && xlen != 16 && xlen != 32 && xlen != 64)
        return "word length " + std::to_string(xlen) + ": must be 8, 16, 32 or 64";
    if ((int)t.digit.size() != key_count(m))
        return "the table has " + std::to_string(t.digit.size()) + " digits for " +
               std::to_string(key_count(m)) + " keys";
    for (int k : t.digit)
        if (k < -m.a || k > m.a)
            return "a digit " + std::to_string(k) + " outside -" + std::to_string(m.a) + ".." + std::to_string(m.a);
    // model_error admits exactly the digit sets of the radices 2, 4 and 8.
    int b = log_radix(m);
    divider x;
    x.t = t;
    x.xlen = xlen;
    x.log_radix = b;
    x.t_min = m.a == m.radix - 1 ? 1 : 2;
    x.align = x.t_min + b - 1;
    if (x.align < m.fbits - xlen)
        x.align = m.fbits - xlen;
    x.int_bits = b + 1 > m.wbits - m.fbits ? b + 1 : m.wbits - m.fbits;
    x.frac_bits = xlen + x.align;
    x.width = x.int_bits + x.frac_bits;
    if (x.width > 128)
        return "residual words of " + std::to_string(x.width) + " bits: at most 128";
    x.mask = x.width == 128 ? ~(u128)0 : ((u128)1 << x.width) - 1;
    x.digit.assign(t.digit.begin(), t.digit.end());
    *d = x;
    return "";
}

s128 residual_value(const divider &d, u128 sum, u128 carry)
{
    u128 w = (sum + carry) & d.mask;
    u128 sign = (u128)1 << (d.width - 1);
    return (s128)(w ^ sign) - (s128)sign;
}

// Signed operands are divided as magnitudes: |MIN| = 2^(xlen-1) fits xlen
// unsigned bits, and the overflow falls out of the signs at the end.
struct magnitudes {
    bool neg_a, neg_b;
    uint64_t ma, mb;
    int sa, sb; // leading zeros within xlen bits, xlen for 0
};

static int clz_x(uint64_t x, int xlen)
{
    return x ? __builtin_clzll(x) - (64 - xlen) : xlen;
}

static magnitudes magnitudes_of(uint64_t a, uint64_t b, bool is_signed, int xlen)
{
    const uint64_t mask = xlen_mask(xlen), top = (uint64_t)1 << (xlen - 1);
    a &= mask;
    b &= mask;
    magnitudes m;
    m.neg_a = is_signed && (a & top);
    m.neg_b = is_signed && (b & top);
    m.ma = m.neg_a ? -a & mask : a;
    m.mb = m.neg_b ? -b & mask : b;
    m.sa = clz_x(m.ma, xlen);
    m.sb = clz_x(m.mb, xlen);
    return m;
}

static int iterations_of(const magnitudes &m, const divider &d)
{
    int b = d.log_radix;
    return m.mb == 0 || m.sb < m.sa ? 0 : (m.sb - m.sa + d.t_min + b - 1) / b;
}

int most_iterations(const divider &d)
{
    return (d.xlen - 1 + d.t_min + d.log_radix - 1) / d.log_radix;
}

int design_clocks(int n, int k)
{
    return n ? (n + k - 1) / k + 2 : 1;
}

int constant_clocks(const divider &d, int k)
{
    return design_clocks(most_iterations(d), k);
}

int srt_iterations(uint64_t a, uint64_t b, bool is_signed, const divider &d)
{
    return iterations_of(magnitudes_of(a, b, is_signed, d.xlen), d);
}

// The iterations for radix 2^LB, carry-save or not: the shifts and the
// compressor fixed at compile time, as they are wires in the design. The
// words are held at the top of 128 bits (pad zeros below) so that the
// shifts drop what lies beyond W bits without a mask.
template <int LB, bool CS>
static div_result iterate(const divider &dv, const signed char *digit, const magnitudes &m, step_fn on_step,
                          void *ctx)
{
    const srt_model &md = dv.t.m;
    const int xlen = dv.xlen, a = md.a, G = dv.align, pad = 128 - dv.width;
    const uint64_t xmask = xlen_mask(xlen);
    const int n = iterations_of(m, dv);
    const int t = LB * n - (m.sb - m.sa); // t_min..G
    const uint64_t B = m.mb << m.sb;
    const u128 d = (u128)B << G, top = ~(u128)0 << pad;
    // What the step adds for each digit q (index q + a), formed once: -q*d.
    // Carry-save: ~(q*d) with a carry-in of 1 for q > 0, (-q)*d for q <= 0.
    u128 multiple[2 * MAX_DIGIT + 1];
    u128 kd = 0;
    multiple[a] = 0;
    for (int k = 1; k <= a; k++) {
        kd += d << pad;
        multiple[a - k] = kd;
        multiple[a + k] = CS ? ~kd & top : -kd;
    }
    const u128 cin = (u128)1 << pad;
    // The estimate's bits in the words' upper half.
    const int est_shift = 64 - dv.int_bits - md.fbits;
    const uint64_t est_mask = ((uint64_t)1 << md.wbits) - 1;
    // The key's divisor part: the dbits bits after B's leading one, in place.
    const int row = (int)(((u128)B << md.dbits) >> (xlen - 1) & (((u128)1 << md.dbits) - 1));
    const int key_row = row << md.wbits;
    u128 S = (u128)(m.ma << m.sa) << (G - t + pad), C = 0;
    uint64_t Q = 0, QM = xmask;
    const uint64_t r = (uint64_t)1 << LB;
    for (int j = 1; j <= n; j++) {
        u128 Sr = S << LB, Cr = CS ? C << LB : 0;
        uint64_t est = (uint64_t)(Sr >> 64) >> est_shift;
        if (CS)
            est += (uint64_t)(Cr >> 64) >> est_shift;
        int key = key_row | (int)(est & est_mask);
        int q = digit[key];
        u128 M = multiple[q + a];
        u128 S1, C1 = 0;
        if (CS) {
            S1 = Sr ^ Cr ^ M;
            C1 = ((Sr & Cr) | (Sr & M) | (Cr & M)) << 1 | (q > 0 ? cin : 0);
        } else {
            S1 = Sr + M;
        }
        uint64_t Q1 = (q >= 0 ? (Q << LB) + (uint64_t)q : (QM << LB) + (r + q)) & xmask;
        uint64_t QM1 = (q > 0 ? (Q << LB) + (uint64_t)(q - 1) : (QM << LB) + (r - 1 + q)) & xmask;
        if (on_step)
            on_step({ j, S >> pad, C >> pad, key, q, Q1, QM1, S1 >> pad, C1 >> pad, B }, ctx);
        S = S1;
        C = C1;
        Q = Q1;
        QM = QM1;
    }
    s128 w = (s128)(S + C) >> pad;
    uint64_t quot = Q;
    if (w < 0) {
        w += (s128)d;
        quot = QM;
    }
    // The W-bit word shifted logically, its low xlen bits: what the design
    // takes, which only a broken table makes differ from w / 2^(G + sb).
    uint64_t rem = (uint64_t)(((u128)w & dv.mask) >> (G + m.sb)) & xmask;
    if (m.neg_a != m.neg_b)
        quot = -quot & xmask;
    if (m.neg_a)
        rem = -rem & xmask;
    return { quot, rem, n };
}

static div_result divide_digits(const divider &d, const signed char *digit, uint64_t a, uint64_t b, bool is_signed,
                         step_fn on_step, void *ctx)
{
    const uint64_t xmask = xlen_mask(d.xlen);
    if ((b & xmask) == 0)
        return { xmask, a & xmask, 0 };
    const magnitudes m = magnitudes_of(a, b, is_signed, d.xlen);
    if (m.sb < m.sa)
        return { 0, a & xmask, 0 };
    bool cs = d.t.m.carry_save;
    switch (d.log_radix * 2 + cs) {
    case 2: return iterate<1, false>(d, digit, m, on_step, ctx);
    case 3: return iterate<1, true>(d, digit, m, on_step, ctx);
    case 4: return iterate<2, false>(d, digit, m, on_step, ctx);
    case 5: return iterate<2, true>(d, digit, m, on_step, ctx);
    case 6: return iterate<3, false>(d, digit, m, on_step, ctx);
    default: return iterate<3, true>(d, digit, m, on_step, ctx);
    }
}

div_result srt_divide(uint64_t a, uint64_t b, bool is_signed, const divider &d, step_fn on_step, void *ctx)
{
    return divide_digits(d, d.digit.data(), a, b, is_signed, on_step, ctx);
}

srt_step srt_step_from(const divider &dv, u128 sum, u128 carry, uint64_t B, uint64_t Q, uint64_t QM)
{
    const srt_model &m = dv.t.m;
    const int lb = dv.log_radix;
    const bool cs = m.carry_save;
    const uint64_t xmask = xlen_mask(dv.xlen), r = (uint64_t)1 << lb;
    sum &= dv.mask;
    carry = cs ? carry & dv.mask : 0;
    u128 Sr = sum << lb & dv.mask, Cr = carry << lb & dv.mask;
    // Only the low wbits of each shifted field count: the adder wraps there.
    const int below = dv.frac_bits - m.fbits;
    uint64_t est = (uint64_t)(Sr >> below) + (uint64_t)(Cr >> below);
    est &= ((uint64_t)1 << m.wbits) - 1;
    const int row = (int)(((u128)B << m.dbits) >> (dv.xlen - 1) & (((u128)1 << m.dbits) - 1));
    const int key = row << m.wbits | (int)est;
    const int q = dv.digit[key];
    const u128 qd = ((u128)B << dv.align) * (u128)(q < 0 ? -q : q) & dv.mask;
    u128 S1, C1 = 0;
    if (cs) {
        u128 X = q > 0 ? ~qd & dv.mask : qd;
        S1 = Sr ^ Cr ^ X;
        C1 = (((Sr & Cr) | (Sr & X) | (Cr & X)) << 1 | (q > 0 ? 1 : 0)) & dv.mask;
    } else {
        S1 = (q > 0 ? Sr - qd : Sr + qd) & dv.mask;
    }
    uint64_t Q1 = (q >= 0 ? (Q << lb) + (uint64_t)q : (QM << lb) + (r + q)) & xmask;
    uint64_t QM1 = (q > 0 ? (Q << lb) + (uint64_t)(q - 1) : (QM << lb) + (r - 1 + q)) & xmask;
    return { 0, sum, carry, key, q, Q1, QM1, S1, C1, B };
}

int reachable_keys(const srt_model &m)
{
    int n = 0;
    for (int k = 0; k < key_count(m); k++)
        n += key_reachable(m, k);
    return n;
}

static uint64_t splitmix(uint64_t &s)
{
    uint64_t z = s += 0x9e3779b97f4a7c15;
    z = (z ^ z >> 30) * 0xbf58476d1ce4e5b9;
    z = (z ^ z >> 27) * 0x94d049bb133111eb;
    return z ^ z >> 31;
}

// 0..bits significant bits, each length equally likely.
static uint64_t log_uniform(uint64_t &s, int bits)
{
    int n = (int)(splitmix(s) % (uint64_t)(bits + 1));
    return n ? splitmix(s) >> (64 - n) | (uint64_t)1 << (n - 1) : 0;
}

uint64_t splitmix_operand(uint64_t &state, bool is_signed, int xlen)
{
    if (!is_signed)
        return log_uniform(state, xlen);
    uint64_t x = log_uniform(state, xlen - 1);
    return (splitmix(state) & 1 ? -x : x) & xlen_mask(xlen);
}
