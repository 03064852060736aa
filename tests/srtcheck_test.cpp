// srtcheck end to end: its reports, exit statuses and messages, byte for byte, and its diagram.
#include "broken.h"
#include "case_form.h"
#include "constants_form.h"
#include "diagram.h"
#include "margins.h"
#include "middle.h"
#include "model.h"
#include "png.h"
#include "run.h"
#include "scratch.h"
#include "srt_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

// Runs srtcheck as a separate process and compares its standard output, standard error and exit
// status with literal text. The status is 0 for an admissible table, 1 for one that fails or for a
// write error, and 2 for bad input or usage. Tables come from plagen or srtgen, from edits of
// plagen's table, or from thresholds computed by the library; check() puts the text in the scratch
// directory and runs srtcheck there. The diagram tests render the SVG and look up pixels at the
// positions diagram_xy gives. The scratch directory is shared and its file names are reused, so a
// test writes a file before it reads it.
static const std::string srtcheck = SRTCHECK_PATH;
static const std::string plagen = PLAGEN_PATH;

// srtcheck ARGS... table.v, with text as table.v, in the scratch directory.
static run_result check(std::vector<std::string> args, const std::string &text)
{
    // Each call overwrites table.v, so a caller that needs two reports keeps the run_result and
    // not the file.
    put_file("table.v", text);
    args.insert(args.begin(), srtcheck);
    args.push_back("table.v");
    run_options o;
    // Running inside the scratch directory lets the bare name table.v resolve, and the expected
    // messages can begin with "table.v:" wherever that directory lies.
    o.dir = scratch().c_str();
    return run(args, o);
}

static const std::string &plagen_table()
{
    // The function-local static runs plagen once, on the first call; later calls return a
    // reference to the same text, so callers that edit it work on a copy.
    static const std::string text = run({ plagen }).out;
    return text;
}

// plagen's table with the arms of some keys given other codes, in its own
// form (case_form writes plagen's bytes).
static std::string with_codes(const std::vector<std::pair<const char *, const char *>> &edits)
{
    srt_model m;
    srt_table t;
    read_error e{};
    EXPECT_TRUE(read_table(plagen_table(), m, &t, &e)) << e.what;
    for (const auto &edit : edits) {
        // Searches for the digit whose code is the one asked for, from -a upwards. In the one-hot
        // code "1000" is +2, so with a = 2 the loop walks -2, -1, 0, +1 and stops at +2. The loop
        // ends at +a without testing it, so an unknown code also ends there, and the check after
        // the loop is what reports it.
        int k = -m.a;
        while (k < m.a && digit_code(m, k) != edit.second)
            k++;
        EXPECT_EQ(digit_code(m, k), edit.second) << edit.first;
        // The edited table replaces t, so several edits add up in one table.
        t = broken_table(t, edit.first, k);
    }
    return case_form(t);
}

// The keys of the failure lines of a report, in order.
static std::vector<std::string> failing_keys(const std::string &out)
{
    // A failure line reads "000_0001011: digit +2 at d = ...", and the name is what stands before
    // its first colon. The summary line also names a digit, but as "(digit +2)", so the search for
    // ": digit " passes over it.
    std::vector<std::string> keys;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.find(": digit ") != std::string::npos)
            keys.push_back(line.substr(0, line.find(':')));
    return keys;
}

