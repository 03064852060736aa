// The transitional radix-4 interface (div_table, div_step) over the model,
// for the design's simulation and divider_test until they take the divider
// type and the vectors module.
#include "builtin.h"
#include "core.h"
#include "divider.h"

#include <cstring>

static_assert(sizeof(div_table::digit) == BUILTIN_KEYS, "one digit per key of plagen's model");

const div_table &builtin_table()
{
    static const div_table t = [] {
        div_table x;
        memcpy(x.digit, builtin_digits, sizeof x.digit);
        return x;
    }();
    return t;
}

struct old_step {
    void (*fn)(const div_step &s, void *ctx);
    void *ctx;
};

static void to_old(const srt_step &s, void *p)
{
    const old_step &o = *static_cast<const old_step *>(p);
    o.fn({ s.iter, s.sum, s.carry, s.key, s.digit, s.quot, s.quot_m, s.next_sum, s.next_carry, s.divisor }, o.ctx);
}

div_result srt_divide(uint64_t a, uint64_t b, bool is_signed, const div_table &t,
                      void (*on_step)(const div_step &s, void *ctx), void *ctx)
{
    old_step o{ on_step, ctx };
    return divide_digits(builtin_divider(), t.digit, a, b, is_signed, on_step ? to_old : nullptr, &o);
}

static int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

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

uint64_t random_operand(uint64_t &state, bool is_signed)
{
    return random_operand(state, is_signed, 64);
}
