// The Verilog case form of a selection table: its digit codes, its writer and its reader.
#include "case_form.h"

#include "cli.h"
#include "model_fields.h"
#include "scan.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

// Turns a selection table into a Verilog case statement and reads such text back into a table.
// Both directions share the helpers for the digit codes, the case expression and the `define
// lines, so a change to one of them moves the writer and the reader together. The reader pulls one
// token at a time from a lexer, parses arm after arm into t->digit, indexed by key, and notes the
// line of each key's first arm to detect repeats and gaps. A failure stops the reading through the
// read_error, and the table may be partly filled by then.
bool one_hot(const srt_model &m)
{
    return m.radix == 4 && m.a == 2 && !m.signed_code;
}

int code_width(const srt_model &m)
{
    if (one_hot(m))
        return 4;
    // The smallest width of at least 2 whose two's-complement range reaches +a: a = 1 gives 2
    // bits, a = 2 or 3 gives 3, since 2^2 - 1 = 3, and a = 4 gives 4.
    int n = 2;
    while ((1 << (n - 1)) - 1 < m.a)
        n++;
    return n;
}

std::string digit_code(const srt_model &m, int k)
{
    // One bit per nonzero digit, for +2, +1, 0, -1, -2, as plagen writes them.
    static const char *const hot[5] = { "1000", "0100", "0000", "0010", "0001" };
    // The index runs downwards from +2: k = 2 takes entry 0, "1000", and k = -2 takes entry 4,
    // "0001". A k outside -2..2 would index past the array.
    if (one_hot(m))
        return hot[2 - k];
    int n = code_width(m);
    std::string s;
    // Through unsigned, a negative k shows its two's-complement bits, of which the low n are
    // written from the top: k = -2 with n = 3 gives "110".
    for (int i = n - 1; i >= 0; i--)
        s += ((unsigned)k >> i & 1) ? '1' : '0';
    return s;
}

std::string divisor_field(const srt_model &m)
{
    // The field keeps the top dbits bits below bit 6: dbits = 3 gives D[5:3], and dbits = 1 gives
    // D[5:5]. With dbits = 0 the range would be reversed, so callers must test for that first.
    return "D[5:" + std::to_string(6 - m.dbits) + "]";
}

std::string case_header(const srt_model &m)
{
    // The divisor bits stand above the remainder bits, the order in which a key's bits are written
    // and read. The reader compares this text exactly, so it must hold no blanks.
    return m.dbits ? "{" + divisor_field(m) + ",Wmsbs}" : "Wmsbs";
}

// ---- the lines for the design

// What rtl/srt_qsel.v compares with its parameters, in the order written:
// each model field's parameter (from the one table of them), then the key
// width and the code width. The writer and the reader take the list from here.
static std::vector<std::pair<std::string, int>> design_facts(const srt_model &m)
{
    // The order matters as much as the contents: the reader checks the `define lines against this
    // list position by position, so reordering it makes it refuse tables written before.
    std::vector<std::pair<std::string, int>> f;
    for (const model_field &field : model_fields)
        f.emplace_back(std::string("SRT_TABLE_") + field.param, field_param(field, m));
    f.emplace_back("SRT_TABLE_KEY_W", m.dbits + m.wbits);
    f.emplace_back("SRT_TABLE_CODE_W", code_width(m));
    return f;
}

std::string design_lines(const srt_model &m)
{
    if (model_line(m).empty())
        return ""; // plagen's model, which the design takes without them
    std::string s;
    for (const auto &f : design_facts(m))
        s += "`define " + f.first + " " + std::to_string(f.second) + "\n";
    return s;
}

// ---- the writer

std::string case_form(const srt_table &t)
{
    const srt_model &m = t.m;
    std::string width = std::to_string(m.dbits + m.wbits) + "'b";
    std::string code_lead = " q = " + std::to_string(code_width(m)) + "'b";
    std::vector<std::string> codes;
    // Codes are formed once for the whole table, from -a upwards, so digit k sits at index k + a;
    // with a = 2, digit -2 is at 0 and +2 at 4. Digits in the table must lie in -a..a for the
    // lookup in the loop to stay in bounds.
    for (int k = -m.a; k <= m.a; k++)
        codes.push_back(digit_code(m, k));

    // To the reader this line is a comment, which the lexer drops; read_case_form is given the
    // model by its caller instead.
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
    return s + design_lines(m);
}

// ---- the reader

struct token {
    enum kind { word, literal, punct } kind;
    std::string text;
    int line;
};