TEST(Srtcheck, PlagenPipedIn)
{
    run_result r = run({ "/bin/sh", "-c", plagen + " | " + srtcheck });
    // Three divisor bits and a 7-bit estimate make 2^10 = 1024 keys, which split into 546 + 478.
    // The margin is 0 because row 0 ends at d = 9/16, where digit +2 needs y >= (2 - 2/3) * 9/16 =
    // 3/4, and that is exactly estimate 12 in sixteenths.
    EXPECT_EQ(r.out, "keys: 1024, reachable: 546, don't-care: 478\n"
                     "smallest margin: 0 at 000_0001100 (digit +2)\n"
                     "admissible\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(run({ "/bin/sh", "-c", plagen + " | " + srtcheck + " -" }).out, r.out);
    r = run({ "/bin/sh", "-c", plagen + " | sed 5d | " + srtcheck + " -" });
    EXPECT_EQ(r.err, "srtcheck: -:1025: key 000_0000011 is missing and there is no default\n");
    EXPECT_EQ(r.status, 2);
}

TEST(Srtcheck, QuadtraceThresholds)
{
    // Here -n declares a residual that is not in carry-save form and -f 3 counts the thresholds in
    // eighths. Row 0's 6 then stands for 6/8 = 3/4, the same point at which plagen's table has its
    // margin of 0.
    run_result r = check({ "-n", "-f", "3" }, "# qslc of quadtrace, in eighths of 4W\n"
                                              " 6 2 -2  -6\n 7 2 -2  -7\n 8 2 -2  -8\n 8 2 -2  -8\n"
                                              "10 4 -4 -10\n10 4 -4 -10\n10 4 -4 -10\n12 4 -4 -12\n");
    EXPECT_EQ(r.out, "keys: 1024, reachable: 272, don't-care: 752\n"
                     "smallest margin: 0 at row 0, estimate 6 (digit +2)\n"
                     "admissible\n");
    EXPECT_EQ(r.status, 0);
    // the same thresholds for a carry-save estimate, which is twice as uncertain
    r = check({ "-f", "3" }, " 6 2 -2  -6\n 7 2 -2  -7\n 8 2 -2  -8\n 8 2 -2  -8\n"
                             "10 4 -4 -10\n10 4 -4 -10\n10 4 -4 -10\n12 4 -4 -12\n");
    // A carry-save estimate of 1 stands for y from 1/8 up to 3/8 instead of 2/8. Digit 0 reaches
    // only to (2/3)d, which is 1/3 at d = 1/2: 2/8 stays below that and 3/8 does not, so a table
    // that passed above now fails.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              "row 0, estimate 1: digit 0 at d = 65/128, y = 11/32 is above (k + rho)d = 65/192 by 1/192\n");
    // The last line, "not admissible: 20 keys fail" with its newline, is 29 characters long; a
    // change in the number of digits of the count would shift this cut.
    EXPECT_EQ(r.out.substr(r.out.size() - 29), "not admissible: 20 keys fail\n");
}

// Edits of plagen's table: each fails with exactly the reachable keys it changes.
TEST(Srtcheck, MutationsOfPlagensTable)
{
    // Each case lists the edits as pairs of key and one-hot code, and the keys that must then
    // fail. For example, moving the +2 bound from 12 to 13 gives estimate 12 the digit +1; its y
    // runs up to 14/16 = 0.875, while +1 reaches only (5/3) * 1/2 = 0.833 at the row's left edge.
    static const struct {
        const char *what;
        std::vector<std::pair<const char *, const char *>> edits;
        std::vector<std::string> failing;
    } cases[] = {
        { "row 0's +2 bound 12 -> 11", { { "000_0001011", "1000" } }, { "000_0001011" } },
        { "row 0's +2 bound 12 -> 13", { { "000_0001100", "0100" } }, { "000_0001100" } },
        { "row 0's -1 bound -13 -> -12", { { "000_1110011", "0001" } }, { "000_1110011" } },
        { "five entries at the top of the reach set to 0",
          { { "001_0011010", "0000" }, { "010_0011101", "0000" }, { "100_0100010", "0000" },
            { "101_0100101", "0000" }, { "111_0101010", "0000" } },
          { "001_0011010", "010_0011101", "100_0100010", "101_0100101", "111_0101010" } },
        { "don't-cares: beyond the reach, and touching it only along an open edge",
          { { "000_0011000", "0000" }, { "000_1100110", "0100" }, { "111_0101011", "0010" } },
          {} },
    };
    srt_model m;
    for (const auto &c : cases) {
        // The edited table is in plagen's form and the model is the default one, so no options are
        // passed.
        run_result r = check({}, with_codes(c.edits));
        EXPECT_EQ(failing_keys(r.out), c.failing) << c.what;
        EXPECT_EQ(r.status, c.failing.empty() ? 0 : 1) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        // the failing keys are exactly the reachable ones edited
        std::vector<std::string> reachable;
        // Erasing the character at index 3 removes the underscore, and the rest is read in base 2:
        // "001_0011010" becomes 0010011010, which is key 154, row 1 with estimate 26. The index
        // holds only while a key has three divisor bits.
        for (const auto &e : c.edits)
            if (key_reachable(m, std::stoi(std::string(e.first).erase(3, 1), nullptr, 2)))
                reachable.push_back(e.first);
        // This checks the test's own list against the model: an edit that was meant to be harmless
        // but lies within reach would show up here, even if srtcheck overlooked it.
        EXPECT_EQ(reachable, c.failing) << c.what;
    }
    run_result r = check({}, with_codes({ { "000_0001011", "1000" } }));
    // The point printed and the smallest margin are measured at different places. The point lies
    // inside the cell: (4/3) * 35/64 = 35/48 = 70/96 against y = 69/96, short by 1/96. The margin
    // is taken at the worst corner, where d nears 9/16 and y = 11/16: 11/16 - 12/16 = -1/16.
    EXPECT_EQ(r.out, "000_0001011: digit +2 at d = 35/64, y = 23/32 is below (k - rho)d = 35/48 by 1/96\n"
                     "keys: 1024, reachable: 546, don't-care: 478\n"
                     "smallest margin: -1/16 at 000_0001011 (digit +2)\n"
                     "not admissible: 1 key fails\n");
    r = check({}, with_codes({ { "001_0011010", "0000" }, { "111_0101010", "0000" } }));
    // The margin line names the worse of the two keys. As d nears 1 the reach ends at y = 8/3 and
    // digit 0 covers only up to 2/3, so the margin at 111_0101010 is 2/3 - 8/3 = -2.
    EXPECT_EQ(r.out, "001_0011010: digit 0 at d = 39/64, y = 13/8 is above (k + rho)d = 13/32 by 39/32\n"
                     "111_0101010: digit 0 at d = 63/64, y = 21/8 is above (k + rho)d = 21/32 by 63/32\n"
                     "keys: 1024, reachable: 546, don't-care: 478\n"
                     "smallest margin: -2 at 111_0101010 (digit 0)\n"
                     "not admissible: 2 keys fail\n");
}

// Writes one row per line with its 2a thresholds, from m_a down to m_-(a-1); for a = 2 a line
// holds four numbers. The leading comment is no model line, so the caller has to pass the model as
// options.
static std::string constants_text(const srt_model &m, const std::vector<int> &th)
{
    std::string s = "# built from srtcheck's margins\n";
    for (size_t i = 0; i < th.size(); i++)
        s += std::to_string(th[i]) + ((i + 1) % (2 * m.a) == 0 ? "\n" : " ");
    return s;
}

// Writes one arm for each key, with literals sized from the model: a table with 3 divisor bits and
// a 6-bit estimate gets keys marked 9'b. There is no model line and no default arm, so the options
// have to name the same model and the loop has to list every key.
static std::string case_text(const srt_table &t)
{
    std::string s = "case (key)\n";
    int n = t.m.dbits + t.m.wbits;
    for (int key = 0; key < key_count(t.m); key++) {
        s += "  " + std::to_string(n) + "'b" + key_name(t.m, key) + ": q = " + std::to_string(code_width(t.m)) +
             "'b" + digit_code(t.m, t.digit[key]) + ";\n";
    }
    return s + "endcase\n";
}

// A radix-2 and a radix-8 table built from the margins pass, in both forms;
// a wrong entry or a threshold moved out of its range fails.
TEST(Srtcheck, TablesBuiltFromTheMargins)
{
    // The options and the numbers beside them describe the same model twice: srtcheck reads the
    // options, and the test builds its thresholds from the numbers. They have to be changed
    // together, and cs is false exactly where -n is given. The first case leaves out -a and relies
    // on digit 1 being what srtcheck takes for radix 2.
    static const struct { std::vector<std::string> args; int radix, a, dbits, wbits, fbits; bool cs; } cases[] = {
        { { "-r", "2", "-d", "3", "-w", "6", "-f", "3" }, 2, 1, 3, 6, 3, true },
        { { "-r", "8", "-a", "4", "-d", "5", "-w", "11", "-f", "7" }, 8, 4, 5, 11, 7, true },
        { { "-r", "8", "-a", "6", "-d", "4", "-w", "10", "-f", "6", "-n" }, 8, 6, 4, 10, 6, false },
    };
    for (const auto &c : cases) {
        srt_model m = model(c.radix, c.a, c.dbits, c.fbits, c.wbits, c.cs);
        ASSERT_EQ(model_error(m), "");
        std::vector<int> th = middle_thresholds(m);
        run_result r = check(c.args, constants_text(m, th));
        EXPECT_EQ(r.status, 0) << c.radix << r.out << r.err;
        // The last 11 characters are compared because a table that fails ends in "not admissible:
        // ... fail", which cannot match.
        EXPECT_EQ(r.out.substr(r.out.size() - 11), "admissible\n") << c.radix;

        // the same table as a case statement with two's-complement codes
        srt_table t = table_from_thresholds(m, th);
        run_result rc = check(c.args, case_text(t));
        EXPECT_EQ(rc.status, 0) << c.radix << rc.err;
        // Only the first line, with the key counts, is the same in both forms. The margin line
        // names its place as "row 0, estimate 6" for thresholds but as "000_0001100" for a case
        // statement.
        EXPECT_EQ(rc.out.substr(0, rc.out.find('\n')), r.out.substr(0, r.out.find('\n'))) << c.radix;

        // row 1's estimate at its threshold m_1 takes -1 instead of +1
        int key = make_key(m, 1, th[2 * m.a + m.a - 1]);
        // Without these two conditions the edit below could fall on a don't-care or on an entry
        // that holds another digit, and the expected failure would prove little.
        ASSERT_TRUE(key_reachable(m, key));
        ASSERT_EQ(t.digit[key], 1);
        t = broken_table(t, key, -1);
        rc = check(c.args, case_text(t));
        EXPECT_EQ(failing_keys(rc.out), std::vector<std::string>{ key_name(m, key) }) << c.radix;
        EXPECT_EQ(rc.status, 1);

        // row 0's top threshold one above its range: its highest estimate
        // there that the +a digit needs now takes a - 1
        std::vector<row_margins> rm = table_margins(m);
        std::vector<int> moved = th;
        // An estimate takes the higher digit from the threshold upwards. If the highest value
        // allowed is 12, a threshold of 13 leaves estimate 12 with a - 1, although it needs a.
        moved[0] = rm[0].th_hi[0] + 1;
        r = check(c.args, constants_text(m, moved));
        EXPECT_EQ(r.status, 1) << c.radix;
        // The digit is printed with a plus sign only when it is positive, so for radix 2, where a
        // - 1 is 0, no sign is expected. The text stops at " at" because the point that follows
        // depends on the model.
        std::string fails = "row 0, estimate " + std::to_string(rm[0].th_hi[0]) + ": digit " +
                            (c.a > 1 ? "+" : "") + std::to_string(c.a - 1) + " at";
        EXPECT_EQ(r.out.substr(0, fails.size()), fails) << c.radix;
    }
}

// Radix 2 with a carry-save residual needs no divisor bits: one row, the
// digit +1 from y = 0 up and 0 from -1/2 up. Digit 0 at 0 breaks |y| <= d.
TEST(Srtcheck, RadixTwoWithoutDivisorBits)
{
    const std::vector<std::string> args = { "-r", "2", "-a", "1", "-d", "0", "-w", "4", "-f", "1" };
    run_result r = check(args, "0 -1\n");
    // The estimate counts halves and a carry-save value spans two of them, so estimate e stands
    // for y in [e/2, e/2 + 1). With |y| < 2 that leaves e = -5 to 3, nine of the sixteen keys.
    EXPECT_EQ(r.out, "keys: 16, reachable: 9, don't-care: 7\n"
                     "smallest margin: 0 at row 0, estimate 0 (digit +1)\n"
                     "admissible\n");
    EXPECT_EQ(r.status, 0);
    r = check(args, "1 -1\n");
    // Failure lines come before the count of keys, so the text up to the first colon names the
    // first key that fails.
    EXPECT_EQ(r.out.substr(0, r.out.find(':')), "row 0, estimate 0");
    EXPECT_EQ(r.status, 1);
}

TEST(Srtcheck, AcceptsWhatPlagenMightHaveWritten)
{
    const std::string &p = plagen_table();
    size_t line2 = p.find('\n') + 1, line9 = line2;
    for (int i = 2; i < 9; i++)
        line9 = p.find('\n', line9) + 1;
    const struct { const char *what; std::string text; int status; } cases[] = {
        { "a key listed twice with the same digit", "case(k)\n10'b000_0000000: q = 4'b0000;\n" + p.substr(line2), 0 },
        { "comments, blank lines, no indentation, underscores anywhere",
          "// the table\n/* of\n   plagen */\n\n" + p.substr(0, line9) + "default: q = 4'b_0_0_0_0_;\n" +
              "1_0'b_000_0000111_ :q=4'b01_00;/**/\n\n" + p.substr(line9), 0 },
        { "no case line, a default and no endcase", "10'b000_0001100: q = 4'b1000; // kept\n"
                                                    "default: q = 4'b0000;\n", 1 },
    };
    for (const auto &c : cases) {
        run_result r = check({}, c.text);
        EXPECT_EQ(r.err, "") << c.what;
        // The three counts depend on the model and not on the digits, so they are the same even
        // for the table that fails.
        EXPECT_NE(r.out.find("keys: 1024, reachable: 546, don't-care: 478\n"), std::string::npos) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
    }
}

// Bad input: exit 2, nothing on standard output, the line on standard error.
TEST(Srtcheck, BadInputNamesTheLine)
{
    std::string p = plagen_table();
    auto arm = [&](int line) { // 1-based
        size_t at = 0;
        for (int i = 1; i < line; i++)
            at = p.find('\n', at) + 1;
        return at;
    };
    auto replaced = [&](int line, const std::string &text) {
        size_t at = arm(line);
        return p.substr(0, at) + text + p.substr(p.find('\n', at));
    };
    // The row is 12 characters long with its newline, and the cuts below count on it: 24
    // characters of rows are two rows, 36 are three, and substr(12) drops the first one.
    static const std::string one_row = "12 4 -4 -13\n";
    std::string rows;
    for (int i = 0; i < 8; i++)
        rows += one_row;
    // The expected text leaves out the "srtcheck: " in front and the newline behind, which the
    // loop adds. The line named is where the reader notices the trouble: a repeated key at its
    // second listing, a missing key at endcase, an open comment where it starts, and a missing
    // semicolon on the line that lacks it, although the token found stands on the next.
    const struct { const char *what; std::vector<std::string> args; std::string text, err; } cases[] = {
        { "a key twice with two digits", {}, replaced(9, "\t\t10'b000_0000110: q = 4'b0100;\n\t\t10'b000_0000110: q = 4'b1000;"),
          "table.v:10: key 000_0000110 listed again with digit +2 (line 8 gives +1)" },
        { "a key missing", {}, replaced(9, "// gone"), "table.v:1026: key 000_0000111 is missing and there is no default" },
        { "a key too short", {}, replaced(9, "\t\t9'b00_0000111: q = 4'b0100;"),
          "table.v:9: key \"9'b00_0000111\" has 9 bits; the table's keys have 10" },
        { "a key wider than it says", {}, replaced(9, "\t\t10'b000_00001110: q = 4'b0100;"),
          "table.v:9: key \"10'b000_00001110\" has 11 bits but says 10" },
        { "a code too wide", {}, replaced(9, "\t\t10'b000_0000111: q = 5'b00100;"),
          "table.v:9: code \"5'b00100\" has 5 bits; the digit codes have 4" },
        { "a code too short", {}, replaced(9, "\t\t10'b000_0000111: q = 3'b100;"),
          "table.v:9: code \"3'b100\" has 3 bits; the digit codes have 4" },
        { "no digit's code", {}, replaced(9, "\t\t10'b000_0000111: q = 4'b0110;"),
          "table.v:9: code \"4'b0110\" is no digit of -2..+2 in the one-hot code" },
        { "a signed code out of the set", { "--code", "signed" }, "default: q = 3'b011;\n",
          "table.v:1: code \"3'b011\" is no digit of -2..+2" },
        { "a don't-care bit", {}, replaced(9, "\t\t10'b000_000011x: q = 4'b0100;"),
          "table.v:9: key \"10'b000_000011x\" is not a binary literal: \"x\"" },
        { "a hexadecimal code", {}, replaced(9, "\t\t10'b000_0000111: q = 4'h4;"),
          "table.v:9: code \"4'h4\" is not a binary literal" },
        { "a missing semicolon", {}, replaced(9, "\t\t10'b000_0000111: q = 4'b0100"),
          "table.v:9: expected ';', found \"10'b000_0001000\"" },
        { "another name", {}, replaced(9, "\t\t10'b000_0000111: r = 4'b0100;"),
          "table.v:9: the arm assigns \"r\", the others \"q\"" },
        { "text after endcase", {}, p + "endmodule\n", "table.v:1027: \"endmodule\" after 'endcase'" },
        { "no endcase", {}, p.substr(0, arm(1026)), "table.v:1025: no 'endcase' after the arms" },
        { "two defaults", {}, "default: q = 4'b0000;\n\ndefault: q = 4'b0000;\n",
          "table.v:3: a second default (the first is on line 1)" },
        { "an open comment", {}, replaced(9, "/* "), "table.v:9: unterminated /* comment" },
        { "a stray byte", {}, replaced(9, std::string("\t\t\x01")), "table.v:9: a byte 0x01, not text" },
        { "a row too short", {}, rows.substr(0, 24) + "12 4 -4\n", "table.v:3: 3 thresholds; a row holds 4, m_2 down to m_-1" },
        { "a row too long", {}, "12 4 -4 -13 -20\n", "table.v:1: 5 thresholds; a row holds 4, m_2 down to m_-1" },
        { "thresholds that rise", {}, "# 8 rows\n12 4 -4 -13\n12 -4 4 -13\n",
          "table.v:3: the thresholds rise: m_0 = 4 is above m_1 = -4" },
        { "one row", {}, "12 4 4 -13\n", "table.v:1: 1 row; the table has 8 divisor entries" },
        { "too few rows", {}, rows.substr(0, 36) + "# end\n", "table.v:3: 3 rows; the table has 8 divisor entries" },
        { "too many rows", {}, rows + "\n" + one_row, "table.v:10: more rows than the 8 divisor entries" },
        { "a word among the thresholds", {}, "12 4 -4 -1e3\n", "table.v:1: \"-1e3\" is not a whole number" },
        { "a threshold beyond the estimate", {}, "12 4 -4 -65\n",
          "table.v:1: threshold -65 lies outside the 7-bit estimate's range -64..64" },
        { "a huge threshold", {}, "99999999999999999999 4 -4 -13\n",
          "table.v:1: threshold 99999999999999999999 lies outside the 7-bit estimate's range -64..64" },
        { "empty", {}, "", "table.v: empty input" },
        { "only comments", {}, "# nothing\n// here\n/* at all */\n", "table.v: empty input" },
        { "an open comment", {}, "# rows\n/* never\nclosed\n", "table.v:2: unterminated /* comment" },
        // A model line is read where the writers put it, or refused: never
        // passed over, leaving the default model to take the blame.
        { "a model line after a block comment, read", {}, "/* radix 8 */\n// model: -r 8 -a 7 -d 3 -w 8 -f 3\n" + p,
          "table.v:4: key \"10'b000_0000000\" has 10 bits; the table's keys have 11" },
        { "a model line capitalised", {}, "// Model: -r 8 -a 7 -d 3 -w 8 -f 3\n" + p,
          "table.v:1: a model line is written \"model:\" in lower case, not \"Model:\"" },
        { "a model line in a block comment", {}, "/* model: -r 8 -a 7 -d 3 -w 8 -f 3 */\n" + p,
          "table.v:1: a model line in a /* comment: write it \"// model: ...\" on a line of its own before the table" },
        { "a model line among the rows", {}, one_row + "# model: -r 8 -a 7 -d 3 -w 8 -f 3\n" + rows.substr(12),
          "table.v:2: a model line after the table has begun: it goes before the table, among the comments that "
          "open the file" },
        { "a model line after a row's numbers", {}, one_row + "12 4 -4 -13 # model: -r 4 -a 2 -d 3 -w 7 -f 4 -n\n",
          "table.v:2: a model line after the table has begun: it goes before the table, among the comments that "
          "open the file" },
        { "a model line among the arms", {}, replaced(9, "// model: -r 4 -a 2 -d 3 -w 7 -f 4"),
          "table.v:9: a model line after the table has begun: it goes before the table, among the comments that "
          "open the file" },
    };
    for (const auto &c : cases) {
        run_result r = check(c.args, c.text);
        EXPECT_EQ(r.err, "srtcheck: " + c.err + "\n") << c.what;
        // An empty standard output shows that no part of a report is printed before the whole
        // table has been read and accepted.
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.status, 2) << c.what;
    }
}

