// The transitional radix-4 interface (div_table, div_step) over the model,
// for the design's simulation until it takes the divider type.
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

uint64_t random_operand(uint64_t &state, bool is_signed)
{
    return random_operand(state, is_signed, 64);
}
