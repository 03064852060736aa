// The model options that srtcheck, srtgen, srtdiv, srtprove and divvec share.
#include "options.h"

#include "cli.h"

#include <cstring>

// The help lines, from the field table: "  -r RADIX      2, 4 or 8 (default 4)".
static std::string usage_text()
{
    std::string s;
    for (const model_field &f : model_fields) {
        std::string name = std::string(f.flag) + (f.value ? std::string(" ") + f.value : "");
        std::string help = f.help;
        if (f.form == field_form::number)
            help += " (default " + (f.default_text ? f.default_text : std::to_string(srt_model{}.*f.number)) + ")";
        // Continuation lines get 16 blanks, the column where help begins: two for the indent and
        // 14 for the name. The step of 17 passes the newline and the blanks just inserted.
        for (size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += 17)
            help.insert(at + 1, 16, ' ');
        // "-r RADIX" has 8 characters and gets 6 blanks; a name of 14 or more still gets one.
        s += "  " + name + std::string(name.size() < 14 ? 14 - name.size() : 1, ' ') + help + "\n";
    }
    return s;
}

// Must stay above model_usage, which points into this string: objects in one file are initialised
// in the order they are defined.
static const std::string usage_lines = usage_text();
const char *const model_usage = usage_lines.c_str();

int model_option(int c, const char *arg, model_options *o, std::string *why)
{
    const model_field *f = field_of_option(c);
    if (!f)
        return 0;
    switch (f->form) {
    case field_form::number:
        if (!small_int(arg, &(o->m.*f->number))) {
            *why = std::string(f->flag) + " " + shown(arg) + ": not a whole number of up to six digits";
            return -1;
        }
        // The letter is recorded so that model_defaults and disagreement can tell a value that was
        // given from one that merely equals the default.
        o->given += (char)c;
        break;
    case field_form::flag:
        o->m.carry_save = false;
        o->given += (char)c;
        break;
    case field_form::code:
        // Only the pointer is kept, so arg must outlive *o. The word is checked later by
        // code_error, as onehot depends on a radix and digits that may still change. OPT_CODE has
        // no letter for given; a non-null code plays that part.
        o->code = arg;
        break;
    }
    return 1;
}

std::string model_shortopts()
{
    std::string s;
    for (const model_field &f : model_fields)
        if (f.option < OPT_CODE)
            s += std::string(1, (char)f.option) + (f.form == field_form::number ? ":" : "");
    return s;
}

std::vector<option> model_longopts(std::initializer_list<option> own)
{
    std::vector<option> v(own);
    // The table's flag includes its dashes, while getopt_long wants the bare name, hence the + 2.
    for (const model_field &f : model_fields)
        if (f.option >= OPT_CODE)
            v.push_back({ f.flag + 2, f.form == field_form::flag ? no_argument : required_argument, nullptr, f.option });
    // getopt_long finds the end of the list by this all-zero entry.
    v.push_back({ nullptr, 0, nullptr, 0 });
    return v;
}

int take_model_option(int c, const char *arg, model_options *o)
{
    std::string why;
    int taken = model_option(c, arg, o, &why);
    return taken < 0 ? usage_error(why) : taken;
}

void model_defaults(model_options *o)
{
    // Run this after all options are taken, since -r may follow -a. Radix 8 gives digits up to 4,
    // radix 2 up to 1.
    if (o->given.find('a') == std::string::npos)
        o->m.a = o->m.radix / 2;
}

std::string code_error(model_options *o)
{
    srt_model &m = o->m;
    if (!o->code)
        return "";
    // signed changes the model, while onehot merely checks that the model already has that code.
    if (strcmp(o->code, "signed") == 0)
        m.signed_code = true;
    else if (strcmp(o->code, "onehot") != 0)
        return "--code " + shown(o->code) + ": onehot or signed";
    else if (!one_hot(m))
        return "--code onehot: the one-hot code is radix 4's, with digits -2..+2";
    return "";
}

// Where an option given disagrees with the model line at FILE:LINE: "" when none does.
static std::string disagreement(const model_options &o, const srt_model &l, const std::string &at)
{
    for (const model_field &f : model_fields) {
        // A number that was not given is skipped, as o.m then holds just a default that the line
        // may override.
        if (f.form != field_form::number || o.given.find((char)f.option) == std::string::npos ||
            o.m.*f.number == l.*f.number)
            continue;
        return std::string(f.flag) + " " + std::to_string(o.m.*f.number) + " given, but " + at + " names " + f.flag +
               " " + std::to_string(l.*f.number);
    }
    // This is one-way: leaving out -n does not contradict a line that has it.
    if (o.given.find('n') != std::string::npos && l.carry_save)
        return "-n given, but " + at + " names a carry-save residual (no -n)";
    if (!o.code)
        return "";
    // Only where the one-hot code applies can --code disagree.
    srt_model plain = l;
    // With the signed choice taken out, one_hot tells whether the line's radix and digits allow
    // the one-hot code at all. If not, or if the word is unknown, nothing is reported here.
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
    // The one failure that sets *line; the later ones leave it 0 and so count as usage errors.
    if (at < 0) {
        *line = e.line;
        return e.what;
    }
    model_options c = o;
    if (at > 0) {
        // Compares the options as given, before any default is filled in, so a default for -a
        // cannot clash with the line.
        std::string why = disagreement(o, named, name + ":" + std::to_string(at));
        if (!why.empty())
            return why;
        c.m = named;
        // the line's own code stands unless --code names the same one
        if (named.signed_code)
            c.code = nullptr;
    } else {
        // The default for -a must be in place before model_error judges the model, and code_error
        // below expects a model that passed. A model from a line was already checked by
        // parse_line.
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