// Usage errors name the option as given, and end with the pointer to --help.
TEST(Srtcheck, BadOptionsAndFiles)
{
    // The estimates in the messages follow from the reach radix * rho * d with d below 1. For "-w
    // 6" that is (8/3) * 16 = 42.7, so 42 must fit, but 6 bits end at 31. For "-r 8" alone, 73
    // corresponds to a largest digit of 4: 8 * 4/7 * 16 = 73.1, while 7 bits end at 63.
    static const struct { std::vector<std::string> args; const char *err; } cases[] = {
        { { "-r", "3" }, "radix 3: must be 2, 4 or 8" },
        { { "-r", "8" }, "the reachable estimate 73 (y = 73/16) does not fit in 7 bits: it would wrap around" },
        { { "-a", "1" }, "largest digit 1: rho = 1/3 is not in (1/2, 1]" },
        { { "-r", "2", "-a", "2" }, "largest digit 2: rho = 2/1 is not in (1/2, 1]" },
        { { "-d", "-1" }, "divisor bits -1: must be 0 to 12" },
        { { "-w", "21" }, "estimate width 21: must be 1 to 20" },
        { { "-f", "-1" }, "fraction bits -1: must be 0 to 20" },
        { { "-f", "x" }, "-f \"x\": not a whole number of up to six digits" },
        { { "-d", "1000" }, "divisor bits 1000: must be 0 to 12" },
        { { "-d", "-1234567" }, "-d \"-1234567\": not a whole number of up to six digits" },
        { { "-w", "6" }, "the reachable estimate 42 (y = 42/16) does not fit in 6 bits: it would wrap around" },
        { { "-r", "2", "-d", "0", "-f", "0", "-w", "1" },
          "the reachable estimate 1 (y = 1) does not fit in 1 bit: it would wrap around" },
        { { "-d", "10", "-w", "12" }, "10 divisor bits and a 12-bit estimate make more than 2^20 keys" },
        { { "--code", "gray" }, "--code \"gray\": onehot or signed" },
        { { "-r", "8", "-w", "9", "--code", "onehot" }, "--code onehot: the one-hot code is radix 4's, with digits -2..+2" },
        { { "-x" }, "unknown option \"-x\"" },
        { { "-xn" }, "unknown option \"-x\"" },
        { { "-nx" }, "unknown option \"-x\"" },
        { { "--colour" }, "unknown option \"--colour\"" },
        { { "--colour=red" }, "unknown option \"--colour\"" },
        { { "-\x1b[2J" }, "unknown option \"-\\x1b\"" },
        { { "-r" }, "option \"-r\" needs a value" },
        { { "-nr" }, "option \"-r\" needs a value" },
        { { "--svg" }, "option \"--svg\" needs a value" },
        { { "a", "b\x1b[2J" }, "one table at a time: \"b\\x1b[2J\"" },
        // an option that takes a value, given twice in any spelling
        { { "-r", "4", "-r", "8" }, "option \"-r\" given twice" },
        { { "-r4", "-nr", "4" }, "option \"-r\" given twice" },
        { { "--svg", "a.svg", "--svg=b.svg" }, "option \"--svg\" given twice" },
        { { "--code", "signed", "--code", "signed" }, "option \"--code\" given twice" },
        { { "--svg", "" }, "--svg takes a file name, not \"\"" },
    };
    for (const auto &c : cases) {
        // The file name is appended last, so it is left out where it would change the case: after
        // an option that lacks its value it would become that value, and the case with two tables
        // already has its operands.
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), srtcheck);
        // a table file, so that no case waits on standard input
        if (std::string(c.err).find("needs a value") == std::string::npos && c.args.back() != "b\x1b[2J")
            argv.push_back("/dev/null");
        run_result r = run(argv);
        EXPECT_EQ(r.err, "srtcheck: " + std::string(c.err) + "\nTry 'srtcheck --help' for more information.\n")
            << c.args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 2) << c.args[0];
    }
    // An empty name, and a diagram that would overwrite its table: refused, the table kept.
    put_file("t.vh", plagen_table());
    run_options here;
    here.dir = scratch().c_str();
    // The names are relative to the scratch directory. "./t.vh" and "t.vh" are spelled differently
    // but are one file, so this case passes only if the comparison goes beyond the spelling.
    static const struct { std::vector<std::string> args; const char *err; } refused[] = {
        { { "" }, "a table's file name, or - for standard input, not \"\"" },
        { { "--svg", "t.vh", "t.vh" }, "--svg t.vh would overwrite the table t.vh" },
        { { "--svg", "./t.vh", "--margins", "t.vh" }, "--svg ./t.vh would overwrite the table t.vh" },
    };
    for (const auto &c : refused) {
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), srtcheck);
        run_result r = run(argv, here);
        EXPECT_EQ(r.err, "srtcheck: " + std::string(c.err) + "\nTry 'srtcheck --help' for more information.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 2);
        // The refusal has to come before the diagram's file is opened for writing, since opening
        // it would already have emptied the table.
        EXPECT_EQ(file_text(scratch() + "/t.vh"), plagen_table());
    }
    // With sh -c the argument after the script becomes $0, which hands over srtcheck's path
    // without quoting it into the script. The table arrives by redirection and has no name on the
    // command line, so the clash has to be found from the open file itself.
    run_result r = run({ "/bin/sh", "-c", "exec \"$0\" --svg t.vh <t.vh", srtcheck }, here);
    EXPECT_EQ(r.err, "srtcheck: --svg t.vh would overwrite the table on standard input\n"
                     "Try 'srtcheck --help' for more information.\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(file_text(scratch() + "/t.vh"), plagen_table());
    // Trouble with a file is reported without the pointer to --help, unlike the usage errors
    // above, though the status is 2 for both.
    static const struct { const char *file, *err; } files[] = {
        { "no-such-file", "no-such-file: No such file or directory" },
        { ".", ".: Is a directory" },
    };
    for (const auto &c : files) {
        run_result r = run({ srtcheck, c.file });
        EXPECT_EQ(r.err, "srtcheck: " + std::string(c.err) + "\n");
        EXPECT_EQ(r.status, 2) << c.file;
    }
}