// Verilog text as words, sized literals (10'b000_0101) and single
// punctuation characters, one token at a time, blanks and // and /* */
// comments dropped: what a table of 2^20 arms holds is never all in memory.
struct lexer {
    cursor c;
    int last_line;       // the line of the input's last byte
    token cur{ token::punct, "", 0 };
    bool end = false;    // no token is left; cur is past
    int prev_line = 0;   // the line of the token before cur, 0 at the first

    // To the next token: false, *e filled, at a byte that starts none or an
    // open comment.
    bool next(read_error *e)
    {
        // Saved before word() replaces cur, so that expect() can blame a missing character on the
        // line where it should have stood.
        prev_line = cur.line;
        while (!c.done()) {
            char ch = c.at();
            if (isspace((unsigned char)ch)) {
                c.step();
            } else if (ch == '/' && c.at(1) == '/') {
                skip_line(&c);
            } else if (ch == '/' && c.at(1) == '*') {
                int start = c.line;
                if (!skip_block(&c))
                    return read_fail(e, start, "unterminated /* comment");
            } else {
                return word(e);
            }
        }
        // cur still holds the last token here, so a test of the token must look at end first, as
        // is() does.
        end = true;
        return true;
    }

    bool word(read_error *e)
    {
        char ch = c.at();
        cur = { token::punct, "", c.line };
        auto take = [&](bool (*part)(char)) {
            size_t from = c.i;
            while (!c.done() && part(c.at()))
                c.i++; // no newline among them
            cur.text.assign(c.s, from, c.i - from);
        };
        if (isalpha((unsigned char)ch) || ch == '_') {
            cur.kind = token::word;
            // A '$' may continue a word but not start one; at the start it becomes a punctuation
            // token.
            take([](char x) { return isalnum((unsigned char)x) || x == '_' || x == '$'; });
        } else if (isdigit((unsigned char)ch) || ch == '\'') {
            cur.kind = token::literal;
            // The set is wider than a valid literal needs, so a bad one such as 4'b01?0 stays one
            // token and literal_bits can show it whole. A blank ends the token: in "4 'b0100" the
            // 4 stands alone and is refused as unsized.
            take([](char x) { return isalnum((unsigned char)x) || x == '_' || x == '\'' || x == '?'; });
        } else if (isgraph((unsigned char)ch)) {
            cur.text = std::string(1, ch);
            c.step();
        } else {
            return read_fail(e, c.line, "unexpected " + shown(std::string(1, ch)));
        }
        return true;
    }

    // Literals are excluded, so this matches words and punctuation only; past the end nothing
    // matches.
    bool is(const char *s) const { return !end && cur.kind != token::literal && cur.text == s; }
    int line_here() const { return end ? last_line : cur.line; }
    std::string found() const { return end ? "the end of the input" : shown(cur.text); }
    bool expect(const char *s, read_error *e)
    {
        if (is(s))
            return next(e);
        // blamed on the line of what it should follow, as a missing ';' is
        return read_fail(e, prev_line ? prev_line : line_here(), std::string("expected '") + s + "', found " + found());
    }
};

// A sized binary literal: its bits without the underscores.
static bool literal_bits(const token &t, const char *role, std::string *bits, read_error *e)
{
    std::string r = std::string(role) + " " + shown(t.text);
    if (t.kind != token::literal)
        return read_fail(e, t.line, std::string("expected a ") + role + ", found " + shown(t.text));
    // The quote splits width from bits: in 4'b01_00 it is at 1, the width before it is 4, and the
    // bits after the base letter become "0100". No quote, or nothing before it, means no stated
    // width.
    size_t q = t.text.find('\'');
    if (q == 0 || q == std::string::npos)
        return read_fail(e, t.line, r + " is not a sized literal such as 4'b0100");
    long width = 0;
    for (size_t i = 0; i < q; i++) {
        if (t.text[i] == '_' && i > 0)
            continue;
        if (!isdigit((unsigned char)t.text[i]))
            return read_fail(e, t.line, r + " has no decimal width");
        width = width * 10 + (t.text[i] - '0');
        // Tested after each digit, so width is at most 1000 before the next one and the
        // multiplication cannot overflow, however long the number is.
        if (width > 1000)
            return read_fail(e, t.line, r + " is far too wide");
    }
    if (q + 1 >= t.text.size() || (t.text[q + 1] != 'b' && t.text[q + 1] != 'B'))
        return read_fail(e, t.line, r + " is not a binary literal");
    bits->clear();
    for (size_t i = q + 2; i < t.text.size(); i++) {
        char ch = t.text[i];
        if (ch == '_')
            continue;
        if (ch != '0' && ch != '1')
            return read_fail(e, t.line, r + " is not a binary literal: " + shown(std::string(1, ch)));
        *bits += ch;
    }
    if (bits->empty())
        return read_fail(e, t.line, r + " has no bits");
    // Verilog would pad or cut a literal whose digits do not fill its width; here the two must
    // agree, so a dropped or doubled digit is reported.
    if ((long)bits->size() != width)
        return read_fail(e, t.line, r + " has " + std::to_string(bits->size()) + " bits but says " + std::to_string(width));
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
        return read_fail(e, t.line, "code " + shown(t.text) + " has " + std::to_string(bits.size()) +
                                   " bits; the digit codes have " + std::to_string(n));
    // Searching through digit_code keeps the encoding in one place. Codes of the right width that
    // stand for no digit fall through: "1100" in the one-hot code, or "011", which is 3, when a =
    // 2 in two's complement.
    for (int j = -m.a; j <= m.a; j++) {
        if (digit_code(m, j) == bits) {
            *k = j;
            return true;
        }
    }
    return read_fail(e, t.line, "code " + shown(t.text) + " is no digit of -" + std::to_string(m.a) + "..+" +
                               std::to_string(m.a) + (one_hot(m) ? " in the one-hot code" : ""));
}

