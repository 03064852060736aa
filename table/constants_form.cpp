// The constants form of a selection table: its writer and its reader.
#include "constants_form.h"

#include "case_form.h"
#include "cli.h"
#include "scan.h"

#include <cctype>
#include <string>
#include <vector>

// ---- the writer

std::string constants_form(const srt_model &m, const std::vector<int> &th)
{
    // A row holds 2a thresholds because the lowest digit, -a, needs none: it takes whatever falls
    // below all the others. With a = 2 the columns are m_2, m_1, m_0 and m_-1.
    int per_row = 2 * m.a;
    std::vector<std::string> head;
    for (int k = m.a; k > -m.a; k--)
        head.push_back("m_" + std::to_string(k));
    // Every column as wide as its widest entry, so the rows line up.
    std::vector<size_t> w(per_row);
    for (int j = 0; j < per_row; j++) {
        w[j] = head[j].size();
        for (size_t i = j; i < th.size(); i += per_row)
            w[j] = std::max(w[j], std::to_string(th[i]).size());
    }
    // The subtraction is unsigned, so x must never be longer than width; the widths measured above
    // guarantee that.
    auto cell = [](const std::string &x, size_t width) { return std::string(width - x.size(), ' ') + x; };

    std::string line = model_line(m);
    std::string s = line.empty() ? "" : "# model: " + line + "\n";
    s += "# the least estimate of each digit, in units of 2^-" + std::to_string(m.fbits) +
         (m.dbits ? ", one row per " + divisor_field(m) : ", for every divisor") + "\n#";
    for (int j = 0; j < per_row; j++)
        s += (j ? "  " : " ") + cell(head[j], w[j]);
    s += "\n";
    for (size_t r = 0; r * per_row < th.size(); r++) {
        // This blank stands under the '#' that opens the heading line, which keeps numbers and
        // headings in the same columns.
        s += ' ';
        for (int j = 0; j < per_row; j++)
            s += (j ? "  " : " ") + cell(std::to_string(th[r * per_row + j]), w[j]);
        // The estimate passed here is arbitrary, since only the first dbits characters of the name
        // are kept.
        if (m.dbits)
            s += "  # " + key_name(m, make_key(m, (int)r, 0)).substr(0, m.dbits);
        s += "\n";
    }
    return s;
}

// ---- the reader

// A whole number; magnitudes beyond 2^31 come out as 2^31.
static bool whole(const std::string &w, long *x)
{
    const long limit = 1L << 31;
    // The word must not be empty, which row_of ensures; a sign with no digits is refused just
    // below.
    size_t i = w[0] == '-' || w[0] == '+' ? 1 : 0;
    if (i == w.size())
        return false;
    long v = 0;
    for (; i < w.size(); i++) {
        if (!isdigit((unsigned char)w[i]))
            return false;
        v = v * 10 + (w[i] - '0');
        // Clamping at each digit keeps the next v * 10 small however long the word is, and the
        // loop still goes on to reject a later non-digit.
        if (v > limit)
            v = limit;
    }
    *x = w[0] == '-' ? -v : v;
    return true;
}

// The whole numbers of one line, comments dropped.
static bool row_of(std::string s, int line, long limit, int wbits, std::vector<long> *row, read_error *e)
{
    // The heading, the model line and the divisor bits after a row all vanish here, so none of
    // them is checked against m.
    size_t hash = s.find('#');
    if (hash != std::string::npos)
        s.erase(hash);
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
            return read_fail(e, line, shown(w) + " is not a whole number");
        // Both ends are allowed: with wbits = 4 the limit is 8 and estimates run -8..7, so 8 is
        // reached by none and -8 by all.
        if (x < -limit || x > limit)
            // digits only: safe to show, if cut
            return read_fail(e, line, "threshold " + (w.size() > 40 ? w.substr(0, 40) + "..." : w) + " lies outside the " + std::to_string(wbits) +
                                     "-bit estimate's range -" + std::to_string(limit) + ".." + std::to_string(limit));
        row->push_back(x);
    }
    return true;
}

// Rows gather in the flat vector th, whose size tells how many have been read. *t is assigned only
// after the last check, so a failed read leaves it untouched.
bool read_constants_form(const std::string &text, const srt_model &m, srt_table *t, read_error *e)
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
        std::vector<long> row;
        // Blank and comment lines count too, so errors give the line's place in the text, from 1.
        line++;
        if (!row_of(text.substr(i, end - i), line, limit, m.wbits, &row, e))
            return false;
        i = end + 1;
        if (row.empty())
            continue;
        // Kept so that a shortage of rows is reported at the last row with thresholds, not at
        // trailing comments.
        last_line = line;
        int r = (int)(th.size() / per_row);
        // The division above is exact, as only full rows are ever appended. With 4 rows of 4, a
        // fifth finds 16 values, giving r = 4.
        if (r == rows)
            return read_fail(e, line, "more rows than the " + std::to_string(rows) + " divisor entries");
        if ((int)row.size() != per_row)
            return read_fail(e, line, std::to_string(row.size()) + " thresholds; a row holds " + std::to_string(per_row) +
                                     ", m_" + std::to_string(m.a) + " down to m_" + std::to_string(1 - m.a));
        // equal neighbours leave a digit that no estimate selects, which is legal
        for (int j = 1; j < per_row; j++)
            if (row[j] > row[j - 1])
                return read_fail(e, line, "the thresholds rise: m_" + std::to_string(m.a - j) + " = " +
                                         std::to_string(row[j]) + " is above m_" + std::to_string(m.a - j + 1) +
                                         " = " + std::to_string(row[j - 1]));
        // Narrowing from long to int loses nothing, because row_of has already bounded each value.
        th.insert(th.end(), row.begin(), row.end());
    }
    if (th.empty())
        return read_fail(e, 0, "empty input");
    int have = (int)(th.size() / per_row);
    if (have < rows)
        return read_fail(e, last_line, std::to_string(have) + (have == 1 ? " row" : " rows") + "; the table has " + std::to_string(rows) +
                                      " divisor entries");
    *t = table_from_thresholds(m, th);
    // This must follow the assignment, which replaces the whole of *t.
    t->constants = true;
    return true;
}