// A table that names its model needs no options: srtgen's grid of models in
// both forms, each admissible; options that disagree are a usage error.
TEST(Srtcheck, ModelLineNeedsNoOptions)
{
    // The last field is the start of the report, up to the number of keys: 5 + 11 bits give 65536,
    // 3 + 8 give 2048 and 2 + 6 give 256. It ends in a comma and a space, so a longer number
    // cannot match by its first digits.
    static const struct { int radix, a, dbits, fbits, wbits; bool cs; const char *keys; } grid[] = {
        { 8, 4, 5, 7, 11, true, "keys: 65536, " },
        { 8, 7, 3, 3,  8, true, "keys: 2048, " },
        { 4, 3, 2, 2,  6, true, "keys: 256, " },
    };
    for (const auto &g : grid) {
        srt_model m = model(g.radix, g.a, g.dbits, g.fbits, g.wbits, g.cs);
        std::vector<int> th = middle_thresholds(m);
        // case_form and constants_form write a model line for these models, unlike case_text and
        // constants_text above, and that is why check() gets no options here.
        for (const std::string &text : { case_form(table_from_thresholds(m, th)), constants_form(m, th) }) {
            run_result r = check({}, text);
            EXPECT_EQ(r.err, "") << model_line(m);
            EXPECT_EQ(r.out.substr(0, strlen(g.keys)), g.keys);
            EXPECT_EQ(r.out.substr(r.out.size() - 11), "admissible\n") << model_line(m);
            EXPECT_EQ(r.status, 0);
        }
    }
    srt_model m = model(8, 7, 3, 3, 8, true);
    std::string text = case_form(table_from_thresholds(m, middle_thresholds(m)));
    // Each case contradicts the table's first line, which names radix 8 and, by having no -n, a
    // carry-save residual. An option that disagrees is refused and does not override the line.
    static const struct { std::vector<std::string> args; const char *err; } cases[] = {
        { { "-r", "4" }, "srtcheck: -r 4 given, but table.v:1 names -r 8\n" },
        { { "-n" }, "srtcheck: -n given, but table.v:1 names a carry-save residual (no -n)\n" },
    };
    for (const auto &c : cases) {
        run_result r = check(c.args, text);
        EXPECT_EQ(r.err, std::string(c.err) + "Try 'srtcheck --help' for more information.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 2);
    }
    // the header of another model, the model line gone
    std::string header = text.substr(text.find('\n') + 1);
    header.replace(header.find("D[5:3]"), 6, "D[5:2]");
    run_result r = check({ "-r", "8", "-a", "7", "-d", "3", "-w", "8", "-f", "3" }, header);
    EXPECT_EQ(r.err, "srtcheck: table.v:1: the header is case({D[5:2],Wmsbs}), but the model's is "
                     "case({D[5:3],Wmsbs})\n");
    EXPECT_EQ(r.status, 2);
    // a bad model line is bad input at its line
    r = check({}, "# radix 8\n# model: -r 8 -a 7 -d 3 -w 8\n");
    EXPECT_EQ(r.err, "srtcheck: table.v:2: a model line names -r R -a A -d D -w W -f F, then -n and --code "
                     "signed if need be; expected -f, found the end of the line\n");
    EXPECT_EQ(r.status, 2);
}

// Equal thresholds in a row: radix 2 non-redundant selects no 0 at all.
TEST(Srtcheck, EqualThresholds)
{
    // Both thresholds are 0, so estimates from 0 up take +1 and those below take -1, and the range
    // for digit 0 is empty. The margin is 0 because rho is 1, so digit +1 is allowed from (1 - 1)d
    // = 0, exactly where estimate 0 begins.
    run_result r = check({ "-r", "2", "-n", "-d", "0", "-f", "0", "-w", "2", "--margins" }, "0 0\n");
    EXPECT_EQ(r.out, "keys: 4, reachable: 4, don't-care: 0\n"
                     "smallest margin: 0 at row 0, estimate 0 (digit +1)\n"
                     "admissible\n"
                     "thresholds that keep the table admissible, in units of 1/1: lo..hi (the table's)\n"
                     "row  d from  m_1       m_0\n"
                     "  0  1/2     0..0 (0)  0..0 (0)\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Input that is no text stops at its first byte, and input beyond the
// largest table is refused with the bound: no read to the end, no
// exhausted memory. A huge token or control bytes come out quoted and cut.
TEST(Srtcheck, HostileInputStopsAtOnce)
{
    // The endless and oversized inputs run through a shell, which supplies the pipes and
    // redirections. A header or a number too long to show is cut and marked with dots; a stray
    // character where a key should stand is quoted alone.
    static const struct { std::string shell, err; } cases[] = {
        { srtcheck + " /dev/zero", "srtcheck: /dev/zero:1: a byte 0x00, not text\n" },
        { srtcheck + " </dev/zero", "srtcheck: -:1: a byte 0x00, not text\n" },
        { "printf '# a\\n# b\\n\\0' | " + srtcheck, "srtcheck: -:3: a byte 0x00, not text\n" },
        { "printf '12 4\\033[2J\\n' | " + srtcheck, "srtcheck: -:1: a byte 0x1b, not text\n" },
        // 2^20 arms of 128 bytes and 1 MiB of comments, and a byte more
        { srtcheck + " big.v", "srtcheck: big.v: larger than 135266304 bytes\n" },
        { "{ printf 'case(D,'; head -c 10485760 /dev/zero | tr '\\0' x; echo ')'; } | " + srtcheck,
          "srtcheck: -:1: the header is case(D,xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...), but the model's is "
          "case({D[5:3],Wmsbs})\n" },
        { "{ head -c 10485760 /dev/zero | tr '\\0' '~'; echo; } | " + srtcheck,
          "srtcheck: -:1: expected a key, found \"~\"\n" },
        { "{ printf '0 '; head -c 10485760 /dev/zero | tr '\\0' '~'; echo; } | " + srtcheck,
          "srtcheck: -:1: \"" + std::string(64, '~') + "\"... is not a whole number\n" },
    };
    // The limit is 2^20 * 128 + 2^20 = 135266304 bytes, and this file has one more. It holds only
    // newlines, which are valid text, so its size is the one thing that can be refused.
    put_file("big.v", std::string(135266305, '\n'));
    run_options o;
    o.dir = scratch().c_str();
    for (const auto &c : cases) {
        run_result r = run({ "/bin/sh", "-c", c.shell }, o);
        EXPECT_EQ(r.err, c.err) << c.shell;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 2) << c.shell;
    }
    // The file takes up about 129 MiB, so it is not left in the scratch directory for the tests
    // that follow.
    std::filesystem::remove(scratch() + "/big.v");
}

TEST(Srtcheck, HelpAndVersion)
{
    run_result r = run({ srtcheck, "--help" });
    // The first 34 characters are the usage line, its newline and the first letter of the next
    // line, so an extra line between them would be noticed.
    EXPECT_EQ(r.out.substr(0, 34), "usage: srtcheck [options] [FILE]\nC");
    EXPECT_NE(r.out.find("  --svg FILE    draw the table's P-D diagram into FILE\n"), std::string::npos);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(run({ srtcheck, "-h" }).out, r.out);
    r = run({ srtcheck, "--version" });
    EXPECT_EQ(r.out, "srtcheck (SRT divider toolkit) 1.0\n");
    EXPECT_EQ(r.status, 0);
}

TEST(Srtcheck, FailedWritesAreReported)
{
    put_file("plagen.v", plagen_table());
    // These runs set no working directory, so the table is named by its full path.
    std::string table = scratch() + "/plagen.v";
    // The first field says where standard output leads: a full device gives "No space left on
    // device" and a closed descriptor "Bad file descriptor". The two --svg cases have a working
    // output and fail on the diagram's file, so their message names that file.
    static const struct { out_to out; std::vector<std::string> args; const char *err; } cases[] = {
        { out_to::dev_full, {}, "srtcheck: write error: No space left on device\n" },
        { out_to::closed, {}, "srtcheck: write error: Bad file descriptor\n" },
        { out_to::dev_full, { "--help" }, "srtcheck: write error: No space left on device\n" },
        { out_to::dev_full, { "--version" }, "srtcheck: write error: No space left on device\n" },
        { out_to::pipe, { "--svg", "/dev/full" }, "srtcheck: write error: /dev/full: No space left on device\n" },
        { out_to::pipe, { "--svg", "/no/such/dir/p.svg" },
          "srtcheck: write error: /no/such/dir/p.svg: No such file or directory\n" },
    };
    for (const auto &c : cases) {
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), srtcheck);
        argv.push_back(table);
        run_options o;
        o.out = c.out;
        run_result r = run(argv, o);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 1);
    }
    // The report not written: nothing after it, not the margins, not the diagram.
    for (out_to out : { out_to::dev_full, out_to::closed }) {
        std::string svg = scratch() + "/unwritten.svg";
        // A file left by an earlier run would make the check for its absence fail, so it is
        // removed first.
        std::filesystem::remove(svg);
        run_options o;
        o.out = out;
        run_result r = run({ srtcheck, "--margins", "--svg", svg, table }, o);
        EXPECT_EQ(r.err, out == out_to::dev_full ? "srtcheck: write error: No space left on device\n"
                                                 : "srtcheck: write error: Bad file descriptor\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(std::filesystem::exists(svg));
    }
}

