// The Verilog case form of a selection table: its digit codes, its writer and its reader.
#include "case_form.h"

#include "cli.h"
#include "scan.h"

#include <cctype>
#include <string>
#include <vector>

bool one_hot(const srt_model &m)
{
    return m.radix == 4 && m.a == 2 && !m.signed_code;
}

int code_width(const srt_model &m)
{
    if (one_hot(m))
        return 4;
    int n = 2;
    while ((1 << (n - 1)) - 1 < m.a)
        n++;
    return n;
}

std::string digit_code(const srt_model &m, int k)
{
    // One bit per nonzero digit, for +2, +1, 0, -1, -2, as plagen writes them.
    static const char *const hot[5] = { "1000", "0100", "0000", "0010", "0001" };
    if (one_hot(m))
        return hot[2 - k];
    int n = code_width(m);
    std::string s;
    for (int i = n - 1; i >= 0; i--)
        s += ((unsigned)k >> i & 1) ? '1' : '0';
    return s;
}

std::string divisor_field(const srt_model &m)
{
    return "D[5:" + std::to_string(6 - m.dbits) + "]";
}

std::string case_header(const srt_model &m)
{
    return m.dbits ? "{" + divisor_field(m) + ",Wmsbs}" : "Wmsbs";
}

// ---- the writer

std::string case_form(const srt_table &t)
{
    const srt_model &m = t.m;
    std::string width = std::to_string(m.dbits + m.wbits) + "'b";
    std::string code_lead = " q = " + std::to_string(code_width(m)) + "'b";
    std::vector<std::string> codes;
    for (int k = -m.a; k <= m.a; k++)
        codes.push_back(digit_code(m, k));

    std::string line = model_line(m);
    std::string s = line.empty() ? "" : "// model: " + line + "\n";
    s += "\tcase(" + case_header(m) + ")\n";
    int keys = key_count(m);
    for (int key = 0; key < keys; key++) {
        s += "\t\t";
        s += width;
        s += key_name(m, key);
        s += ':';
        s += code_lead;
        s += codes[t.digit[key] + m.a];
        s += ";\n";
    }
    s += "\tendcase\n";
    return s;
}

// ---- the reader

static bool fail(read_error *e, int line, const std::string &what)
{
    e->line = line;
    e->what = what;
    return false;
}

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
            skip_line(&c);
        } else if (ch == '/' && c.at(1) == '*') {
            int start = c.line;
            if (!skip_block(&c))
                return fail(e, start, "unterminated /* comment");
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
            return fail(e, c.line, "unexpected " + shown(std::string(1, ch)));
        }
    }
    return true;
}

// A sized binary literal: its bits without the underscores.
static bool literal_bits(const token &t, const char *role, std::string *bits, read_error *e)
{
    std::string r = std::string(role) + " " + shown(t.text);
    if (t.kind != token::literal)
        return fail(e, t.line, std::string("expected a ") + role + ", found " + shown(t.text));
    size_t q = t.text.find('\'');
    if (q == 0 || q == std::string::npos)
        return fail(e, t.line, r + " is not a sized literal such as 4'b0100");
    long width = 0;
    for (size_t i = 0; i < q; i++) {
        if (t.text[i] == '_' && i > 0)
            continue;
        if (!isdigit((unsigned char)t.text[i]))
            return fail(e, t.line, r + " has no decimal width");
        width = width * 10 + (t.text[i] - '0');
        if (width > 1000)
            return fail(e, t.line, r + " is far too wide");
    }
    if (q + 1 >= t.text.size() || (t.text[q + 1] != 'b' && t.text[q + 1] != 'B'))
        return fail(e, t.line, r + " is not a binary literal");
    bits->clear();
    for (size_t i = q + 2; i < t.text.size(); i++) {
        char ch = t.text[i];
        if (ch == '_')
            continue;
        if (ch != '0' && ch != '1')
            return fail(e, t.line, r + " is not a binary literal: " + shown(std::string(1, ch)));
        *bits += ch;
    }
    if (bits->empty())
        return fail(e, t.line, r + " has no bits");
    if ((long)bits->size() != width)
        return fail(e, t.line, r + " has " + std::to_string(bits->size()) + " bits but says " + std::to_string(width));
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
        return fail(e, t.line, "code " + shown(t.text) + " has " + std::to_string(bits.size()) +
                                   " bits; the digit codes have " + std::to_string(n));
    for (int j = -m.a; j <= m.a; j++) {
        if (digit_code(m, j) == bits) {
            *k = j;
            return true;
        }
    }
    return fail(e, t.line, "code " + shown(t.text) + " is no digit of -" + std::to_string(m.a) + "..+" +
                               std::to_string(m.a) + (one_hot(m) ? " in the one-hot code" : ""));
}