// The header case(...), at its '(': its expression, when it names the
// model's inputs D and Wmsbs, must be the model's own.
static bool read_header(lexer *x, const srt_model &m, read_error *e)
{
    int open_line = x->line_here();
    if (!x->expect("(", e))
        return false;
    std::string expr;
    bool names_inputs = false;
    // Depth starts at 1 because the opening parenthesis is already consumed. The loop stops with
    // the matching ')' still current, and the last next() steps over it.
    for (int depth = 1;;) {
        if (x->end)
            return read_fail(e, open_line, "unclosed '(' after case");
        depth += x->is("(") - x->is(")");
        if (depth == 0)
            break;
        names_inputs |= x->is("D") || x->is("Wmsbs");
        // Tokens are joined without blanks, so spacing and comments in the header make no
        // difference. 41 characters of one token are enough to push expr over 40 and trigger the
        // cut, which keeps expr at 43 characters at most, however long the header is.
        expr += x->cur.text.substr(0, 41);
        // tokens are printable: only a long expression needs cutting
        if (expr.size() > 40)
            expr.replace(40, std::string::npos, "...");
        if (!x->next(e))
            return false;
    }
    std::string want = case_header(m);
    // An expression that names neither input is accepted as it stands, since it says nothing that
    // could contradict the model.
    if (names_inputs && expr != want)
        return read_fail(e, open_line, "the header is case(" + expr + "), but the model's is case(" + want + ")");
    return x->next(e);
}

// The design lines, at the token after endcase: all of design_facts for m in
// their order, or none, each "`define NAME VALUE" alone on its line; then
// the end of the input.
static bool read_design_lines(lexer *x, const srt_model &m, read_error *e)
{
    const std::vector<std::pair<std::string, int>> facts = design_facts(m);
    const size_t count = facts.size();
    size_t n = 0;
    for (; x->is("`"); n++) {
        const int line = x->cur.line;
        // The cursor is already past the backquote, so comparing the raw text demands "define"
        // right behind it, where the lexer alone would skip blanks. The token test then refuses
        // longer words such as "defined".
        if (x->c.s.compare(x->c.i, 6, "define") != 0 || !x->next(e) || x->end || x->cur.text != "define")
            return read_fail(e, line, "expected `define after 'endcase'");
        if (!x->next(e))
            return false;
        // A token on a later line does not count as the name, so a bare `define is blamed on its
        // own line.
        std::string name = !x->end && x->cur.line == line && x->cur.kind == token::word ? x->cur.text : "";
        if (name.empty())
            return read_fail(e, line, "`define without a name");
        // n == count is tested first, which keeps facts[n] from being read past the end when there
        // is one line too many.
        if (n == count || name != facts[n].first)
            return read_fail(e, line, "`define " + shown(name) + " where " +
                                          (n == count ? std::string("the design lines have ended")
                                                      : facts[n].first + " belongs"));
        if (!x->next(e))
            return false;
        const std::string value = !x->end && x->cur.line == line ? x->cur.text : "";
        const int want = facts[n].second;
        // Compared as text, so only the plain decimal form passes: 010 is refused where 10 is
        // wanted.
        if (value != std::to_string(want))
            return read_fail(e, line, "`define " + name + " " + shown(value) + ", but the model " + model_args(m) +
                                          " gives " + std::to_string(want));
        if (!x->next(e))
            return false;
        if (!x->end && x->cur.line == line)
            return read_fail(e, line, x->found() + " after `define " + name + " " + value);
    }
    // No lines at all is accepted, whatever the model; a started list must be complete. Here n is
    // below count, so facts[n] is the first one absent.
    if (n != 0 && n != count)
        return read_fail(e, x->prev_line, "the design lines stop before " + facts[n].first);
    if (!x->end)
        return read_fail(e, x->cur.line, x->found() + " after 'endcase'");
    return true;
}

