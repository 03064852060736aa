// The model options and output checks that srtcheck and srtgen share.
#include "options.h"

#include "cli.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Collects the model options, settles them against a table's model line, and writes text with
// every step checked. model_option stores each value and notes its letter in given, which is how
// later code tells a value that was asked for from a default. model_for looks for a model line
// first: with one, disagreement compares the given options with it and the line's model is used;
// without one, model_defaults and model_error work on the options. code_error comes last on both
// paths, because it needs a usable model.
const char model_usage[] =
    "  -r RADIX      2, 4 or 8 (default 4)\n"
    "  -a A          digits -A..+A, A/(RADIX-1) in (1/2, 1] (default RADIX/2)\n"
    "  -d BITS       divisor bits after the leading one (default 3)\n"
    "  -w BITS       width of the residual estimate (default 7)\n"
    "  -f BITS       fraction bits of the estimate (default 4)\n"
    "  -n            the estimate is truncated from a non-redundant residual\n"
    "                (default: from a carry-save one)\n"
    "  --code CODE   the case form's digit codes: onehot (radix 4, A 2 only, and\n"
    "                the default there) or signed (two's complement)\n";

// At most six digits: no model needs more, and atoi cannot overflow.
bool small_int(const char *s, int *x)
{
    // The minus does not count toward the six digits: "-123456" passes, while "-" alone leaves an
    // empty string and is refused, as is a leading plus.
    const char *p = s + (*s == '-');
    if (*p == '\0' || strlen(p) > 6)
        return false;
    for (const char *q = p; *q; q++)
        if (*q < '0' || *q > '9')
            return false;
    *x = atoi(p) * (*s == '-' ? -1 : 1);
    return true;
}

int model_option(int c, const char *arg, model_options *o, std::string *why)
{
    srt_model &m = o->m;
    int *field = c == 'r' ? &m.radix : c == 'a' ? &m.a : c == 'd' ? &m.dbits : c == 'w' ? &m.wbits
               : c == 'f' ? &m.fbits : nullptr;
    if (field) {
        if (!small_int(arg, field)) {
            *why = std::string("-") + (char)c + " " + shown(arg) + ": not a whole number of up to six digits";
            return -1;
        }
        // Noted only after the value has parsed. A repeated option adds its letter again, which
        // does no harm because given is only searched, and the later value stands.
        o->given += (char)c;
        return 1;
    }
    // --code has no letter in given; a non-null code marks it as present. Only the pointer is
    // kept, so the argument must outlive *o, and its text is not checked here.
    if (c == 'n')
        m.carry_save = false;
    else if (c == OPT_CODE)
        o->code = arg;
    else
        return 0;
    if (c == 'n')
        o->given += 'n';
    return 1;
}

void model_defaults(model_options *o)
{
    // Runs after all options are in, so that their order does not matter: "-r 8" alone gives
    // digits up to 4, "-r 2" alone up to 1.
    if (o->given.find('a') == std::string::npos)
        o->m.a = o->m.radix / 2;
}

std::string code_error(model_options *o)
{
    srt_model &m = o->m;
    if (!o->code)
        return "";
    if (strcmp(o->code, "signed") == 0)
        m.signed_code = true;
    else if (strcmp(o->code, "onehot") != 0)
        return "--code " + shown(o->code) + ": onehot or signed";
    else if (!one_hot(m))
        return "--code onehot: the one-hot code is radix 4's, with digits -2..+2";
    return "";
}

bool write_checked(const char *prog, const char *path, const std::string &text)
{
    // Cleared so that a failure which sets no errno is reported as a short write and not with a
    // stale reason.
    errno = 0;
    FILE *out = path ? fopen(path, "w") : stdout;
    bool ok = out != nullptr;
    if (ok) {
        ok = fwrite(text.data(), 1, text.size(), out) == text.size();
        // The flush stands first in the condition so that it runs even after a failed fwrite;
        // fclose below does the same, so a file that was opened gets closed either way.
        ok = fflush(out) == 0 && ok && !ferror(out);
        if (path)
            ok = fclose(out) == 0 && ok;
    }
    if (!ok)
        fprintf(stderr, "%s: write error: %s%s%s\n", prog, path ? path : "", path ? ": " : "",
                errno ? strerror(errno) : "short write");
    return ok;
}

// Where an option given disagrees with the model line at FILE:LINE: "" when none does.
static std::string disagreement(const model_options &o, const srt_model &l, const std::string &at)
{
    static const struct { char letter; int srt_model::*field; } fields[] = {
        { 'r', &srt_model::radix },
        { 'a', &srt_model::a },
        { 'd', &srt_model::dbits },
        { 'w', &srt_model::wbits },
        { 'f', &srt_model::fbits },
    };
    // Only options that were given can disagree: with "-r 8" alone, a line naming -r 8 -a 7 is
    // accepted, though o still holds the default a.
    for (const auto &f : fields) {
        if (o.given.find(f.letter) != std::string::npos && o.m.*f.field != l.*f.field)
            return std::string("-") + f.letter + " " + std::to_string(o.m.*f.field) + " given, but " + at +
                   " names -" + f.letter + " " + std::to_string(l.*f.field);
    }
    // One direction is enough, since no option asks for a carry-save residual.
    if (o.given.find('n') != std::string::npos && l.carry_save)
        return "-n given, but " + at + " names a carry-save residual (no -n)";
    if (!o.code)
        return "";
    // Only where the one-hot code applies can --code disagree.
    srt_model plain = l;
    // With the flag cleared, one_hot tells whether the one-hot code could apply to the line's
    // radix and digits at all.
    plain.signed_code = false;
    bool hot = strcmp(o.code, "onehot") == 0;
    if (one_hot(plain) && hot && l.signed_code)
        return "--code onehot given, but " + at + " names --code signed";
    if (one_hot(plain) && !hot && !l.signed_code && strcmp(o.code, "signed") == 0)
        return "--code signed given, but " + at + " names the one-hot code (no --code signed)";
    return "";
}

std::string model_for(const model_options &o, const std::string &text, const std::string &name, srt_model *m,
                      int *line)
{
    read_error e{};
    srt_model named;
    int at = find_model_line(text, &named, &e);
    *line = 0;
    if (at < 0) {
        *line = e.line;
        return e.what;
    }
    model_options c = o;
    if (at > 0) {
        std::string why = disagreement(o, named, name + ":" + std::to_string(at));
        if (!why.empty())
            return why;
        // model_error is not called on this path, because find_model_line has already run it on
        // the line's model.
        c.m = named;
        // the line's own code stands unless --code names the same one
        if (named.signed_code)
            c.code = nullptr;
    } else {
        model_defaults(&c);
        std::string why = model_error(c.m);
        if (!why.empty())
            return why;
    }
    std::string why = code_error(&c);
    if (!why.empty())
        return why;
    *m = c.m;
    return "";
}