// The tokens of a case statement and a position in them.
struct arms {
    const std::vector<token> &tok;
    int last_line;
    size_t i = 0;

    bool is(const char *s) const { return i < tok.size() && tok[i].text == s && tok[i].kind != token::literal; }
    int line_here() const { return i < tok.size() ? tok[i].line : last_line; }
    std::string found() const { return i < tok.size() ? shown(tok[i].text) : "the end of the input"; }
    bool expect(const char *s, read_error *e)
    {
        if (is(s)) {
            i++;
            return true;
        }
        // blamed on the line of what it should follow, as a missing ';' is
        return fail(e, i > 0 ? tok[i - 1].line : line_here(), std::string("expected '") + s + "', found " + found());
    }
};

// The header case(...): its expression, when it names the model's inputs
// D and Wmsbs, must be the model's own.
static bool read_header(arms *a, const srt_model &m, read_error *e)
{
    int open_line = a->line_here();
    if (!a->expect("(", e))
        return false;
    std::string expr;
    bool names_inputs = false;
    for (int depth = 1;; a->i++) {
        if (a->i == a->tok.size())
            return fail(e, open_line, "unclosed '(' after case");
        depth += a->is("(") - a->is(")");
        if (depth == 0)
            break;
        names_inputs |= a->is("D") || a->is("Wmsbs");
        expr += a->tok[a->i].text.substr(0, 41);
        // tokens are printable: only a long expression needs cutting
        if (expr.size() > 40)
            expr.replace(40, std::string::npos, "...");
    }
    a->i++;
    std::string want = case_header(m);
    if (names_inputs && expr != want)
        return fail(e, open_line, "the header is case(" + expr + "), but the model's is case(" + want + ")");
    return true;
}

bool read_case_form(const std::string &text, const srt_model &m, srt_table *t, read_error *e)
{
    std::vector<token> tok;
    if (!tokens_of(text, &tok, e))
        return false;
    int last_line = 1;
    for (char ch : text)
        last_line += ch == '\n';
    if (!text.empty() && text.back() == '\n')
        last_line--;

    arms a{ tok, last_line };
    bool has_case = a.is("case");
    if (has_case) {
        a.i++;
        if (!read_header(&a, m, e))
            return false;
    }

    int keys = key_count(m), key_bits = m.dbits + m.wbits;
    std::vector<int> line_of(keys, 0);
    t->m = m;
    t->constants = false;
    t->digit.assign(keys, 0);
    int default_digit = 0, default_line = 0;
    std::string target;
    int end_line = last_line;
    size_t &i = a.i;
    while (true) {
        if (i == tok.size()) {
            if (has_case)
                return fail(e, last_line, "no 'endcase' after the arms");
            break;
        }
        if (a.is("endcase")) {
            if (!has_case)
                return fail(e, tok[i].line, "'endcase' without 'case'");
            end_line = tok[i].line;
            i++;
            if (i < tok.size())
                return fail(e, tok[i].line, a.found() + " after 'endcase'");
            break;
        }
        const token &label = tok[i];
        bool is_default = a.is("default");
        int key = -1;
        if (!is_default) {
            std::string bits;
            if (!literal_bits(label, "key", &bits, e))
                return false;
            if ((int)bits.size() != key_bits)
                return fail(e, label.line, "key " + shown(label.text) + " has " + std::to_string(bits.size()) +
                                               " bits; the table's keys have " + std::to_string(key_bits));
            key = 0;
            for (char b : bits)
                key = key << 1 | (b - '0');
        }
        i++;
        if (!a.expect(":", e))
            return false;
        if (i == tok.size() || tok[i].kind != token::word)
            return fail(e, a.line_here(), "expected the name that the arm assigns");
        if (target.empty())
            target = tok[i].text;
        else if (tok[i].text != target)
            return fail(e, tok[i].line, "the arm assigns " + shown(tok[i].text) + ", the others " + shown(target));
        i++;
        if (!a.expect("=", e))
            return false;
        if (i == tok.size())
            return fail(e, last_line, "expected a code, found the end of the input");
        int k;
        if (!code_digit(m, tok[i], &k, e))
            return false;
        i++;
        if (!a.expect(";", e))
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