bool read_case_form(const std::string &text, const srt_model &m, srt_table *t, read_error *e)
{
    int last_line = 1;
    // A final newline ends the last line and does not start another: "a\nb\n" counts 1 + 2 - 1 =
    // 2.
    for (char ch : text)
        last_line += ch == '\n';
    if (!text.empty() && text.back() == '\n')
        last_line--;
    lexer x{ cursor{ text }, last_line };
    if (!x.next(e))
        return false;
    // The case wrapper is optional: bare arms are read too, and then the end of the input closes
    // the table, where with a header only 'endcase' does.
    bool has_case = x.is("case");
    if (has_case && (!x.next(e) || !read_header(&x, m, e)))
        return false;

    int keys = key_count(m), key_bits = m.dbits + m.wbits;
    // 0 marks a key that has no arm yet; the digit cannot show that, as 0 is itself a valid digit.
    std::vector<int> line_of(keys, 0);
    t->m = m;
    t->constants = false;
    t->digit.assign(keys, 0);
    int default_digit = 0, default_line = 0;
    std::string target;
    int end_line = last_line;
    while (true) {
        if (x.end) {
            if (has_case)
                return read_fail(e, last_line, "no 'endcase' after the arms");
            break;
        }
        if (x.is("endcase")) {
            if (!has_case)
                return read_fail(e, x.cur.line, "'endcase' without 'case'");
            // Kept before moving on, so that a missing key is reported at 'endcase' rather than at
            // the design lines after it.
            end_line = x.cur.line;
            if (!x.next(e) || !read_design_lines(&x, m, e))
                return false;
            break;
        }
        // Taken now because an arm may spread over several lines, and errors about its key should
        // point to where it starts.
        int label_line = x.cur.line;
        bool is_default = x.is("default");
        int key = -1;
        if (!is_default) {
            std::string bits;
            if (!literal_bits(x.cur, "key", &bits, e))
                return false;
            if ((int)bits.size() != key_bits)
                return read_fail(e, label_line, "key " + shown(x.cur.text) + " has " + std::to_string(bits.size()) +
                                               " bits; the table's keys have " + std::to_string(key_bits));
            key = 0;
            // The first bit is the most significant: 0101 builds 0, 1, 2, 5. The length check
            // above bounds the result, so key can serve as an index.
            for (char b : bits)
                key = key << 1 | (b - '0');
        }
        if (!x.next(e) || !x.expect(":", e))
            return false;
        if (x.end || x.cur.kind != token::word)
            return read_fail(e, x.line_here(), "expected the name that the arm assigns");
        // The first arm fixes the name, whatever it is; later arms, the default included, have to
        // assign the same one.
        if (target.empty())
            target = x.cur.text;
        else if (x.cur.text != target)
            return read_fail(e, x.cur.line, "the arm assigns " + shown(x.cur.text) + ", the others " + shown(target));
        if (!x.next(e) || !x.expect("=", e))
            return false;
        if (x.end)
            return read_fail(e, last_line, "expected a code, found the end of the input");
        int k;
        if (!code_digit(m, x.cur, &k, e) || !x.next(e) || !x.expect(";", e))
            return false;
        if (is_default) {
            if (default_line)
                return read_fail(e, label_line, "a second default (the first is on line " +
                                               std::to_string(default_line) + ")");
            // Only noted here and applied after the last arm, because arms for single keys may
            // still follow the default and take precedence over it.
            default_line = label_line;
            default_digit = k;
        } else if (line_of[key] && t->digit[key] != k) {
            return read_fail(e, label_line, "key " + key_name(m, key) + " listed again with digit " + signed_digit(k) +
                                           " (line " + std::to_string(line_of[key]) + " gives " +
                                           signed_digit(t->digit[key]) + ")");
        } else if (!line_of[key]) {
            line_of[key] = label_line;
            t->digit[key] = k;
        }
    }
    for (int key = 0; key < keys; key++) {
        if (line_of[key])
            continue;
        // A default is needed only when some key has no arm of its own; without one, the lowest
        // such key is reported.
        if (!default_line)
            return read_fail(e, end_line, "key " + key_name(m, key) + " is missing and there is no default");
        t->digit[key] = default_digit;
    }
    return true;
}