// The diagram as a browser would show it: well-formed XML, and the pixels
// that a real renderer draws.
static bool have(const char *tool)
{
    // The shell's command -v succeeds only if the tool can be found, and system() returns 0 only
    // for that success.
    return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Skips the test when a tool is missing, or fails it under CI=true.
#define NEED_RENDERERS()                                                                                     \
    for (const char *tool : { "xmllint", "rsvg-convert" }) {                                                 \
        if (!have(tool)) {                                                                                   \
            const char *ci = getenv("CI");                                                                   \
            if (ci && std::string(ci) == "true")                                                             \
                FAIL() << tool << " is not installed";                                                       \
            GTEST_SKIP() << tool << " is not installed";                                                     \
        }                                                                                                    \
    }

// The SVG as xmllint checks it and rsvg-convert draws it, into *img.
static void render(const std::string &svg, png_image *img)
{
    // The ASSERT macros return from this helper and not from the test that called it, so callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE; otherwise they would go on with an image that was
    // never filled.
    std::string dir = scratch();
    put_file("render.svg", svg);
    ASSERT_EQ(system(("xmllint --noout " + dir + "/render.svg").c_str()), 0);
    ASSERT_EQ(system(("rsvg-convert -o " + dir + "/render.png " + dir + "/render.svg").c_str()), 0);
    ASSERT_TRUE(read_png(file_text(dir + "/render.png"), img));
    // The image has to have the diagram's own size, because the tests use the coordinates from
    // diagram_xy directly as pixel positions.
    ASSERT_EQ(img->width, DIAGRAM_WIDTH);
    ASSERT_EQ(img->height, DIAGRAM_HEIGHT);
}

TEST(Srtcheck, DiagramRendersTheTable)
{
    // The macro has to stand in the test's own body: FAIL and GTEST_SKIP return from the function
    // they are expanded in.
    NEED_RENDERERS();
    put_file("bad.v", with_codes({ { "000_0001011", "1000" }, { "101_0100101", "0000" } }));
    std::string dir = scratch();
    run_result r = run({ srtcheck, "--svg", dir + "/bad.svg", dir + "/bad.v" });
    // Status 1 is what a table with failing keys gives; the diagram is written all the same.
    ASSERT_EQ(r.status, 1) << r.err;
    std::string svg = file_text(dir + "/bad.svg");
    srt_model m;
    srt_table t;
    read_error e{};
    ASSERT_TRUE(read_table(file_text(dir + "/bad.v"), m, &t, &e));
    // The file has to equal what the library draws from the same table, so the pixel checks below
    // apply to both.
    EXPECT_EQ(svg, svg_diagram(t));
    ASSERT_EQ(system(("xmllint --noout " + dir + "/bad.svg").c_str()), 0);
    ASSERT_EQ(system(("rsvg-convert -o " + dir + "/bad.png " + dir + "/bad.svg").c_str()), 0);
    png_image img;
    ASSERT_TRUE(read_png(file_text(dir + "/bad.png"), &img));
    ASSERT_EQ(img.width, DIAGRAM_WIDTH);
    ASSERT_EQ(img.height, DIAGRAM_HEIGHT);

    // The centre of an entry's own step: row, estimate, and the colour it must have.
    static const struct { int row, estimate; const char *colour; } centres[] = {
        { 3, 20, nullptr },  // +2
        { 2, 10, nullptr },  // +1
        { 4, 0, nullptr },   // 0
        { 6, -14, nullptr }, // -1
        { 7, -30, nullptr }, // -2
        { 0, 30, DIAGRAM_DONT_CARE },
        { 0, -30, DIAGRAM_DONT_CARE },
    };
    for (const auto &c : centres) {
        double x, y;
        // Adding one half to the row and to the estimate moves the point to the middle of the
        // step, away from the lines on its edges: row 3 with estimate 20 is looked up at d = 0.5 +
        // 3.5/16 = 0.71875 and y = 20.5/16 = 1.28125.
        diagram_xy(m, 0.5 + (c.row + 0.5) / 16, (c.estimate + 0.5) / 16, &x, &y);
        int key = make_key(m, c.row, c.estimate);
        std::string want = c.colour ? c.colour : digit_colour(m, t.digit[key]);
        EXPECT_EQ(img.at((int)x, (int)y), want) << c.row << " " << c.estimate;
    }
    // For radix 4 only neighbouring digits are compared, as their areas are the ones that meet.
    for (int k = -2; k < 2; k++)
        EXPECT_STRNE(digit_colour(m, k), digit_colour(m, k + 1));
    // Radix 8 with digits -7..7: fifteen colours, no two alike.
    srt_model r8 = m;
    r8.radix = 8;
    r8.a = 7;
    for (int j = -7; j <= 7; j++)
        for (int k = j + 1; k <= 7; k++)
            EXPECT_STRNE(digit_colour(r8, j), digit_colour(r8, k)) << j << " " << k;

    // The outline of each failing entry is red halfway along its top edge
    // and, away from the failing point's mark, along its right edge.
    for (int key : { make_key(m, 0, 11), make_key(m, 5, 37) }) {
        double x0, x1, ytop, ybottom;
        int row = key_row(m, key), est = key_estimate(m, key);
        // The box of an entry is two estimate steps high, since a carry-save value can lie up to
        // two units above its estimate: row 0 with estimate 11 runs from y = 11/16 to 13/16 and
        // from d = 8/16 to 9/16. Pixel rows count downwards, so the top edge has the smaller y.
        diagram_xy(m, 0.5 + row / 16.0, (est + 2) / 16.0, &x0, &ytop);
        diagram_xy(m, 0.5 + (row + 1) / 16.0, est / 16.0, &x1, &ybottom);
        EXPECT_EQ(img.at((int)((x0 + x1) / 2), (int)ytop), "#ff0000") << key_name(m, key);
        if (row == 0) {
            EXPECT_EQ(img.at((int)x1, (int)((ytop + ybottom) / 2)), "#ff0000") << key_name(m, key);
        }
    }
    // a passing entry beside them is not outlined
    double x, y;
    // The point lies in the middle of row 1 at y = 13/16, the height of the top edge outlined in
    // row 0, so an outline that ran on into the next row would be caught.
    diagram_xy(m, 0.5 + 1.5 / 16, 13 / 16.0, &x, &y);
    EXPECT_NE(img.at((int)x, (int)y), DIAGRAM_FAIL);
}

// Luma of "#rrggbb" in [0, 1].
static double luma(const std::string &c)
{
    // Channel i takes the two hex digits at 1 + 2i, behind the "#": for "#88ccee" channel 1 is
    // "cc", 204/255 = 0.8. The three weights below add up to 1, which keeps the result in [0, 1].
    auto channel = [&](int i) { return std::stoi(c.substr(1 + 2 * i, 2), nullptr, 16) / 255.0; };
    return 0.299 * channel(0) + 0.587 * channel(1) + 0.114 * channel(2);
}

// Every bound shows over whatever it crosses, its own digit's fill above
// all: at each column along it where no other bound is near, the pixels
// across the line hold one that stands apart from the fill above it and
// one that stands apart from the fill below.
TEST(Srtcheck, DiagramBoundsShowOnEveryFill)
{
    NEED_RENDERERS();
    // plagen's table, and one of radix 8 whose bounds lie apart (those of
    // -a 7 coincide in pairs), its thirteen digits in colours of their own
    srt_model r8;
    // These fields repeat the options given to srtgen below and have to change with them, because
    // read_table is handed this model together with the text.
    r8.radix = 8;
    r8.a = 6;
    r8.dbits = 4;
    r8.wbits = 8;
    r8.fbits = 4;
    run_result gen = run({ SRTGEN_PATH, "-r", "8", "-a", "6", "-d", "4", "-f", "4", "-w", "8" });
    ASSERT_EQ(gen.status, 0) << gen.err;
    const struct { srt_model m; std::string text; } tables[] = {
        { srt_model{}, plagen_table() },
        { r8, gen.out },
    };
    for (const auto &tb : tables) {
        srt_table t;
        read_error e{};
        ASSERT_TRUE(read_table(tb.text, tb.m, &t, &e)) << e.what;
        png_image img;
        ASSERT_NO_FATAL_FAILURE(render(svg_diagram(t), &img));
        const srt_model &m = tb.m;
        // For radix 4 with a = 2 this is 2/3. With -a 7 in radix 8 it would be 1, and (k + 1)d
        // would also be the lower bound of digit k + 2; with a = 6 it is 6/7 and the two lines
        // part.
        double rho = (double)m.a / (m.radix - 1);
        double top, bottom, unused;
        // The heights of y = radix * rho and of its negative are the ends of the reach as d nears
        // 1. Columns within 12 pixels of them are skipped below, so that the samples above and
        // below a line stay inside.
        diagram_xy(m, 0.5, m.radix * rho, &unused, &top);
        diagram_xy(m, 0.5, -m.radix * rho, &unused, &bottom);
        int looked = 0;
        for (int k = -m.a; k <= m.a; k++) {
            for (int side = -1; side <= 1; side += 2) {
                int hidden = 0;
                // Looks at 99 columns for each bound, from d = 0.505 to 0.995, which leaves out
                // both ends of the axis.
                for (int i = 2; i < 200; i += 2) {
                    double d = 0.5 + i / 400.0, x, y;
                    diagram_xy(m, d, (k + side * rho) * d, &x, &y);
                    bool near = y < top + 12 || y > bottom - 12;
                    for (int j = -m.a; j <= m.a && !near; j++)
                        for (int s2 = -1; s2 <= 1 && !near; s2 += 2) {
                            double ox, oy;
                            diagram_xy(m, d, (j + s2 * rho) * d, &ox, &oy);
                            // Another bound within 12 pixels rules the column out: the fill is
                            // sampled 8 pixels above and below the line, and a second line close
                            // by could be taken for fill.
                            near = !(j == k && s2 == side) && std::abs(oy - y) < 12;
                        }
                    if (near)
                        continue;
                    looked++;
                    // a few columns, so that a dashed line's gap is not all
                    bool shows = false;
                    for (int dx = -4; dx <= 4 && !shows; dx++) {
                        double cd = d + dx * 0.0008, cx, cy; // about a pixel a step
                        diagram_xy(m, cd, (k + side * rho) * cd, &cx, &cy);
                        int px = (int)cx, py = (int)std::lround(cy);
                        // The fills on the two sides can differ, so each gets its own sample. The
                        // loop then looks at seven pixels across the line for a brightness at
                        // least 0.2 away from either; one dark pixel between two light fills
                        // satisfies both.
                        double above = luma(img.at(px, py - 8)), below = luma(img.at(px, py + 8));
                        bool from_above = false, from_below = false;
                        for (int dy = -3; dy <= 3; dy++) {
                            double l = luma(img.at(px, py + dy));
                            from_above |= std::abs(l - above) >= 0.2;
                            from_below |= std::abs(l - below) >= 0.2;
                        }
                        // Both conditions have to hold in the same pixel column, so a line that
                        // shows against one fill here and the other fill there does not count.
                        shows = from_above && from_below;
                    }
                    hidden += !shows;
                }
                EXPECT_EQ(hidden, 0) << "radix " << m.radix << ", the bound (" << k << (side < 0 ? " - " : " + ")
                                     << "rho)d";
            }
        }
        // Skipped columns are not counted, so a test that skipped nearly everything would find no
        // hidden bound and pass. With a = 2 there are 10 bounds and 990 columns in all, and more
        // than 100 have to have been looked at.
        EXPECT_GT(looked, 50 * m.a) << "radix " << m.radix << " " << looked;
    }
}

// docs/srtcheck.svg is what srtcheck draws today for the README's edited
// table, as bench/srtcheck.sh draws it, and docs/srtcheck.png is that SVG
// rendered: pixels may differ where a renderer's text differs, a few.
TEST(Srtcheck, DocsDiagramIsCurrent)
{
    NEED_RENDERERS();
    std::string dir = scratch(), src = SRT_SOURCE_DIR;
    std::string bench = "bash " + src + "/bench/srtcheck.sh --diagram " + dir + " " + SRT_BUILD_DIR;
    ASSERT_EQ(system(bench.c_str()), 0) << bench;
    std::string drawn = file_text(dir + "/srtcheck.svg");
    // Confirms that the script drew the edited table with its two failing keys before the drawing
    // is compared with the stored one.
    ASSERT_NE(drawn.find(">not admissible: 2 keys fail<"), std::string::npos);
    // The comparison sits inside EXPECT_TRUE, so a mismatch prints the hint below and not two
    // whole SVG files.
    EXPECT_TRUE(drawn == file_text(src + "/docs/srtcheck.svg"))
        << "docs/srtcheck.svg is stale: run bench/srtcheck.sh to draw it again";
    png_image now, docs;
    ASSERT_NO_FATAL_FAILURE(render(drawn, &now));
    ASSERT_TRUE(read_png(file_text(src + "/docs/srtcheck.png"), &docs));
    ASSERT_EQ(docs.width, now.width);
    ASSERT_EQ(docs.height, now.height);
    // Counts the pixels whose worst channel differs by more than 48 of 255. rgb holds three bytes
    // a pixel, so size / 3 / 200 allows fewer than one pixel in 200 to be apart.
    size_t apart = 0;
    for (size_t i = 0; i < now.rgb.size(); i += 3) {
        int most = 0;
        for (size_t c = 0; c < 3; c++)
            most = std::max(most, std::abs((int)now.rgb[i + c] - (int)docs.rgb[i + c]));
        apart += most > 48;
    }
    EXPECT_LT(apart, now.rgb.size() / 3 / 200) << "docs/srtcheck.png is stale: run bench/srtcheck.sh to draw it again";
}

// The lines of one stroke colour in the SVG.
static int lines_in(const std::string &svg, const std::string &colour)
{
    int n = 0;
    // The condition moves at to the next line element, and at++ steps past its start so that the
    // search does not find it again. The colour is looked for only up to the closing bracket, so a
    // later element's stroke is not counted.
    for (size_t at = 0; (at = svg.find("<line ", at)) != std::string::npos; at++) {
        size_t end = svg.find('>', at);
        n += svg.substr(at, end - at).find("stroke=\"" + colour + "\"") != std::string::npos;
    }
    return n;
}

// Each digit's two bounds in a darker shade of its own colour, the count of
// failing keys as the report says it, and a division's path numbered in order.
TEST(Srtcheck, DiagramBoundsAndPath)
{
    NEED_RENDERERS();
    srt_model m;
    srt_table t;
    read_error e{};
    ASSERT_TRUE(read_table(with_codes({ { "000_0001011", "1000" }, { "101_0100101", "0000" } }), m, &t, &e));
    // Each channel of the bound's colour is three fifths of the fill's, rounded down: 0x33 = 51
    // gives 30 = 0x1e, and 0x88 = 136 gives 81 = 0x51.
    static const struct { int k; const char *fill, *bound; } shades[] = {
        { -2, "#332288", "#1e1451" }, { -1, "#88ccee", "#517a8e" }, { 0, "#117733", "#0a471e" },
        { 1, "#ddcc77", "#847a47" },  { 2, "#cc6677", "#7a3d47" },
    };
    std::string plain = svg_diagram(t);
    for (const auto &c : shades) {
        EXPECT_EQ(digit_colour(m, c.k), std::string(c.fill));
        EXPECT_EQ(bound_colour(m, c.k), c.bound);
        // One line for (k - rho)d and one for (k + rho)d; the count also shows that no other line
        // in the drawing uses the same shade.
        EXPECT_EQ(lines_in(plain, c.bound), 2) << c.k;
    }
    EXPECT_EQ(lines_in(plain, "#000000"), 2 + 9 + 5); // the legend's two, the ticks of d and y
    EXPECT_NE(plain.find(">not admissible: 2 keys fail<"), std::string::npos);
    EXPECT_NE(plain.find(">each in a darker<"), std::string::npos);
    // Without a path the drawing has no polyline, so the one looked for below comes from the path.
    EXPECT_EQ(plain.find("<polyline"), std::string::npos);

    // three steps of a division, d = 5/8
    const std::vector<path_point> path = { { 0.625, 1.5 }, { 0.625, -0.75 }, { 0.625, 0.25 } };
    std::string svg = svg_diagram(t, path);
    png_image img;
    ASSERT_NO_FATAL_FAILURE(render(svg, &img));
    std::string points;
    for (size_t i = 0; i < path.size(); i++) {
        double x, y;
        diagram_xy(m, path[i].d, path[i].y, &x, &y);
        char label[96];
        // The number stands 5 units to the right of its dot and 5 above, and counts from 1.
        // Positions are written with two decimals, and the expected text has to round them in the
        // same way to match.
        snprintf(label, sizeof label, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"11\" fill=\"#000000\">%zu</text>",
                 x + 5, y - 5, i + 1);
        EXPECT_NE(svg.find(label), std::string::npos) << label;
        // Reuses the buffer for the point's place in the polyline: pairs "x,y" with a space before
        // each but the first.
        snprintf(label, sizeof label, "%s%.2f,%.2f", i ? " " : "", x, y);
        points += label;
        EXPECT_EQ(img.at((int)x, (int)y), DIAGRAM_PATH) << i;
    }
    EXPECT_NE(svg.find("<polyline points=\"" + points + "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>"),
              std::string::npos);
    // the line between the first two dots, halfway
    double x0, y0, x1, y1;
    diagram_xy(m, 0.625, 1.5, &x0, &y0);
    diagram_xy(m, 0.625, -0.75, &x1, &y1);
    // Halfway between 1.5 and -0.75 is y = 0.375 = 6/16, and d = 0.625 is 0.5 + 2/16, so the entry
    // there is row 2 with estimate 6. A pixel that still had that entry's fill would mean the line
    // is not drawn.
    EXPECT_NE(img.at((int)x0, (int)((y0 + y1) / 2)), digit_colour(m, t.digit[make_key(m, 2, 6)]));
}
