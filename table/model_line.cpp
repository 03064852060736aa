// The model line of a table file: written by both forms' writers, found before either reader runs.
#include "srt_table.h"

#include "cli.h"
#include "scan.h"
#include "options.h"

#include <cstring>
#include <string>
#include <vector>

// Turns a model into option text and gets it back from the comments that open a table file.
// model_line leaves the default model unwritten and otherwise uses model_args, whose option order
// is the one parse_line insists on. find_model_line walks the opening comment lines, gives
// parse_line what follows "model:", and returns the line number, 0 or -1. same_model is looser
// than is_default: it compares the digit code in effect, not the raw signed_code flag.
static bool is_default(const srt_model &m)
{
    srt_model d;
    return m.radix == d.radix && m.a == d.a && m.dbits == d.dbits && m.wbits == d.wbits && m.fbits == d.fbits &&
           m.carry_save == d.carry_save && m.signed_code == d.signed_code;
}

std::string model_line(const srt_model &m)
{
    return is_default(m) ? "" : model_args(m);
}

std::string model_args(const srt_model &m)
{
    return "-r " + std::to_string(m.radix) + " -a " + std::to_string(m.a) + " -d " + std::to_string(m.dbits) +
           " -w " + std::to_string(m.wbits) + " -f " + std::to_string(m.fbits) + (m.carry_save ? "" : " -n") +
           (m.signed_code ? " --code signed" : "");
}

bool same_model(const srt_model &x, const srt_model &y)
{
    return x.radix == y.radix && x.a == y.a && x.dbits == y.dbits && x.wbits == y.wbits && x.fbits == y.fbits &&
           x.carry_save == y.carry_save && one_hot(x) == one_hot(y);
}

static std::vector<std::string> words_of(const std::string &s)
{
    std::vector<std::string> w;
    for (size_t i = 0; i < s.size();) {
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
    // The order of these entries is the order the line must follow, so it has to stay in step with
    // model_args.
    static const struct { const char *name; int srt_model::*field; } fields[] = {
        { "-r", &srt_model::radix },
        { "-a", &srt_model::a },
        { "-d", &srt_model::dbits },
        { "-w", &srt_model::wbits },
        { "-f", &srt_model::fbits },
    };
    static const char form[] = "a model line names -r R -a A -d D -w W -f F, then -n and --code signed if need be";
    std::vector<std::string> w = words_of(rest);
    *m = srt_model{};
    size_t i = 0;
    for (const auto &f : fields) {
        if (i + 1 >= w.size() || w[i] != f.name)
            return read_fail(e, line, std::string(form) + "; expected " + f.name + ", found " +
                                     (i < w.size() ? shown(w[i]) : "the end of the line"));
        if (!small_int(w[i + 1].c_str(), &(m->*f.field)))
            return read_fail(e, line, std::string(f.name) + " " + shown(w[i + 1]) + ": not a whole number of up to six digits");
        i += 2;
    }
    if (i < w.size() && w[i] == "-n") {
        m->carry_save = false;
        i++;
    }
    // Both words are taken together or not at all; "--code onehot" is left over and refused by the
    // check below.
    if (i + 1 < w.size() && w[i] == "--code" && w[i + 1] == "signed") {
        m->signed_code = true;
        i += 2;
    }
    if (i < w.size())
        return read_fail(e, line, std::string(form) + "; found " + shown(w[i]));
    // Checked only once every field is set, since the limits tie fields together, such as dbits +
    // wbits.
    std::string error = model_error(*m);
    if (!error.empty())
        return read_fail(e, line, "the model line's " + error);
    return true;
}

int find_model_line(const std::string &text, srt_model *m, read_error *e)
{
    int found = 0;
    size_t at = 0;
    for (int line = 1; at < text.size(); line++) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string s = text.substr(at, end - at);
        at = end + 1;
        size_t i = s.find_first_not_of(" \t\r");
        if (i == std::string::npos)
            continue;
        size_t mark = s.compare(i, 2, "//") == 0 ? 2 : s[i] == '#' ? 1 : 0;
        if (!mark)
            break; // the table itself starts
        i = s.find_first_not_of(" \t", i + mark);
        if (i == std::string::npos || s.compare(i, 6, "model:") != 0)
            continue;
        // read_fail returns false, so this returns -1.
        if (found)
            return read_fail(e, line, "a second model line (the first is line " + std::to_string(found) + ")") ? 0 : -1;
        // Parsed into a local first, so that a bad line leaves *m as it was.
        srt_model here;
        if (!parse_line(s.substr(i + 6), line, &here, e))
            return -1;
        *m = here;
        found = line;
    }
    return found;
}
