// The two readers of a selection table: the Verilog case form and the constants form.
#include "srt_table.h"

#include <cctype>
#include <string>
#include <vector>

static bool fail(read_error *e, int line, const std::string &what)
{
    e->line = line;
    e->what = what;
    return false;
}

// A character as a message shows it.
static std::string shown(char c)
{
    unsigned char u = (unsigned char)c;
    if (isgraph(u))
        return std::string("'") + c + "'";
    static const char hex[] = "0123456789abcdef";
    return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

// A position in the text, and its line.
struct cursor {
    const std::string &s;
    size_t i = 0;
    int line = 1;

    char at(size_t k = 0) const { return i + k < s.size() ? s[i + k] : '\0'; }
    bool done() const { return i >= s.size(); }
    void step()
    {
        if (s[i] == '\n')
            line++;
        i++;
    }
};

// ---- the case form

struct token {
    enum kind { word, literal, punct } kind;
    std::string text;
    int line;
};

// Splits Verilog text into words, sized literals (10'b000_0101) and single
// punctuation characters, dropping blanks and // and /* */ comments.
static bool tokens_of(const std::string &text, std::vector<token> *out, read_error *e)
{
    cursor c{ text };
    while (!c.done()) {
        char ch = c.at();
        if (isspace((unsigned char)ch)) {
            c.step();
        } else if (ch == '/' && c.at(1) == '/') {
            while (!c.done() && c.at() != '\n')
                c.step();
        } else if (ch == '/' && c.at(1) == '*') {
            int start = c.line;
            c.step();
            c.step();
            while (!c.done() && !(c.at() == '*' && c.at(1) == '/'))
                c.step();
            if (c.done())
                return fail(e, start, "unterminated /* comment");
            c.step();
            c.step();
        } else if (isalpha((unsigned char)ch) || ch == '_') {
            token t{ token::word, "", c.line };
            while (isalnum((unsigned char)c.at()) || c.at() == '_' || c.at() == '$') {
                t.text += c.at();
                c.step();
            }
            out->push_back(t);
        } else if (isdigit((unsigned char)ch) || ch == '\'') {
            token t{ token::literal, "", c.line };
            while (isalnum((unsigned char)c.at()) || c.at() == '_' || c.at() == '\'' || c.at() == '?') {
                t.text += c.at();
                c.step();
            }
            out->push_back(t);
        } else if (isgraph((unsigned char)ch)) {
            out->push_back({ token::punct, std::string(1, ch), c.line });
            c.step();
        } else {
            return fail(e, c.line, "unexpected " + shown(ch));
        }
    }
    return true;
}

// A sized binary literal: its bits without the underscores.
static bool literal_bits(const token &t, const char *role, std::string *bits, read_error *e)
{
    if (t.kind != token::literal)
        return fail(e, t.line, std::string("expected a ") + role + ", found '" + t.text + "'");
    size_t q = t.text.find('\'');
    if (q == 0 || q == std::string::npos)
        return fail(e, t.line, std::string(role) + " '" + t.text + "' is not a sized literal such as 4'b0100");
    long width = 0;
    for (size_t i = 0; i < q; i++) {
        if (t.text[i] == '_' && i > 0)
            continue;
        if (!isdigit((unsigned char)t.text[i]))
            return fail(e, t.line, std::string(role) + " '" + t.text + "' has no decimal width");
        width = width * 10 + (t.text[i] - '0');
        if (width > 1000)
            return fail(e, t.line, std::string(role) + " '" + t.text + "' is far too wide");
    }
    if (q + 1 >= t.text.size() || (t.text[q + 1] != 'b' && t.text[q + 1] != 'B'))
        return fail(e, t.line, std::string(role) + " '" + t.text + "' is not a binary literal");
    bits->clear();
    for (size_t i = q + 2; i < t.text.size(); i++) {
        char ch = t.text[i];
        if (ch == '_')
            continue;
        if (ch != '0' && ch != '1')
            return fail(e, t.line, std::string(role) + " '" + t.text + "' is not a binary literal: " + shown(ch));
        *bits += ch;
    }
    if (bits->empty())
        return fail(e, t.line, std::string(role) + " '" + t.text + "' has no bits");
    if ((long)bits->size() != width)
        return fail(e, t.line, std::string(role) + " '" + t.text + "' has " + std::to_string(bits->size()) +
                                   " bits but says " + std::to_string(width));
    return true;
}

// The digit of a code: the one-hot code or a two's-complement number.
static bool code_digit(const srt_model &m, const token &t, int *k, read_error *e)
{
    std::string bits;
    if (!literal_bits(t, "code", &bits, e))
        return false;
    int n = code_width(m);
    if ((int)bits.size() != n)
        return fail(e, t.line, "code '" + t.text + "' has " + std::to_string(bits.size()) +
                                   " bits; the digit codes have " + std::to_string(n));
    for (int j = -m.a; j <= m.a; j++) {
        if (digit_code(m, j) == bits) {
            *k = j;
            return true;
        }
    }
    return fail(e, t.line, "code '" + t.text + "' is no digit of -" + std::to_string(m.a) + "..+" +
                               std::to_string(m.a) + (one_hot(m) ? " in the one-hot code" : ""));
}

static std::string signed_digit(int k)
{
    return (k > 0 ? "+" : "") + std::to_string(k);
}

static bool read_case(const std::string &text, const srt_model &m, srt_table *t, read_error *e)
{
    std::vector<token> tok;
    if (!tokens_of(text, &tok, e))
        return false;
    int last_line = 1;
    for (char ch : text)
        last_line += ch == '\n';
    if (!text.empty() && text.back() == '\n')
        last_line--;

    size_t i = 0;
    auto is = [&](const char *s) { return i < tok.size() && tok[i].text == s && tok[i].kind != token::literal; };
    auto line_here = [&]() { return i < tok.size() ? tok[i].line : last_line; };
    auto expect = [&](const char *s) {
        if (is(s)) {
            i++;
            return true;
        }
        // blamed on the line of what it should follow, as a missing ';' is
        return fail(e, i > 0 ? tok[i - 1].line : line_here(), std::string("expected '") + s + "', found " +
                                        (i < tok.size() ? "'" + tok[i].text + "'" : "the end of the input"));
    };

    bool has_case = is("case");
    if (has_case) {
        i++;
        int open_line = line_here();
        if (!expect("("))
            return false;
        for (int depth = 1; depth > 0; i++) {
            if (i == tok.size())
                return fail(e, open_line, "unclosed '(' after case");
            depth += is("(") - is(")");
        }
    }

    int keys = key_count(m), key_bits = m.dbits + m.wbits;
    std::vector<int> line_of(keys, 0);
    t->m = m;
    t->constants = false;
    t->digit.assign(keys, 0);
    int default_digit = 0, default_line = 0;
    std::string target;
    int end_line = last_line;
    while (true) {
        if (i == tok.size()) {
            if (has_case)
                return fail(e, last_line, "no 'endcase' after the arms");
            break;
        }
        if (is("endcase")) {
            if (!has_case)
                return fail(e, tok[i].line, "'endcase' without 'case'");
            end_line = tok[i].line;
            i++;
            if (i < tok.size())
                return fail(e, tok[i].line, "'" + tok[i].text + "' after 'endcase'");
            break;
        }
        const token &label = tok[i];
        bool is_default = is("default");
        int key = -1;
        if (!is_default) {
            std::string bits;
            if (!literal_bits(label, "key", &bits, e))
                return false;
            if ((int)bits.size() != key_bits)
                return fail(e, label.line, "key '" + label.text + "' has " + std::to_string(bits.size()) +
                                               " bits; the table's keys have " + std::to_string(key_bits));
            key = 0;
            for (char b : bits)
                key = key << 1 | (b - '0');
        }
        i++;
        if (!expect(":"))
            return false;
        if (i == tok.size() || tok[i].kind != token::word)
            return fail(e, line_here(), "expected the name that the arm assigns");
        if (target.empty())
            target = tok[i].text;
        else if (tok[i].text != target)
            return fail(e, tok[i].line, "the arm assigns '" + tok[i].text + "', the others '" + target + "'");
        i++;
        if (!expect("="))
            return false;
        if (i == tok.size())
            return fail(e, last_line, "expected a code, found the end of the input");
        int k;
        if (!code_digit(m, tok[i], &k, e))
            return false;
        i++;
        if (!expect(";"))
            return false;
        if (is_default) {
            if (default_line)
                return fail(e, label.line, "a second default (the first is on line " +
                                               std::to_string(default_line) + ")");
            default_line = label.line;
            default_digit = k;
        } else if (line_of[key] && t->digit[key] != k) {
            return fail(e, label.line, "key " + key_name(m, key) + " listed again with digit " + signed_digit(k) +
                                           " (line " + std::to_string(line_of[key]) + " gives " +
                                           signed_digit(t->digit[key]) + ")");
        } else if (!line_of[key]) {
            line_of[key] = label.line;
            t->digit[key] = k;
        }
    }
    for (int key = 0; key < keys; key++) {
        if (line_of[key])
            continue;
        if (!default_line)
            return fail(e, end_line, "key " + key_name(m, key) + " is missing and there is no default");
        t->digit[key] = default_digit;
    }
    return true;
}

// ---- the constants form

// A whole number; magnitudes beyond 2^31 come out as 2^31.
static bool whole(const std::string &w, long *x)
{
    const long limit = 1L << 31;
    size_t i = w[0] == '-' || w[0] == '+' ? 1 : 0;
    if (i == w.size())
        return false;
    long v = 0;
    for (; i < w.size(); i++) {
        if (!isdigit((unsigned char)w[i]))
            return false;
        v = v * 10 + (w[i] - '0');
        if (v > limit)
            v = limit;
    }
    *x = w[0] == '-' ? -v : v;
    return true;
}

static bool read_constants(const std::string &text, const srt_model &m, srt_table *t, read_error *e)
{
    int rows = 1 << m.dbits, per_row = 2 * m.a;
    // A threshold at either end of the estimate's range, or one past it,
    // already selects one digit for every estimate; further out is a typo.
    long limit = 1L << (m.wbits - 1);
    std::vector<int> th;
    int line = 0, last_line = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find('\n', i);
        if (end == std::string::npos)
            end = text.size();
        std::string s = text.substr(i, end - i);
        i = end + 1;
        line++;
        size_t hash = s.find('#');
        if (hash != std::string::npos)
            s.erase(hash);
        std::vector<long> row;
        for (size_t j = 0; j < s.size();) {
            if (isspace((unsigned char)s[j])) {
                j++;
                continue;
            }
            size_t k = j;
            while (k < s.size() && !isspace((unsigned char)s[k]))
                k++;
            std::string w = s.substr(j, k - j);
            j = k;
            long x;
            if (!whole(w, &x))
                return fail(e, line, "'" + w + "' is not a whole number");
            if (x < -limit || x > limit)
                return fail(e, line, "threshold " + w + " lies outside the " + std::to_string(m.wbits) +
                                         "-bit estimate's range -" + std::to_string(limit) + ".." +
                                         std::to_string(limit));
            row.push_back(x);
        }
        if (row.empty())
            continue;
        last_line = line;
        int r = (int)(th.size() / per_row);
        if (r == rows)
            return fail(e, line, "more rows than the " + std::to_string(rows) + " divisor entries");
        if ((int)row.size() != per_row)
            return fail(e, line, std::to_string(row.size()) + " thresholds; a row holds " + std::to_string(per_row) +
                                     ", m_" + std::to_string(m.a) + " down to m_" + std::to_string(1 - m.a));
        for (int j = 1; j < per_row; j++)
            if (row[j] >= row[j - 1])
                return fail(e, line, "the thresholds do not fall: m_" + std::to_string(m.a - j) + " = " +
                                         std::to_string(row[j]) + " is not below m_" + std::to_string(m.a - j + 1) +
                                         " = " + std::to_string(row[j - 1]));
        th.insert(th.end(), row.begin(), row.end());
    }
    if (th.empty())
        return fail(e, 0, "empty input");
    int have = (int)(th.size() / per_row);
    if (have < rows)
        return fail(e, last_line, std::to_string(have) + " rows; the table has " + std::to_string(rows) +
                                      " divisor entries");
    *t = table_from_thresholds(m, th);
    t->constants = true;
    return true;
}

// The constants form starts, past blanks and comments, with a whole number;
// the case form with a word or a sized literal.
static bool looks_like_constants(const std::string &text, bool *empty)
{
    cursor c{ text };
    while (!c.done()) {
        char ch = c.at();
        if (isspace((unsigned char)ch)) {
            c.step();
        } else if (ch == '#' || (ch == '/' && c.at(1) == '/')) {
            while (!c.done() && c.at() != '\n')
                c.step();
        } else if (ch == '/' && c.at(1) == '*') {
            c.step();
            c.step();
            while (!c.done() && !(c.at() == '*' && c.at(1) == '/'))
                c.step();
            if (!c.done()) {
                c.step();
                c.step();
            }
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
    bool empty;
    bool constants = looks_like_constants(text, &empty);
    if (empty)
        return fail(e, 0, "empty input");
    return constants ? read_constants(text, m, t, e) : read_case(text, m, t, e);
}
