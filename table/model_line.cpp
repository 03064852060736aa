// The model line of a table file: written by both forms' writers, found before either reader runs.
#include "srt_table.h"

#include "cli.h"
#include "scan.h"
#include "model_fields.h"

#include <cctype>
#include <string>
#include <vector>

// Turns a model into the text of a table file's model line and reads such a line back. Both
// directions walk model_fields, so its row order is the order of the options in the text.
// model_args writes the options, and model_line leaves the text empty for a model that equals the
// default. find_model_line steps a cursor through the whole text, picks out the comments that
// start with "model:", and hands the rest of the line to parse_line, which splits it into words
// and ends with model_error. Its result is the line's number, 0 when there is none, or -1 with the
// read_error filled in.
std::string model_line(const srt_model &m)
{
    // the one-hot code is srt_model{}'s, so signed_code counts here too
    return same_model(m, srt_model{}) ? "" : model_args(m);
}

std::string model_args(const srt_model &m)
{
    std::string s;
    for (const model_field &f : model_fields) {
        // Every number is written, even one at its default, because parse_line requires all five.
        // The numbers come first in the table, so the flag and code branch can put its space in
        // front unconditionally. A radix-4 model without carry-save and with the signed code ends
        // in "-n --code signed".
        if (f.form == field_form::number)
            s += std::string(s.empty() ? "" : " ") + f.flag + " " + std::to_string(m.*f.number);
        else if (f.form == field_form::flag ? !m.carry_save : m.signed_code)
            s += std::string(" ") + f.flag + (f.form == field_form::code ? " signed" : "");
    }
    return s;
}

bool same_model(const srt_model &x, const srt_model &y)
{
    // Compares one_hot rather than signed_code: two radix-8 models that differ just in signed_code
    // count as the same, since neither can use the one-hot code.
    return x.radix == y.radix && x.a == y.a && x.dbits == y.dbits && x.wbits == y.wbits && x.fbits == y.fbits &&
           x.carry_save == y.carry_save && one_hot(x) == one_hot(y);
}

static std::vector<std::string> words_of(const std::string &s)
{
    std::vector<std::string> w;
    for (size_t i = 0; i < s.size();) {
        // The carriage return counts as a blank, so a file with CRLF line ends does not leave one
        // stuck to the last word.
        if (s[i] == ' ' || s[i] == '\t' || s[i] == '\r') {
            i++;
            continue;
        }
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\r')
            j++;
        w.push_back(s.substr(i, j - i));
        i = j;
    }
    return w;
}

// The options after "model:", in the writer's order.
static bool parse_line(const std::string &rest, int line, srt_model *m, read_error *e)
{
    static const char form[] = "a model line names -r R -a A -d D -w W -f F, then -n and --code signed if need be";
    std::vector<std::string> w = words_of(rest);
    *m = srt_model{};
    size_t i = 0;
    // Numbers must appear in table order; -n and --code signed are taken only if they stand at
    // their turn. A word that fits no field stays at i and is caught after the loop: in "...
    // --code signed -n" the -n row is tried first, finds --code and passes on, so the later -n is
    // left over and refused.
    for (const model_field &f : model_fields) {
        if (f.form == field_form::number) {
            if (i + 1 >= w.size() || w[i] != f.flag)
                return read_fail(e, line, std::string(form) + "; expected " + f.flag + ", found " +
                                         (i < w.size() ? shown(w[i]) : "the end of the line"));
            if (!small_int(w[i + 1].c_str(), &(m->*f.number)))
                return read_fail(e, line, std::string(f.flag) + " " + shown(w[i + 1]) +
                                         ": not a whole number of up to six digits");
            i += 2;
        } else if (f.form == field_form::flag && i < w.size() && w[i] == f.flag) {
            m->carry_save = false;
            i++;
        } else if (f.form == field_form::code && i + 1 < w.size() && w[i] == f.flag && w[i + 1] == "signed") {
            m->signed_code = true;
            i += 2;
        }
    }
    if (i < w.size())
        return read_fail(e, line, std::string(form) + "; found " + shown(w[i]));
    // Each number has only been read as an int so far; whether the model is usable is decided
    // here.
    std::string error = model_error(*m);
    if (!error.empty())
        return read_fail(e, line, "the model line's " + error);
    return true;
}

// Whether the comment text at i begins, past blanks, with "model:" in any
// letter case; *exact when in lower case, as the writers write it.
static bool names_model(const std::string &s, size_t i, bool *exact)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        i++;
    static const char word[] = "model:";
    // The length is tested before each character, so a comment cut off by the end of the text is
    // no match. The cast matters because tolower is undefined for a negative char.
    for (size_t k = 0; word[k]; k++)
        if (i + k >= s.size() || tolower((unsigned char)s[i + k]) != word[k])
            return false;
    *exact = s.compare(i, 6, word) == 0;
    return true;
}

int find_model_line(const std::string &text, srt_model *m, read_error *e)
{
    int found = 0;
    bool opening = true; // only blanks and comments so far: where the line is read
    cursor c{ text };
    while (!c.done()) {
        char ch = c.at();
        bool hash = ch == '#', slashes = ch == '/' && c.at(1) == '/', block = ch == '/' && c.at(1) == '*';
        if (!hash && !slashes && !block) {
            if (!isspace((unsigned char)ch))
                opening = false;
            c.step();
            continue;
        }
        // Line and text position are saved now, because the cursor moves past the comment before
        // any of the checks below use them.
        const int line = c.line;
        const size_t from = c.i + (hash ? 1 : 2);
        bool exact = false, named = names_model(text, from, &exact);
        if (block) {
            skip_block(&c); // an open one is the readers' to report
        } else {
            skip_line(&c);
        }
        if (!named)
            continue;
        // The comma operator reports the error through read_fail, then makes -1 the value
        // returned.
        if (block)
            return read_fail(e, line, "a model line in a /* comment: write it \"// model: ...\" on a line of its "
                                      "own before the table"),
                   -1;
        if (!exact)
            return read_fail(e, line, "a model line is written \"model:\" in lower case, not " +
                                          shown(text.substr(text.find_first_not_of(" \t", from), 6))),
                   -1;
        if (!opening)
            return read_fail(e, line, "a model line after the table has begun: it goes before the table, among "
                                      "the comments that open the file"),
                   -1;
        // The scan goes on after a good line so that a second or misplaced one is refused. *m may
        // then already hold the first line's model, so a caller must test for -1 before using it.
        if (found)
            return read_fail(e, line, "a second model line (the first is line " + std::to_string(found) + ")"), -1;
        // Only blanks can stand between from and the word, so the first colon is the one in
        // "model:". A last line without a newline runs to the end of the text.
        size_t at = text.find(':', from) + 1;
        size_t end = text.find('\n', at);
        srt_model here;
        if (!parse_line(text.substr(at, end == std::string::npos ? std::string::npos : end - at), line, &here, e))
            return -1;
        *m = here;
        found = line;
    }
    return found;
}
