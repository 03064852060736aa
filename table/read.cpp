// read_table: tells the two forms apart and checks the model line before the form's reader runs.
#include "srt_table.h"

#include "case_form.h"
#include "constants_form.h"
#include "scan.h"

#include <cctype>
#include <string>

// The constants form starts, past blanks and comments, with a whole number;
// the case form with a word or a sized literal. *open is the line of a /*
// comment that never ends before the first token, else 0.
static bool looks_like_constants(const std::string &text, bool *empty, int *open)
{
    cursor c{ text };
    *open = 0;
    while (!c.done()) {
        char ch = c.at();
        if (isspace((unsigned char)ch)) {
            c.step();
        } else if (ch == '#' || (ch == '/' && c.at(1) == '/')) {
            skip_line(&c);
        } else if (ch == '/' && c.at(1) == '*') {
            int start = c.line;
            if (!skip_block(&c))
                *open = start;
        } else {
            *empty = false;
            if (!isdigit((unsigned char)ch) && ch != '-' && ch != '+')
                return false;
            while (!c.done() && !isspace((unsigned char)c.at())) {
                if (c.at() == '\'')
                    return false;
                c.step();
            }
            return true;
        }
    }
    *empty = true;
    return false;
}

bool read_table(const std::string &text, const srt_model &m, srt_table *t, read_error *e)
{
    srt_model named;
    int at = find_model_line(text, &named, e);
    if (at < 0)
        return false;
    if (at > 0 && !same_model(named, m))
        return read_fail(e, at, "the model line names " + model_args(named) + ", not the model being read, " +
                                    model_args(m));
    bool empty;
    int open;
    bool constants = looks_like_constants(text, &empty, &open);
    if (open)
        return read_fail(e, open, "unterminated /* comment");
    if (empty)
        return read_fail(e, 0, "empty input");
    return constants ? read_constants_form(text, m, t, e) : read_case_form(text, m, t, e);
}
