// A table file as a divider: see load.h.
#include "load.h"

#include "cli.h"

// The line of the first threshold, where a constants-form file begins.
static long first_line(const std::string &text)
{
    long line = 1;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\n')
            line++;
        else if (c == '#')
            i = text.find('\n', i) - 1; // npos - 1 ends the loop
        else if (c != ' ' && c != '\t' && c != '\r')
            return line;
    }
    return line;
}

// "PATH:LINE: what", or "PATH: what" for line 0: input_error's form.
static std::string at(const char *path, long line, const std::string &what)
{
    return std::string(path) + (line ? ":" + std::to_string(line) : "") + ": " + what;
}

// What a refusal is: the options asked for what cannot be, or the file is bad.
enum class refusal { usage_error, bad_input };

// false with the message and its kind, for the one return below each check.
static bool refuse(std::string *why, bool *usage, refusal kind, const std::string &what)
{
    *why = what;
    *usage = kind == refusal::usage_error;
    return false;
}

bool load_divider(const char *path, const model_options &o, int xlen, const table_needs &n, divider *d,
                  std::string *why, bool *usage)
{
    std::string what;
    if (!path) {
        if (!o.given.empty() || o.code)
            return refuse(why, usage, refusal::usage_error, "give -t FILE: srtgen prints a table for this model");
        if (xlen == 64) {
            *d = builtin_divider();
            return true;
        }
        what = make_divider(builtin_divider().t, xlen, d);
        return what.empty() || refuse(why, usage, refusal::usage_error, what);
    }
    std::string text;
    if (!read_file(path, MAX_TABLE_BYTES, &text, &what))
        return refuse(why, usage, refusal::bad_input, what);
    srt_model m;
    int line;
    what = model_for(o, text, path, &m, &line);
    if (!what.empty())
        return line ? refuse(why, usage, refusal::bad_input, at(path, line, what))
                    : refuse(why, usage, refusal::usage_error, what);
    srt_table t;
    read_error e{};
    if (!read_table(text, m, &t, &e))
        return refuse(why, usage, refusal::bad_input, at(path, e.line, e.what));
    if (n.case_form && t.constants)
        return refuse(why, usage, refusal::bad_input,
                      at(path, first_line(text), std::string(cli_name()) + " needs the case form: srtgen prints it"));
    what = make_divider(t, xlen, d);
    return what.empty() || refuse(why, usage, refusal::usage_error, what);
}
