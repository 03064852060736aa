// The printers of the case form and of the constants form.
#include "print.h"

#include <string>
#include <vector>

// Prints a selection table as text, either as a case statement with one arm per key or as rows of
// thresholds. Both forms name the divisor bits through divisor_field, which gives D[5:3] for three
// bits, and both leave that field out when dbits is 0. case_form takes a digit for each key, while
// constants_form takes one flat list holding 2a thresholds per row.
std::string divisor_field(const srt_model &m)
{
    return "D[5:" + std::to_string(6 - m.dbits) + "]";
}

std::string case_form(const srt_table &t)
{
    const srt_model &m = t.m;
    std::string width = std::to_string(m.dbits + m.wbits) + "'b";
    std::string code_lead = " q = " + std::to_string(code_width(m)) + "'b";
    // One code per digit, made once and not per key. Digit k sits at index k + a, so with a = 2
    // digit -2 is entry 0 and +2 is entry 4.
    std::vector<std::string> codes;
    for (int k = -m.a; k <= m.a; k++)
        codes.push_back(digit_code(m, k));

    std::string s = m.dbits ? "\tcase({" + divisor_field(m) + ",Wmsbs})\n" : "\tcase(Wmsbs)\n";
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

std::string constants_form(const srt_model &m, const std::vector<int> &th)
{
    // The lowest digit needs no threshold, hence 2a columns: m_2, m_1, m_0 and m_-1 for a = 2.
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
    // The width must be at least the text's size, or the unsigned subtraction wraps; the loop
    // above ensures it for heads and entries.
    auto cell = [](const std::string &x, size_t width) { return std::string(width - x.size(), ' ') + x; };

    std::string s = "# the least estimate of each digit, in units of 2^-" + std::to_string(m.fbits) +
                    (m.dbits ? ", one row per " + divisor_field(m) : ", for every divisor") + "\n#";
    for (int j = 0; j < per_row; j++)
        s += (j ? "  " : " ") + cell(head[j], w[j]);
    s += "\n";
    for (size_t r = 0; r * per_row < th.size(); r++) {
        s += ' ';
        for (int j = 0; j < per_row; j++)
            s += (j ? "  " : " ") + cell(std::to_string(th[r * per_row + j]), w[j]);
        // The row bits lead the key's name, so the first dbits characters label the row and the
        // estimate passed, 0, does not matter.
        if (m.dbits)
            s += "  # " + key_name(m, make_key(m, (int)r, 0)).substr(0, m.dbits);
        s += "\n";
    }
    return s;
}
