// The divider model: normalisation, the carry-save iterations, on-the-fly
// quotient conversion and the final correction, as srtdiv(1) states them;
// the table and vector readers and the key counts.
#include "divider.h"
#include "srt_table.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>

// The default estimate model is the divider's: keys {D[5:3], Wmsbs}, row << 7 | Wmsbs.
static constexpr srt_model model{};
// The constants in srt_divide (two-bit shifts, five multiples, 70-bit words) hold for this model
// alone, so another model must stop the build.
static_assert(model.radix == 4 && model.a == 2 && model.carry_save, "radix 4, digits -2..2, carry-save");
static_assert(sizeof(div_table::digit) == (size_t)1 << (model.dbits + model.wbits), "one digit per key");

static const u128 mask70 = ((u128)1 << RESIDUAL_BITS) - 1;

// Adds the two words modulo 2^70, then reads bit 69 as the sign: 2^70 - 1 becomes 2^69 - 1 by the
// flip and -1 by the subtraction.
s128 residual_value(u128 sum, u128 carry)
{
    u128 w = (sum + carry) & mask70;
    // Bit 69 weighs -2^69 units.
    return (s128)(w ^ (u128)1 << 69) - ((s128)1 << 69);
}

// clz64 of a nonzero value, 64 for zero.
static int clz64(uint64_t x)
{
    // __builtin_clzll is undefined for 0.
    return x ? __builtin_clzll(x) : 64;
}

// Signed operands are divided as magnitudes. Unsigned negation: |INT64_MIN|
// = 2^63 fits, and the overflow case falls out of the signs at the end.
struct magnitudes {
    bool neg_a, neg_b;
    uint64_t ma, mb;
    int sa, sb; // leading zeros, 64 for 0
};

static magnitudes magnitudes_of(uint64_t a, uint64_t b, bool is_signed)
{
    magnitudes m;
    m.neg_a = is_signed && (int64_t)a < 0;
    m.neg_b = is_signed && (int64_t)b < 0;
    m.ma = m.neg_a ? -a : a;
    m.mb = m.neg_b ? -b : b;
    m.sa = clz64(m.ma);
    m.sb = clz64(m.mb);
    return m;
}

int srt_iterations(uint64_t a, uint64_t b, bool is_signed)
{
    magnitudes m = magnitudes_of(a, b, is_signed);
    // Both guards mirror the early returns of srt_divide and must change with them. For 100 / 7
    // the leading zeros are 57 and 61, so (4 + 3) >> 1 = 3 iterations.
    return b == 0 || m.sb < m.sa ? 0 : (m.sb - m.sa + 3) >> 1;
}

