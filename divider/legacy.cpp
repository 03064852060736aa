// The transitional radix-4 interface (div_table, div_step) over the model,
// for divvec and the design's simulation until they take the divider type.
#include "builtin.h"
#include "core.h"
#include "divider.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Serves callers that hold a plain array of digits by passing their calls to the functions that
// take a divider, with the built-in divider supplying the widths. A division uses the caller's
// digits, and each step is converted to the older step type on its way to the callback. Table and
// vector parsing, file reading and the reachable-key counts are done here. The built-in table and
// the set of reachable keys are each made on first use and then shared.
static_assert(sizeof(div_table::digit) == BUILTIN_KEYS, "one digit per key of plagen's model");

std::string key_name(int key)
{
    return key_name(srt_model{}, key);
}

const div_table &builtin_table()
{
    static const div_table t = [] {
        div_table x;
        // The sizes match by the assertion above, so the copy fills the whole table.
        memcpy(x.digit, builtin_digits, sizeof x.digit);
        return x;
    }();
    return t;
}

std::string parse_table(const std::string &text, const std::string &name, div_table &t)
{
    srt_table st;
    read_error e;
    // t is written only after the whole text has been accepted, so a failed read leaves the
    // caller's table as it was.
    if (!read_table(text, srt_model{}, &st, &e))
        return name + ":" + (e.line ? std::to_string(e.line) + ":" : "") + " " + e.what;
    for (int k = 0; k < BUILTIN_KEYS; k++)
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
    // ferror tells a read error from the end of the file, since fread returns 0 for both.
    int err = ferror(f) ? errno : 0;
    fclose(f);
    return err ? std::string(path) + ": " + strerror(err) : "";
}

std::string load_table(const char *path, div_table &t)
{
    std::string text, err = read_file(path, text);
    return err.empty() ? parse_table(text, path, t) : err;
}

// Packs the caller's function and its context together, because the newer callback carries a
// single pointer.
struct old_step {
    void (*fn)(const div_step &s, void *ctx);
    void *ctx;
};

static void to_old(const srt_step &s, void *p)
{
    const old_step &o = *static_cast<const old_step *>(p);
    // The fields are matched by position, so this list must follow the member order of div_step.
    o.fn({ s.iter, s.sum, s.carry, s.key, s.digit, s.quot, s.quot_m, s.next_sum, s.next_carry, s.divisor }, o.ctx);
}

div_result srt_divide(uint64_t a, uint64_t b, bool is_signed, const div_table &t,
                      void (*on_step)(const div_step &s, void *ctx), void *ctx)
{
    old_step o{ on_step, ctx };
    // Without a callback nullptr is passed on, since to_old would call a null fn. o lives on this
    // stack frame, so its address is good only during the call.
    return divide_digits(builtin_divider(), t.digit, a, b, is_signed, on_step ? to_old : nullptr, &o);
}

int srt_iterations(uint64_t a, uint64_t b, bool is_signed)
{
    // The count depends on the operands and the divider's widths, not on the digits, so no table
    // is needed.
    return srt_iterations(a, b, is_signed, builtin_divider());
}

s128 residual_value(u128 sum, u128 carry)
{
    return residual_value(builtin_divider(), sum, carry);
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

const char *parse_vector(const char *line, size_t len, div_vector &v)
{
    if (len != 50)
        return "not DIVIDEND_DIVISOR_RESULT, 16 hex digits each";
    uint64_t *fields[3] = { &v.dividend, &v.divisor, &v.result };
    for (int f = 0; f < 3; f++) {
        const char *p = line + 17 * f;
        // The third field has no separator after it, and p[16] there would lie beyond len.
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

void key_hits_step(const div_step &s, void *ctx)
{
    // Flags are set and never cleared here, so one key_hits can gather several divisions.
    static_cast<key_hits *>(ctx)->hit[s.key] = true;
}

// Which keys plagen's model can reach, found once.
struct reach {
    bool key[BUILTIN_KEYS];
    int count;
};

static const reach &reachable()
{
    static const reach r = [] {
        reach x{};
        for (int k = 0; k < BUILTIN_KEYS; k++) {
            // The test runs once for each key, and later calls read the stored answers.
            x.key[k] = key_reachable(srt_model{}, k);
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

int reachable_keys_hit(const key_hits &c)
{
    const reach &r = reachable();
    int n = 0;
    // The && yields 0 or 1, so a key counts once however often it was hit.
    for (int k = 0; k < BUILTIN_KEYS; k++)
        n += r.key[k] && c.hit[k];
    return n;
}
