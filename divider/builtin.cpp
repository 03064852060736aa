// The built-in divider: plagen's table at 64 bits.
#include "builtin.h"
#include "divider.h"

static_assert(BUILTIN_KEYS == 1 << (srt_model{}.dbits + srt_model{}.wbits), "one digit per key of plagen's model");

const divider &builtin_divider()
{
    static const divider d = [] {
        srt_table t;
        t.digit.assign(builtin_digits, builtin_digits + BUILTIN_KEYS);
        divider x;
        make_divider(t, 64, &x); // cannot fail: embed_table proved this table for this model
        return x;
    }();
    return d;
}