// Each step turns the residual w = S + C into 4w - q * dw, modulo 2^70, with q looked up from a
// short estimate of w. After n steps w is (|a| - Q * |b|) << (3 + sb), so one sign test finishes
// the division.
div_result srt_divide(uint64_t a, uint64_t b, bool is_signed, const div_table &t,
                      void (*on_step)(const div_step &s, void *ctx), void *ctx)
{
    if (b == 0)
        return { ~(uint64_t)0, a };
    const magnitudes m = magnitudes_of(a, b, is_signed);
    const uint64_t ma = m.ma, mb = m.mb;
    const int sa = m.sa, sb = m.sb;
    // |b| is longer than |a|, so a itself is the remainder, sign included. This also catches a =
    // 0, whose sa of 64 must not reach the shift below.
    if (sb < sa)
        return { 0, a };
    int e = sb - sa;      // 0..63
    int n = (e + 3) >> 1; // 1..33
    // t = 2n - e is 2 for even e and 3 for odd; e = 4 gives n = 3 and shift = 1. The first
    // residual is then below 4B, half of dw, inside the two thirds of dw that digits -2..2 can
    // bring back.
    int shift = 3 - (2 * n - e); // 3 - t: 0 or 1
    uint64_t B = mb << sb;
    const u128 dw = (u128)B << 3, dw2 = (u128)B << 4;
    // What the compressor adds for the digits -2..2; a positive digit's
    // subtraction is completed by a carry-in of 1.
    const u128 multiple[5] = { dw2, dw, 0, ~dw & mask70, ~dw2 & mask70 };
    // Bit 63 of B is 1 after normalisation, so the row uses the three bits below it.
    const int row = (int)(B >> 60 & 7) << 7;
    u128 S = (u128)(ma << sa) << shift, C = 0;
    uint64_t Q = 0, QM = ~(uint64_t)0;
    for (int j = 1; j <= n; j++) {
        // Dropping the low 61 bits of each word puts the estimate less than two units of 2^61
        // below w. Bits 68 and 69 can go because a w within two thirds of dw fits in 68 signed
        // bits.
        int key = row | ((int)((uint64_t)(S >> 61) + (uint64_t)(C >> 61)) & 0x7f);
        int q = t.digit[key];
        u128 M = multiple[q + 2];
        unsigned cin = q > 0;
        u128 S4 = S << 2 & mask70, C4 = C << 2 & mask70;
        u128 S1 = S4 ^ C4 ^ M;
        // The left shift empties bit 0, which makes room for the carry-in: ~dw + 1 is -dw modulo
        // 2^70.
        u128 C1 = (((S4 & C4) | (S4 & M) | (C4 & M)) << 1 | cin) & mask70;
        // QM stays Q - 1, so a negative digit needs no borrow: from Q = 1 and QM = 0, digit -1
        // gives Q = 3 and QM = 2.
        uint64_t Q1 = q >= 0 ? Q << 2 | (uint64_t)q : QM << 2 | (uint64_t)(4 + q);
        uint64_t QM1 = q > 0 ? Q << 2 | (uint64_t)(q - 1) : QM << 2 | (uint64_t)(3 + q);
        if (on_step)
            on_step({ j, S, C, key, q, Q1, QM1, S1, C1, B }, ctx);
        S = S1;
        C = C1;
        Q = Q1;
        QM = QM1;
    }
    s128 w = residual_value(S, C);
    uint64_t quot = Q;
    // A negative residual means Q is one too large, and QM already holds the corrected value.
    if (w < 0) {
        w += (s128)dw;
        quot = QM;
    }
    // The bits shifted out are zero: for 100 / 7 the start's 57 + 1 and the steps' 6 make 64, the
    // same as 3 + 61.
    uint64_t rem = (uint64_t)((u128)w >> (3 + sb));
    // INT64_MIN / -1 has equal signs, so 2^63 stays and reads back as INT64_MIN.
    if (m.neg_a != m.neg_b)
        quot = -quot;
    if (m.neg_a)
        rem = -rem;
    return { quot, rem };
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Fields start 17 characters apart, so len must exclude the line end. On an error, fields already
// parsed stay written in v.
const char *parse_vector(const char *line, size_t len, div_vector &v)
{
    if (len != 50)
        return "not DIVIDEND_DIVISOR_RESULT, 16 hex digits each";
    uint64_t *fields[3] = { &v.dividend, &v.divisor, &v.result };
    for (int f = 0; f < 3; f++) {
        const char *p = line + 17 * f;
        if (f < 2 && p[16] != '_')
            return "not DIVIDEND_DIVISOR_RESULT, 16 hex digits each";
        uint64_t x = 0;
        for (int i = 0; i < 16; i++) {
            int h = hex_digit(p[i]);
            if (h < 0)
                return "not DIVIDEND_DIVISOR_RESULT, 16 hex digits each";
            x = x << 4 | (uint64_t)h;
        }
        *fields[f] = x;
    }
    return nullptr;
}

std::string key_name(int key)
{
    return key_name(model, key);
}

std::string parse_table(const std::string &text, const std::string &name, div_table &t)
{
    srt_table st;
    read_error e;
    if (!read_table(text, model, &st, &e))
        return name + ":" + (e.line ? std::to_string(e.line) + ":" : "") + " " + e.what;
    for (int k = 0; k < 1024; k++)
        t.digit[k] = (signed char)st.digit[k];
    return "";
}

std::string read_file(const char *path, std::string &text)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return std::string(path) + ": " + strerror(errno);
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    // Saved before fclose, which may change errno.
    int err = ferror(f) ? errno : 0;
    fclose(f);
    return err ? std::string(path) + ": " + strerror(err) : "";
}

std::string load_table(const char *path, div_table &t)
{
    // text must be declared before err, whose initialiser fills it.
    std::string text, err = read_file(path, text);
    return err.empty() ? parse_table(text, path, t) : err;
}

extern const char builtin_table_text[]; // plagen's output, embedded by the build

const div_table &builtin_table()
{
    static const div_table t = [] {
        div_table x;
        std::string err = parse_table(builtin_table_text, "built-in table", x);
        if (!err.empty()) { // only a broken build can get here
            fprintf(stderr, "%s\n", err.c_str());
            abort();
        }
        return x;
    }();
    return t;
}

// Which keys the estimate model can reach, found once.
struct reach {
    bool key[1024];
    int count;
};

static const reach &reachable()
{
    static const reach r = [] {
        reach x{};
        for (int k = 0; k < 1024; k++) {
            x.key[k] = key_reachable(model, k);
            x.count += x.key[k];
        }
        return x;
    }();
    return r;
}

int reachable_keys()
{
    return reachable().count;
}

// Hits at keys the model calls unreachable are left out, so the result cannot exceed
// reachable_keys().
int reachable_keys_hit(const key_hits &c)
{
    const reach &r = reachable();
    int n = 0;
    for (int k = 0; k < 1024; k++)
        n += r.key[k] && c.hit[k];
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
    // n = 0 is split off because a shift by 64 is undefined. Forcing the top bit gives exactly n
    // bits: n = 3 yields 4..7.
    return n ? splitmix(s) >> (64 - n) | (uint64_t)1 << (n - 1) : 0;
}

uint64_t random_operand(uint64_t &state, bool is_signed)
{
    if (!is_signed)
        return log_uniform(state, 64);
    // 63 bits leave room for the sign, so INT64_MIN is never drawn.
    uint64_t x = log_uniform(state, 63);
    return splitmix(state) & 1 ? -x : x;
}

void key_hits_step(const div_step &s, void *ctx)
{
    static_cast<key_hits *>(ctx)->hit[s.key] = true;
}
