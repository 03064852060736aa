// The estimate model's fields: see model_fields.h.
#include "model_fields.h"

#include "cli.h"

// clang-format off
const model_field model_fields[] = {
    // option flag      form                 value    number              lo hi          noun              param         default    help
    { 'r',      "-r",     field_form::number,  "RADIX", &srt_model::radix,  2, 8,          "radix",          "RADIX",      nullptr,   "2, 4 or 8" },
    { 'a',      "-a",     field_form::number,  "A",     &srt_model::a,      1, 7,          "largest digit",  "A",          "RADIX/2", "digits -A..+A, A/(RADIX-1) in (1/2, 1]" },
    { 'd',      "-d",     field_form::number,  "BITS",  &srt_model::dbits,  0, MAX_DBITS,  "divisor bits",   "DBITS",      nullptr,   "divisor bits after the leading one" },
    { 'w',      "-w",     field_form::number,  "BITS",  &srt_model::wbits,  1, MAX_WBITS,  "estimate width", "WBITS",      nullptr,   "width of the residual estimate" },
    { 'f',      "-f",     field_form::number,  "BITS",  &srt_model::fbits,  0, MAX_FBITS,  "fraction bits",  "FBITS",      nullptr,   "fraction bits of the estimate" },
    { 'n',      "-n",     field_form::flag,    nullptr, nullptr,            0, 1,          "residual form",  "CARRY_SAVE", nullptr,   "the estimate is truncated from a non-redundant residual\n(default: from a carry-save one)" },
    { OPT_CODE, "--code", field_form::code,    "CODE",  nullptr,            0, 1,          "digit code",     "ONE_HOT",    nullptr,   "the case form's digit codes: onehot (radix 4, A 2 only, and\nthe default there) or signed (two's complement)" },
};
// clang-format on
static_assert(sizeof model_fields / sizeof model_fields[0] == MODEL_FIELDS, "a row for every field");

// A plain scan of the table. Since OPT_FIRST_OWN lies above OPT_CODE, a program's own long options
// match no row and come back as nullptr, which model_option reads as "not a model option".
const model_field *field_of_option(int c)
{
    for (const model_field &f : model_fields)
        if (f.option == c)
            return &f;
    return nullptr;
}

// The parameter takes the model's state, not whether the flag was given: -n clears carry_save, so
// giving -n makes CARRY_SAVE 0 and leaving it out makes it 1.
int field_param(const model_field &f, const srt_model &m)
{
    switch (f.form) {
    case field_form::number:
        return m.*f.number;
    case field_form::flag:
        return m.carry_save;
    case field_form::code:
        break;
    }
    // Just the code field gets here. It asks one_hot(m) rather than signed_code, because the
    // one-hot code also depends on the radix and the digits: a radix-8 model gives 0 even with
    // signed_code clear.
    return one_hot(m);
}

// At most six digits: no model needs more.
bool small_int(const char *s, int *x)
{
    long long v;
    // The limit of 999999 is what makes the cast to int lossless. On failure *x keeps its old
    // value.
    if (!parse_int(s, 999999, &v))
        return false;
    *x = (int)v;
    return true;
}

int log_radix(const srt_model &m)
{
    // Any radix other than 2 and 4 falls through to 3, so the model must have passed model_error
    // first.
    return m.radix == 2 ? 1 : m.radix == 4 ? 2 : 3;
}

std::vector<std::pair<std::string, int>> design_params(const srt_model &m, int xlen, int k, bool const_time)
{
    std::vector<std::pair<std::string, int>> p;
    // The order comes from the rows of model_fields, so moving a row there reorders this list too.
    for (const model_field &f : model_fields)
        p.emplace_back(f.param, field_param(f, m));
    p.emplace_back("XLEN", xlen);
    p.emplace_back("K", k);
    // With const_time false the list ends at K.
    if (const_time)
        p.emplace_back("CONST_TIME", 1);
    return p;
}
