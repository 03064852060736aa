// srtgen end to end, and its printers and search: proven tables, the width front, messages.
#include "cost.h"
#include "diagram.h"
#include "front.h"
#include "model.h"
#include "print.h"
#include "run.h"
#include "srt_table.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

// The build passes the programs' paths in as macros, so the tests run those binaries whatever the
// working directory or PATH.
static const std::string srtgen = SRTGEN_PATH;
// Ends every message that goes with exit status 2 for a misused option. The messages of status 1,
// and those about a cost program, come without it.
static const std::string try_help = "Try 'srtgen --help' for more information.\n";

// Where the tests' scratch files go.
static std::string scratch()
{
    // An empty TMPDIR counts as unset. While a cost_dir lives, this returns that directory,
    // because its constructor sets TMPDIR for the whole test process.
    const char *dir = getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}
static const std::string srtcheck = SRTCHECK_PATH;
static const std::string plagen = PLAGEN_PATH;

// Splits at spaces and knows no quotes, so an argument with a space in it can't be passed this
// way. Runs of spaces give no empty words: "-d  2" gives "-d" and "2", and "" gives no words at
// all, which is how the tests run srtgen with its defaults.
static std::vector<std::string> split(const std::string &s)
{
    std::vector<std::string> w;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find(' ', i);
        // The last word has no space after it and ends with the string. The step to j + 1 then
        // puts i past the size, which ends the loop.
        if (j == std::string::npos)
            j = s.size();
        if (j > i)
            w.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return w;
}

// Runs srtgen with the options in args and returns its output, messages and exit status. The
// program's path goes in front as argv[0], so args holds options alone.
static run_result gen(const std::string &args, run_options o = {})
{
    std::vector<std::string> argv = split(args);
    argv.insert(argv.begin(), srtgen);
    return run(argv, o);
}

// The model that the options describe, as srtgen and srtcheck read them.
struct grid_model {
    // The same model is written twice, as options for the programs and as a srt_model for the
    // reader and the exact check. The two must agree: read_table is given m, while srtcheck is
    // given args.
    const char *args;
    srt_model m;
};

// Every radix and residual form, at the front and one bit above it.
static const grid_model grid[] = {
    { "-r 2 -d 0 -f 1 -w 4", model(2, 1, 0, 1, 4, true) },
    { "-r 2 -d 1 -f 1 -w 4", model(2, 1, 1, 1, 4, true) },
    { "-r 2 -d 2 -f 2 -w 5", model(2, 1, 2, 2, 5, true) },
    { "-r 2 -d 0 -f 1 -w 3 -n", model(2, 1, 0, 1, 3, false) },
    { "-r 2 -d 1 -f 1 -w 3 -n", model(2, 1, 1, 1, 3, false) },
    { "-r 2 -d 2 -f 1 -w 3 -n", model(2, 1, 2, 1, 3, false) },
    { "", model(4, 2, 3, 4, 7, true) },
    { "-d 4 -f 5 -w 8", model(4, 2, 4, 5, 8, true) },
    { "-d 3 -f 3 -w 6 -n", model(4, 2, 3, 3, 6, false) },
    { "-d 3 -f 4 -w 7 -n --code signed", model(4, 2, 3, 4, 7, false, true) },
    { "-a 3 -d 2 -f 2 -w 6", model(4, 3, 2, 2, 6, true) },
    { "-a 3 -d 1 -f 1 -w 4 -n", model(4, 3, 1, 1, 4, false) },
    { "-r 8 -a 7 -d 3 -f 3 -w 8", model(8, 7, 3, 3, 8, true) },
    { "-r 8 -a 7 -d 3 -f 2 -w 6 -n", model(8, 7, 3, 2, 6, false) },
    { "-r 8 -a 6 -d 5 -f 3 -w 7", model(8, 6, 5, 3, 7, true) },
    { "-r 8 -a 5 -d 5 -f 4 -w 8", model(8, 5, 5, 4, 8, true) },
};

// Runs the exact check on the digit of every key, the unreachable ones too. Those can't make it
// fail, since the check admits any digit there, so the result rests on the reachable keys.
static bool proven(const srt_table &t)
{
    for (int key = 0; key < key_count(t.m); key++)
        if (!digit_admissible(t.m, key, t.digit[key], nullptr))
            return false;
    return true;
}

// Whether every row's thresholds fall strictly: every digit has an estimate.
static bool strictly_falling(const std::vector<int> &th, int per_row)
{
    // The first threshold of a row has no predecessor in that row, so it is skipped. With two per
    // row, { 0, -1, 1, -1 } falls strictly: the 1 after the -1 opens the second row. Equal
    // neighbours count as not falling.
    for (size_t i = 0; i < th.size(); i++)
        if (i % per_row != 0 && th[i] >= th[i - 1])
            return false;
    return true;
}

// Both forms read back to one table that the exact check proves, and srtcheck
// with the same options says so.
TEST(Srtgen, GridTablesProvenInBothForms)
{
    // A grid entry goes through srtgen twice, once for each printed form, then through the reader,
    // the exact check and, as a file, through srtcheck.
    for (const grid_model &g : grid) {
        SCOPED_TRACE(g.args);
        run_result c = gen(g.args), k = gen(std::string(g.args) + " --constants");
        ASSERT_EQ(c.status, 0) << c.err;
        ASSERT_EQ(k.status, 0) << k.err;
        srt_table tc, tk;
        read_error e{};
        ASSERT_TRUE(read_table(c.out, g.m, &tc, &e)) << e.line << ": " << e.what;
        EXPECT_FALSE(tc.constants);
        EXPECT_TRUE(proven(tc));
        // what was read prints again byte for byte
        EXPECT_EQ(case_form(tc), c.out);
        // The case form goes to srtcheck for every model. The constants form joins it below only
        // when this build's reader accepts it.
        std::vector<const std::string *> texts = { &c.out };
        if (read_table(k.out, g.m, &tk, &e)) {
            EXPECT_TRUE(tk.constants);
            EXPECT_EQ(tc.digit, tk.digit);
            texts.push_back(&k.out);
        } else {
            // equal thresholds (a digit that no estimate selects), which
            // this build's constants reader refuses: the search's own
            std::vector<int> th;
            // The search is run again in the test to get the thresholds that srtgen should have
            // printed, as the text can't be read back. The checks below compare the text with them
            // and their table with the case form's digits.
            ASSERT_TRUE(least_logic_thresholds(g.m, &th));
            // The refusal is accepted only if there is a tie to explain it. A row holds 2a
            // thresholds, for the digits a down to -a + 1; the lowest digit needs none, as it
            // takes what is left below.
            EXPECT_FALSE(strictly_falling(th, 2 * g.m.a)) << e.what;
            EXPECT_EQ(k.out, constants_form(g.m, th));
            EXPECT_EQ(tc.digit, table_from_thresholds(g.m, th).digit);
        }
        for (const std::string *text : texts) {
            std::string name = scratch() + "/srtgen_test.XXXXXX";
            // mkstemp writes the name it chose over the X's, so it needs a writable copy, and the
            // copy takes in the terminating null.
            std::vector<char> path(name.begin(), name.end() + 1);
            int fd = mkstemp(path.data());
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, text->data(), text->size()), (ssize_t)text->size());
            close(fd);
            // srtcheck takes the same model options as srtgen, with the file as its operand at the
            // end.
            std::vector<std::string> argv = split(g.args);
            argv.insert(argv.begin(), srtcheck);
            argv.push_back(path.data());
            run_result r = run(argv);
            // Removed before the checks, so that a failed one leaves no file behind.
            remove(path.data());
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            // The verdict must be the last line: from the line break before "admissible" to the
            // end of the output nothing else may follow.
            EXPECT_EQ(r.out.substr(r.out.find("\nadmissible")), "\nadmissible\n");
        }
    }
}

// The default table is plagen's text with other digit codes: the same header,
// the same keys in the same order, the same footer.
TEST(Srtgen, DefaultInPlagensForm)
{
    run_result g = gen(""), p = run({ plagen });
    ASSERT_EQ(g.status, 0);
    // An ASSERT, because the loop below reads g.out at positions found in p.out and would run past
    // its end if it were shorter.
    ASSERT_EQ(g.out.size(), p.out.size());
    size_t at = 0;
    int arms = 0;
    // Overwrites the four code bits of each arm of plagen's text with srtgen's at the same place.
    // Whatever still differs afterwards is in the header, the keys, their order or the footer.
    while ((at = p.out.find(": q = 4'b", at)) != std::string::npos) {
        // The pattern is nine characters long, so this lands on the first of the four code bits.
        at += 9;
        for (size_t i = at; i < at + 4; i++)
            p.out[i] = g.out[i];
        arms++;
    }
    // Three divisor bits and seven estimate bits make a ten-bit key, so 2^10 = 1024 arms. The
    // count also shows that the pattern was found at all.
    EXPECT_EQ(arms, 1024);
    EXPECT_EQ(g.out, p.out);
}

TEST(Srtgen, Printers)
{
    srt_model m = model(2, 1, 1, 1, 3, false);
    std::vector<int> th = { 0, -1, 1, -1 };
    EXPECT_EQ(case_form(table_from_thresholds(m, th)), "// model: -r 2 -a 1 -d 1 -w 3 -f 1 -n\n"
                                                       "\tcase({D[5:5],Wmsbs})\n"
                                                       "\t\t4'b0_000: q = 2'b01;\n"
                                                       "\t\t4'b0_001: q = 2'b01;\n"
                                                       "\t\t4'b0_010: q = 2'b01;\n"
                                                       "\t\t4'b0_011: q = 2'b01;\n"
                                                       "\t\t4'b0_100: q = 2'b11;\n"
                                                       "\t\t4'b0_101: q = 2'b11;\n"
                                                       "\t\t4'b0_110: q = 2'b11;\n"
                                                       "\t\t4'b0_111: q = 2'b00;\n"
                                                       "\t\t4'b1_000: q = 2'b00;\n"
                                                       "\t\t4'b1_001: q = 2'b01;\n"
                                                       "\t\t4'b1_010: q = 2'b01;\n"
                                                       "\t\t4'b1_011: q = 2'b01;\n"
                                                       "\t\t4'b1_100: q = 2'b11;\n"
                                                       "\t\t4'b1_101: q = 2'b11;\n"
                                                       "\t\t4'b1_110: q = 2'b11;\n"
                                                       "\t\t4'b1_111: q = 2'b00;\n"
                                                       "\tendcase\n" +
                                                       design_lines(m));
    EXPECT_EQ(constants_form(m, th), "# model: -r 2 -a 1 -d 1 -w 3 -f 1 -n\n"
                                     "# the least estimate of each digit, in units of 2^-1, one row per D[5:5]\n"
                                     "# m_1  m_0\n"
                                     "    0   -1  # 0\n"
                                     "    1   -1  # 1\n");
    // columns as wide as their widest entry; the divisor field past D[0]
    m = model(4, 2, 8, 4, 7, true);
    std::vector<int> wide(4 << 8, 0);
    for (size_t i = 0; i < wide.size(); i += 4)
        wide[i] = 64, wide[i + 1] = 10, wide[i + 2] = -100, wide[i + 3] = -640;
    std::string text = constants_form(m, wide);
    EXPECT_EQ(text.substr(0, text.find("# 00000001") - 24), "# model: -r 4 -a 2 -d 8 -w 7 -f 4\n"
                                                      "# the least estimate of each digit, in units of 2^-4, one row per D[5:-2]\n"
                                                      "# m_2  m_1   m_0  m_-1\n"
                                                      "   64   10  -100  -640  # 00000000\n");
    EXPECT_EQ(divisor_field(model(4, 2, 12, 4, 7, true)), "D[5:-6]");
    // no divisor bits: the estimate alone is the key
    m = model(2, 1, 0, 1, 2, false);
    th = { 0, -1 };
    EXPECT_EQ(case_form(table_from_thresholds(m, th)), "// model: -r 2 -a 1 -d 0 -w 2 -f 1 -n\n"
                                                       "\tcase(Wmsbs)\n"
                                                       "\t\t2'b00: q = 2'b01;\n"
                                                       "\t\t2'b01: q = 2'b01;\n"
                                                       "\t\t2'b10: q = 2'b11;\n"
                                                       "\t\t2'b11: q = 2'b00;\n"
                                                       "\tendcase\n"
                                                       "`define SRT_TABLE_RADIX 2\n"
                                                       "`define SRT_TABLE_A 1\n"
                                                       "`define SRT_TABLE_DBITS 0\n"
                                                       "`define SRT_TABLE_WBITS 2\n"
                                                       "`define SRT_TABLE_FBITS 1\n"
                                                       "`define SRT_TABLE_CARRY_SAVE 0\n"
                                                       "`define SRT_TABLE_ONE_HOT 0\n"
                                                       "`define SRT_TABLE_KEY_W 2\n"
                                                       "`define SRT_TABLE_CODE_W 2\n");
    EXPECT_EQ(constants_form(m, th), "# model: -r 2 -a 1 -d 0 -w 2 -f 1 -n\n"
                                     "# the least estimate of each digit, in units of 2^-1, for every divisor\n"
                                     "# m_1  m_0\n"
                                     "    0   -1\n");
}

TEST(Srtgen, Widths)
{
    // The expected text is what follows the heading: one line per point of the front, fewest
    // divisor bits first. Radix 8 with a = 7 has two points, where three more divisor bits save
    // one estimate bit.
    static const struct {
        const char *args, *out;
    } cases[] = {
        { "-r 4", "           3              4              7\n" },
        { "-r 4 -n", "           3              3              6\n" },
        { "-r 2", "           0              1              4\n" },
        { "-r 2 -n", "           0              0              2\n" },
        { "-r 4 -a 3", "           2              2              6\n" },
        { "-r 8 -a 7", "           3              3              8\n"
                       "           6              2              7\n" },
        { "-r 8 -a 5", "           4              5              9\n"
                       "           5              4              8\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        run_result r = gen(std::string(c.args) + " --widths");
        // Standard output is compared whole, heading and column padding included, so a change of
        // layout fails here as a wrong width does.
        EXPECT_EQ(r.out, std::string("divisor bits  fraction bits  estimate bits\n") + c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

// The front of every shape, from the exact search: (divisor bits, fraction
// bits, estimate bits), fewest divisor bits first.
TEST(Srtgen, FrontTable)
{
    // Several points in one front trade one width for another: for radix 8, a = 4, carry-save,
    // going from 5 to 7 divisor bits takes the fraction bits from 7 to 5 and the estimate from 11
    // bits to 9.
    static const struct {
        int radix, a;
        bool carry_save;
        std::vector<widths> front;
    } cases[] = {
        { 2, 1, true,  { { 0, 1, 4 } } },
        { 2, 1, false, { { 0, 0, 2 } } },
        { 4, 2, true,  { { 3, 4, 7 } } },
        { 4, 2, false, { { 3, 3, 6 } } },
        { 4, 3, true,  { { 2, 2, 6 } } },
        { 4, 3, false, { { 1, 1, 4 } } },
        { 8, 4, true,  { { 5, 7, 11 }, { 6, 6, 10 }, { 7, 5, 9 } } },
        { 8, 4, false, { { 5, 6, 10 }, { 6, 5, 9 }, { 7, 4, 8 } } },
        { 8, 5, true,  { { 4, 5, 9 }, { 5, 4, 8 } } },
        { 8, 5, false, { { 4, 4, 8 }, { 5, 3, 7 } } },
        { 8, 6, true,  { { 3, 6, 10 }, { 4, 4, 8 }, { 5, 3, 7 } } },
        { 8, 6, false, { { 3, 5, 9 }, { 4, 2, 6 } } },
        { 8, 7, true,  { { 3, 3, 8 }, { 6, 2, 7 } } },
        { 8, 7, false, { { 3, 2, 6 }, { 5, 1, 5 } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "radix " << c.radix << ", a " << c.a << (c.carry_save ? "" : ", -n"));
        // The widths 0, 0 and 1 in the model are placeholders. The radix, the largest digit and
        // the residual form are what pick the front.
        std::vector<widths> got = width_front(model(c.radix, c.a, 0, 0, 1, c.carry_save));
        // An ASSERT, since the loop below indexes the expected front by the positions of the found
        // one.
        ASSERT_EQ(got.size(), c.front.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].dbits, c.front[i].dbits) << i;
            EXPECT_EQ(got[i].fbits, c.front[i].fbits) << i;
            EXPECT_EQ(got[i].wbits, c.front[i].wbits) << i;
            // on the front a table exists, and with either width one less none does
            const widths &w = c.front[i];
            int wbits;
            srt_model m = model(c.radix, c.a, 0, 0, 1, c.carry_save);
            EXPECT_TRUE(exists_with(m, w.dbits, w.fbits, &wbits));
            EXPECT_EQ(wbits, w.wbits);
            // At zero divisor bits there is no narrower width to try. The same goes for zero
            // fraction bits below.
            if (w.dbits > 0) {
                EXPECT_FALSE(exists_with(m, w.dbits - 1, w.fbits, &wbits));
            }
            if (w.fbits > 0) {
                EXPECT_FALSE(exists_with(m, w.dbits, w.fbits - 1, &wbits));
            }
        }
    }
    // the narrowest estimate holds the reach, one bit less wraps
    srt_model m = model(8, 4, 5, 7, 1, true);
    // The largest reachable estimate of this model is 585. An 11-bit signed estimate goes up to
    // 1023 and holds it; a 10-bit one stops at 511, so 585 would wrap to a negative value.
    EXPECT_EQ(narrowest_estimate(m), 11);
    m.wbits = 11;
    EXPECT_EQ(model_error(m), "");
    m.wbits = 10;
    EXPECT_NE(model_error(m), "");
    // With 20 fraction bits the answer is 0, which is not a width, so callers can tell it from a
    // usable one.
    EXPECT_EQ(narrowest_estimate(model(4, 2, 12, 20, 1, true)), 0);
}

// The options after "work: " in a message, each "-d 5 -f 7 -w 11" or "-a 7"
// as one change to a command line.
static std::vector<std::string> named_models(const std::string &err)
{
    std::vector<std::string> out;
    for (size_t at = 0; (at = err.find("work: ", at)) != std::string::npos;) {
        at += 6;
        size_t end = err.find_first_of(";\n", at);
        std::string list = err.substr(at, end - at);
        for (size_t i = 0; i < list.size();) {
            size_t comma = list.find(", ", i);
            if (comma == std::string::npos)
                comma = list.size();
            out.push_back(list.substr(i, comma - i));
            i = comma + 2;
        }
    }
    return out;
}

// args with the options in changes ("-a 7 -w 9") set to their values.
static std::string with_options(const std::string &args, const std::string &changes)
{
    std::vector<std::string> a = split(args), c = split(changes);
    for (size_t i = 0; i + 1 < c.size(); i += 2) {
        auto at = std::find(a.begin(), a.end(), c[i]);
        if (at == a.end()) {
            a.push_back(c[i]);
            a.push_back(c[i + 1]);
        } else {
            at[1] = c[i + 1];
        }
    }
    std::string s;
    for (const std::string &w : a)
        s += (s.empty() ? "" : " ") + w;
    return s;
}

// One width below a point of the front admits no table; the message names
// the front and the other digit sets that the widths admit, and each of
// them does.
TEST(Srtgen, BelowTheFront)
{
    static const struct {
        const char *args, *err;
    } cases[] = {
        { "-d 2", "srtgen: no table exists for radix 4, digits -2..2, 2 divisor bits, a 7-bit carry-save "
                  "estimate with 4 fraction bits; the smallest widths that work: -d 3 -f 4 -w 7; with -d 2 -f 4, "
                  "other digits work: -a 3\n" },
        { "-f 3 -w 6", "srtgen: no table exists for radix 4, digits -2..2, 3 divisor bits, a 6-bit carry-save "
                       "estimate with 3 fraction bits; the smallest widths that work: -d 3 -f 4 -w 7; "
                       "with -d 3 -f 3, other digits work: -a 3 -w 7\n" },
        { "-f 2 -w 5 -n", "srtgen: no table exists for radix 4, digits -2..2, 3 divisor bits, a 5-bit non-redundant "
                          "estimate with 2 fraction bits; the smallest widths that work: -d 3 -f 3 -w 6; "
                          "with -d 3 -f 2, other digits work: -a 3\n" },
        { "-r 2 -d 1 -f 0 -w 3", "srtgen: no table exists for radix 2, digits -1..1, 1 divisor bit, a 3-bit "
                                 "carry-save estimate with 0 fraction bits; the smallest widths that work: "
                                 "-d 0 -f 1 -w 4\n" },
        { "-r 4 -a 3 -d 1 -f 0 -w 4", "srtgen: no table exists for radix 4, digits -3..3, 1 divisor bit, a 4-bit "
                                      "carry-save estimate with 0 fraction bits; the smallest widths that work: "
                                      "-d 2 -f 2 -w 6\n" },
        // without -w, the narrowest estimate that holds the reach
        { "-r 8", "srtgen: no table exists for radix 8, digits -4..4, 3 divisor bits, an 8-bit carry-save estimate "
                  "with 4 fraction bits; the smallest widths that work: -d 5 -f 7 -w 11, -d 6 -f 6 -w 10, "
                  "-d 7 -f 5 -w 9; with -d 3 -f 4, other digits work: -a 7\n" },
        { "-r 8 -d 4 -f 7", "srtgen: no table exists for radix 8, digits -4..4, 4 divisor bits, an 11-bit "
                            "carry-save estimate with 7 fraction bits; the smallest widths that work: -d 5 -f 7 -w 11, "
                            "-d 6 -f 6 -w 10, -d 7 -f 5 -w 9; with -d 4 -f 7, other digits work: -a 5, -a 6, -a 7\n" },
        // the article as the number sounds
        { "-r 2 -d 1 -f 0 -w 18", "srtgen: no table exists for radix 2, digits -1..1, 1 divisor bit, an 18-bit "
                                  "carry-save estimate with 0 fraction bits; the smallest widths that work: "
                                  "-d 0 -f 1 -w 4\n" },
        { "-d 2 -f 1 -w 8", "srtgen: no table exists for radix 4, digits -2..2, 2 divisor bits, an 8-bit carry-save "
                            "estimate with 1 fraction bit; the smallest widths that work: -d 3 -f 4 -w 7\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        run_result r = gen(c.args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 1);
        // every other digit set the message names admits a table (the
        // front has a test of its own)
        for (const std::string &changes : named_models(r.err)) {
            SCOPED_TRACE(changes);
            if (changes.rfind("-a ", 0) == 0) {
                EXPECT_EQ(gen(with_options(c.args, changes) + " --constants").status, 0);
            }
        }
    }
}

// Whether a row of digits that never fall exists for every row: the least
// admissible digit at each reachable estimate, rising, leaves the most room.
static bool monotone_table_exists(const srt_model &m)
{
    // A signed estimate of w bits runs from -half to half - 1, so 7 bits give -64 to 63. Going
    // through it by value, not by key, keeps the order rising, where the key's bits would put the
    // negative half last.
    int half = 1 << (m.wbits - 1);
    for (int row = 0; row < 1 << m.dbits; row++) {
        // The rows don't depend on each other, so each starts again from the lowest digit.
        int last = -m.a;
        for (int e = -half; e < half; e++) {
            int key = make_key(m, row, e);
            // An estimate that can't occur puts no demand on the digit, so it neither raises last
            // nor rules the row out.
            if (!key_reachable(m, key))
                continue;
            // Moves up to the first digit, from the current one on, that this estimate admits, and
            // never back down. With a = 2, last at 1 and an estimate that admits 0 alone, it tries
            // 1 and 2, ends at 3 and so finds that no rising row exists.
            while (last <= m.a && !digit_admissible(m, key, last, nullptr))
                last++;
            if (last > m.a)
                return false;
        }
    }
    return true;
}

// The threshold search finds a table exactly when one exists, also where a
// digit has no estimate of its own (radix 2, a non-redundant 2-bit estimate
// with no fraction bits: +1 from 0 up, -1 below).
TEST(Srtgen, TablesExistExactly)
{
    // The test compares the library's searches with monotone_table_exists, which works on digits
    // instead of thresholds and so doesn't share their method.
    static const struct {
        int radix, a;
    } shapes[] = { { 2, 1 }, { 4, 2 }, { 4, 3 } };
    int found = 0, none = 0;
    for (const auto &s : shapes) {
        for (bool cs : { true, false }) {
            for (int d = 0; d <= 3; d++) {
                for (int f = 0; f <= 4; f++) {
                    // Starts at a one-bit estimate and widens it until the model has no error,
                    // which finds the narrowest estimate without the help of narrowest_estimate.
                    srt_model m = model(s.radix, s.a, d, f, 1, cs);
                    while (!model_error(m).empty())
                        m.wbits++;
                    SCOPED_TRACE(testing::Message() << "-r " << s.radix << " -a " << s.a << " -d " << d << " -f " << f
                                                    << " -w " << m.wbits << (cs ? "" : " -n"));
                    std::vector<int> th;
                    bool exists = monotone_table_exists(m);
                    EXPECT_EQ(table_exists(m), exists);
                    int wbits;
                    EXPECT_EQ(exists_with(m, d, f, &wbits), exists);
                    // The width is filled in whether or not a table exists, so it is checked in
                    // both cases.
                    EXPECT_EQ(wbits, m.wbits);
                    EXPECT_EQ(least_logic_thresholds(m, &th), exists);
                    // Without a table the search has nothing to put in th, so the thresholds are
                    // used only after it succeeded.
                    if (exists) {
                        EXPECT_TRUE(proven(table_from_thresholds(m, th)));
                    }
                    (exists ? found : none)++;
                }
            }
        }
    }
    // The loops make 3 x 2 x 4 x 5 = 120 models. Both outcomes must turn up often, or the
    // comparisons above could pass with one answer given throughout.
    EXPECT_GT(found, 20);
    EXPECT_GT(none, 20);
}

// A table of thresholds gives every unreachable key the digit of the
// nearest reachable key of its row (either, when two are as near): beyond
// the reach the outermost digit, the only one that the outermost reachable
// key admits. No fill of the don't-cares could change it.
TEST(Srtgen, DontCaresTakeTheNearestDigit)
{
    int dont_care = 0;
    for (const grid_model &g : grid) {
        SCOPED_TRACE(g.args);
        run_result r = gen(g.args);
        ASSERT_EQ(r.status, 0) << r.err;
        srt_table t;
        read_error e{};
        ASSERT_TRUE(read_table(r.out, g.m, &t, &e)) << e.what;
        EXPECT_TRUE(proven(t));
        const srt_model &m = g.m;
        int half = 1 << (m.wbits - 1);
        for (int key = 0; key < key_count(m); key++) {
            if (key_reachable(m, key))
                continue;
            dont_care++;
            int row = key_row(m, key), e0 = key_estimate(m, key);
            bool found = false, matches = false;
            for (int dist = 1; dist < 2 * half && !found; dist++) {
                for (int e1 : { e0 - dist, e0 + dist }) {
                    if (e1 < -half || e1 >= half || !key_reachable(m, make_key(m, row, e1)))
                        continue;
                    found = true;
                    matches |= t.digit[make_key(m, row, e1)] == t.digit[key];
                }
            }
            EXPECT_TRUE(matches) << key_name(m, key);
        }
    }
    EXPECT_GT(dont_care, 1000);
}

// The search's table beats plagen's by the proxy, and the proxy tells them apart.
TEST(Srtgen, LeastLogicProxy)
{
    // A default srt_model is the model srtgen uses without options, and the one whose table plagen
    // prints.
    srt_model m;
    std::vector<int> th;
    ASSERT_TRUE(least_logic_thresholds(m, &th));
    srt_table p;
    read_error e{};
    ASSERT_TRUE(read_table(run({ plagen }).out, m, &p, &e));
    // Strictly less: a proxy that gave both tables the same cost would fail here.
    EXPECT_LT(logic_cost(table_from_thresholds(m, th)), logic_cost(p));
    // the fewest distinct thresholds per column: two for m_1 and m_0
    for (int j : { 1, 2 }) {
        std::vector<int> seen;
        // Goes down one column: four thresholds per row, so row i has its entry of column j at 4i
        // + j.
        for (size_t i = j; i < th.size(); i += 4)
            if (std::find(seen.begin(), seen.end(), th[i]) == seen.end())
                seen.push_back(th[i]);
        EXPECT_EQ(seen.size(), 2u) << "column " << j;
    }
}

TEST(Srtgen, Usage)
{
    static const struct {
        const char *args, *err;
    } cases[] = {
        { "-x", "unknown option \"-x\"" },
        { "-xn", "unknown option \"-x\"" },
        { "--nope", "unknown option \"--nope\"" },
        { "-d", "option \"-d\" needs a value" },
        { "-d x", "-d \"x\": not a whole number of up to six digits" },
        { "-r 3", "radix 3: must be 2, 4 or 8" },
        { "-a 1", "largest digit 1: rho = 1/3 is not in (1/2, 1]" },
        { "-r 8 --widths -a 3", "largest digit 3: rho = 3/7 is not in (1/2, 1]" },
        { "-d 13", "divisor bits 13: must be 0 to 12" },
        // a width alone that is wrong: the one that holds
        { "-w 6", "the reachable estimate 42 (y = 42/16) does not fit in 6 bits: it would wrap around; "
                  "-w 7 holds every reachable estimate" },
        { "-r 8 -d 5 -f 7 -w 10", "the reachable estimate 585 (y = 585/128) does not fit in 10 bits: it would "
                                  "wrap around; -w 11 holds every reachable estimate" },
        { "--code gray", "--code \"gray\": onehot or signed" },
        { "-r 2 --code onehot", "--code onehot: the one-hot code is radix 4's, with digits -2..+2" },
        { "table.v", "no operands: \"table.v\"" },
        { "--cost", "option \"--cost\" needs a value" },
        { "--cost p --tries 0", "--tries \"0\": a whole number from 1 to 999999" },
        { "--cost p --tries 1e3", "--tries \"1e3\": a whole number from 1 to 999999" },
        { "--cost p --timeout 0", "--timeout \"0\": a whole number of seconds from 1 to 86400" },
        { "--cost p --timeout 86401", "--timeout \"86401\": a whole number of seconds from 1 to 86400" },
        // options that would do nothing
        { "--widths --svg x.svg", "--svg has no effect with --widths" },
        { "--widths --constants", "--constants has no effect with --widths" },
        { "--widths --cost p", "--cost has no effect with --widths" },
        { "--widths --code signed", "--code has no effect with --widths" },
        { "-r 8 -a 5 -d 9 --widths", "-d has no effect with --widths: it lists every width" },
        { "--widths -w 3", "-w has no effect with --widths: it lists every width" },
        { "--widths -f 4", "-f has no effect with --widths: it lists every width" },
        { "--fill safe", "unknown option \"--fill\"" },
        // each option once
        { "-r 8 -r 4", "option \"-r\" given twice" },
        { "-r8 -a 7 -r8", "option \"-r\" given twice" },
        { "-nn", "option \"-n\" given twice" },
        { "--svg a.svg --svg b.svg", "option \"--svg\" given twice" },
        { "--constants --constants", "option \"--constants\" given twice" },
        { "--cost p --tries=3 --tries 4", "option \"--tries\" given twice" },
        { "--code signed --code=signed", "option \"--code\" given twice" },
        // the limit that no estimate width gets past
        { "-d 12 -f 10", "with 10 fraction bits, the reachable estimates need a 13-bit estimate: 12 divisor bits and "
                         "13 estimate bits make 25 key bits, more than the 20 a table may have; -d 7 or fewer fit, "
                         "or with -d 12, -f 5 or fewer" },
        { "-d 12 -f 10 -w 7", "the reachable estimate 2730 (y = 2730/1024) does not fit in 7 bits: it would wrap "
                              "around; with 10 fraction bits, the reachable estimates need a 13-bit estimate: 12 "
                              "divisor bits and 13 estimate bits make 25 key bits, more than the 20 a table may have; "
                              "-d 7 or fewer fit, or with -d 12, -f 5 or fewer" },
        { "-r 2 -f 20", "with 20 fraction bits, the reachable estimates need an estimate of more than 20 bits, the "
                        "widest there is; with -d 3, -f 14 or fewer fit" },
        { "--tries 3", "--tries has no effect without --cost" },
        { "--timeout 3", "--timeout has no effect without --cost" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        run_result r = gen(c.args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "srtgen: " + std::string(c.err) + "\n" + try_help);
        EXPECT_EQ(r.status, 2);
    }
    EXPECT_FALSE(access("x.svg", F_OK) == 0);
    run_result h = gen("--help");
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out.substr(0, 24), "usage: srtgen [options]\n");
    EXPECT_EQ(gen("--version").out, "srtgen (SRT divider toolkit) 1.0\n");
    // the narrowest estimate is the default
    EXPECT_EQ(gen("-d 3 -f 3 -n").out, gen("-d 3 -f 3 -w 6 -n").out);
    EXPECT_EQ(gen("-a 3 -d 2 -f 2 --constants").out, gen("-a 3 -d 2 -f 2 -w 6 --constants").out);
}

TEST(Srtgen, WriteErrors)
{
    // For the first six cases standard output itself fails. For the two --svg cases it is a
    // working pipe and the drawing's file fails, so the message also names that file.
    static const struct {
        out_to where;
        const char *args, *err;
    } cases[] = {
        { out_to::dev_full, "", "srtgen: write error: No space left on device\n" },
        { out_to::closed, "", "srtgen: write error: Bad file descriptor\n" },
        { out_to::dev_full, "--constants", "srtgen: write error: No space left on device\n" },
        { out_to::dev_full, "--widths", "srtgen: write error: No space left on device\n" },
        { out_to::dev_full, "--help", "srtgen: write error: No space left on device\n" },
        { out_to::dev_full, "--version", "srtgen: write error: No space left on device\n" },
        { out_to::pipe, "--svg /nonexistent/d.svg", "srtgen: write error: /nonexistent/d.svg: No such file or directory\n" },
        { out_to::pipe, "--svg /dev/full", "srtgen: write error: /dev/full: No space left on device\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        run_options o;
        // run gives the child a standard output of this kind: a full device, a closed descriptor
        // or a pipe.
        o.out = c.where;
        run_result r = gen(c.args, o);
        EXPECT_EQ(r.err, c.err);
        // A failed write is status 1 even for --help and --version, so a script notices lost
        // output whatever it asked for.
        EXPECT_EQ(r.status, 1);
    }
}

// The table's write fails before the diagram is drawn: no diagram then.
TEST(Srtgen, NoDiagramAfterAFailedWrite)
{
    std::string path = scratch() + "/srtgen_test_unwritten.svg";
    remove(path.c_str());
    run_options o;
    o.out = out_to::dev_full;
    run_result r = gen("--svg " + path, o);
    EXPECT_EQ(r.err, "srtgen: write error: No space left on device\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    remove(path.c_str());
}

// Memory run out is a message and status 2, not an abort.
TEST(Srtgen, OutOfMemory)
{
    std::string limited = "ulimit -v 12000 && exec \"$@\"";
    // a sanitizer's shadow memory does not fit such a limit: nothing to learn then
    run_result probe = run({ "/bin/sh", "-c", limited, "sh", srtgen, "--version" });
    if (probe.status != 0)
        GTEST_SKIP() << "srtgen does not start within 12 MB: " << probe.err;
    run_result r = run({ "/bin/sh", "-c", limited, "sh", srtgen, "-r", "8", "-a", "7", "-d", "6", "-f", "6", "-w", "11" });
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "srtgen: out of memory\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.signal, 0);
}

// The numbers that a line of err of the form format names (its last
// conversion %n, the line's end after it), from the first place at which
// the line starts with lead: false when there is none.
static bool line_with(const std::string &err, const char *lead, const char *format, int *x, int *y = nullptr)
{
    for (size_t at = err.find(lead); at != std::string::npos; at = err.find(lead, at + 1)) {
        int n = 0;
        const int want = y ? 2 : 1;
        int got = y ? sscanf(err.c_str() + at, format, x, y, &n) : sscanf(err.c_str() + at, format, x, &n);
        if (got == want && n > 0 && err[at + n] == '\n')
            return true;
    }
    return false;
}

// Every model in range for which no estimate width fits is told the limit it
// hits, and the divisor and fraction bits it names as fitting do fit, one
// more of either does not.
TEST(Srtgen, LimitsHit)
{
    static const struct { int radix, a; } shapes[] = { { 2, 1 }, { 4, 2 }, { 8, 7 } };
    const char *fewer = "-d %d or fewer fit, or with -d %*d, -f %d or fewer%n",
               *widest = "more than 20 bits, the widest there is; with -d %*d, -f %d or fewer fit%n";
    int told = 0;
    for (const auto &s : shapes) {
        for (int d = 0; d <= MAX_DBITS; d++) {
            for (int f = 0; f <= MAX_FBITS; f++) {
                srt_model m = model(s.radix, s.a, d, f, 1, true);
                if (narrowest_estimate(m) != 0)
                    continue;
                std::string args = "-r " + std::to_string(s.radix) + " -a " + std::to_string(s.a) + " -d " +
                                   std::to_string(d) + " -f " + std::to_string(f);
                SCOPED_TRACE(args);
                run_result r = gen(args);
                EXPECT_EQ(r.status, 2);
                EXPECT_EQ(r.err.find("does not fit"), std::string::npos) << r.err;
                int most_d = -1, most_f = -1;
                if (!line_with(r.err, "-d ", fewer, &most_d, &most_f)) {
                    most_d = -1;
                    ASSERT_TRUE(line_with(r.err, "more than 20 bits", widest, &most_f)) << r.err;
                }
                srt_model x = m;
                if (most_d >= 0) {
                    x.dbits = most_d;
                    EXPECT_NE(narrowest_estimate(x), 0);
                    x.dbits++;
                    EXPECT_EQ(narrowest_estimate(x), 0);
                    x.dbits = d;
                }
                x.fbits = most_f;
                EXPECT_NE(narrowest_estimate(x), 0);
                x.fbits++;
                EXPECT_EQ(narrowest_estimate(x), 0);
                told++;
            }
        }
    }
    EXPECT_GT(told, 100);
}

TEST(Srtgen, Svg)
{
    std::string name = scratch() + "/srtgen_test.XXXXXX";
    std::vector<char> dir(name.begin(), name.end() + 1);
    // A directory rather than a file, so that srtgen has to create d.svg itself.
    ASSERT_TRUE(mkdtemp(dir.data()));
    std::string path = std::string(dir.data()) + "/d.svg";
    run_result r = gen("-r 2 -d 1 -f 1 -w 4 --svg " + path);
    EXPECT_EQ(r.status, 0);
    FILE *f = fopen(path.c_str(), "r");
    ASSERT_TRUE(f);
    std::string svg;
    // ch is an int, so that EOF stays apart from a byte of value 255.
    for (int ch; (ch = fgetc(f)) != EOF;)
        svg += (char)ch;
    fclose(f);
    remove(path.c_str());
    // rmdir takes only an empty directory, so the file goes first. Both go before the contents are
    // checked.
    rmdir(dir.data());
    srt_table t;
    read_error e{};
    ASSERT_TRUE(read_table(r.out, model(2, 1, 1, 1, 4, true), &t, &e));
    // The drawing must show the very table that went to standard output: the test reads that table
    // back, draws it again and compares the two texts.
    EXPECT_EQ(svg, svg_diagram(t));
}

// The thresholds that differ between two tables.
static int distance(const std::vector<int> &a, const std::vector<int> &b)
{
    // Counts the positions that differ and not by how much: a threshold moved from 16 to 20 counts
    // as one. Both lists must come from one model, since b is read over the length of a.
    int n = 0;
    for (size_t i = 0; i < a.size(); i++)
        n += a[i] != b[i];
    return n;
}

// The climb on an outside measure: it reaches what the measure prefers, one
// or two thresholds at a time, hands the measure only proven tables, and
// keeps to its tries.
TEST(Srtgen, MeasuredClimb)
{
    srt_model m;
    std::vector<int> start;
    ASSERT_TRUE(least_logic_thresholds(m, &start));
    // a proven table three thresholds away: row 011's m_0, 110's and 111's m_2
    std::vector<int> far = start;
    // Row r has its four thresholds from 4r on, so 3 * 4 + 2 is m_0 of row 011 and 6 * 4 + 0 is
    // m_2 of row 110.
    far[3 * 4 + 2] = -7;
    far[6 * 4 + 0] = 20;
    far[7 * 4 + 0] = 24;
    // The climb offers proven tables alone, so a target that isn't proven could not be reached and
    // the cases below would fail for the wrong reason.
    ASSERT_TRUE(proven(table_from_thresholds(m, far)));
    // two thresholds away, where each of the two moves alone costs more
    std::vector<int> pair = start;
    pair[4 * 4 + 0] = 18;
    pair[5 * 4 + 0] = 20;
    ASSERT_TRUE(proven(table_from_thresholds(m, pair)));

    static const struct {
        const char *what;
        int target;  // 0: far, by distance; 1: pair, alone
        // Measuring the start uses up one try. With three tries, two are left, too few for the
        // three single moves that lead to far.
        int tries;
        bool reached;
    } cases[] = {
        { "three single moves", 0, 100, true },
        { "a pair of moves", 1, 100, true },
        { "one try: the start only", 0, 1, false },
        { "too few tries for the third move", 0, 3, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> &want = c.target == 0 ? far : pair;
        int calls = 0;
        bool all_proven = true;
        // For far the cost is the number of thresholds still wrong, so the start costs 3 and a
        // right move saves 1. For pair the start costs 5, any single move 6, and both right moves
        // together 0: a climb that tried one threshold at a time would stay at the start.
        measure cost_of = [&](const std::vector<int> &th, long long *x) {
            calls++;
            all_proven = all_proven && proven(table_from_thresholds(m, th));
            *x = c.target == 0 ? distance(th, want) : th == want ? 0 : 5 + distance(th, start);
            return true;
        };
        std::vector<int> th = start;
        long long cost = -1;
        // th is both the start and the result, and cost receives what the measure gave for the
        // table left in th.
        ASSERT_TRUE(measured_climb(m, &th, c.tries, cost_of, &cost));
        EXPECT_TRUE(all_proven);
        // A limit and not an exact count: the climb may stop earlier when it has nothing more to
        // try.
        EXPECT_LE(calls, c.tries);
        EXPECT_EQ(th == want, c.reached);
        EXPECT_EQ(cost, c.reached ? 0 : c.target == 0 ? distance(th, want) : 5);
        if (c.tries == 1) {
            EXPECT_EQ(th, start);
        }
    }
    // a measure that fails ends the climb
    int calls = 0;
    std::vector<int> th = start;
    long long cost;
    // Gives costs 10, 9 and 8 and returns false on the third call. The first two succeed, so the
    // failure falls in the middle of the climb and not on its start.
    EXPECT_FALSE(measured_climb(m, &th, 100, [&](const std::vector<int> &, long long *x) {
        *x = 10 - calls;
        return ++calls < 3;
    }, &cost));
    // Exactly three: after the failed call the measure must not be asked again.
    EXPECT_EQ(calls, 3);
}

// Hashes a list of ints, one multiplication per int. A previous hash can be passed as h to go on
// from it, and the result depends on the order. The recorded values in ClimbAsRecorded rest on the
// start value and the multiplier, so changing either makes them void.
static uint64_t fnv(const std::vector<int> &v, uint64_t h = 1469598103934665603ull)
{
    for (int x : v) {
        // Through uint32_t a negative threshold becomes its 32-bit pattern; cast straight to 64
        // bits, it would fill the upper half with ones. So -1 goes in as 0xffffffff.
        h ^= (uint32_t)x;
        h *= 1099511628211ull;
    }
    return h;
}

// The climb, with the proxy kept up to date move by move, measures the same
// tables in the same order as the climb that scored every candidate afresh
// did: a measure that hashes the table (a rugged landscape, where the order
// decides every step) gives the results that climb recorded, as hashes of
// the sequence measured and of the table reached.
TEST(Srtgen, ClimbAsRecorded)
{
    // calls may be below tries: the model with no divisor or fraction bits is allowed 10 tries and
    // measures a single table. A deliberate change to the order of moves, or to the search that
    // gives the start, changes these numbers, and they must then be recorded anew.
    static const struct {
        srt_model m;
        int tries, calls;
        long long cost;
        uint64_t sequence, reached;
    } cases[] = {
        { model(4, 2, 3, 4, 7, true),   8,  8,  53, 0x5e5f10ce2dd8abb9ull, 0x19523e2e1d41272dull },
        { model(2, 1, 0, 0, 2, false), 10,  1, 267, 0x7d752146ad2d8ce8ull, 0x9a691300c548b8fbull },
        { model(2, 1, 2, 1, 3, false), 20, 20,  19, 0xe40ad5f0af3426dfull, 0xb14e4c193e6372a3ull },
        { model(4, 3, 2, 2, 6, true),  20, 20,  53, 0x9c30d63376284ef4ull, 0x22b274690083b05dull },
        { model(8, 7, 3, 2, 6, false),  4,  4, 299, 0xd9d28dbccc25e7efull, 0x38acb40ceb11655bull },
        { model(4, 2, 6, 5, 8, true),   4,  4, 253, 0x10cce17ff9287321ull, 0x7d26f190c68233b5ull },
        { model(4, 2, 3, 3, 6, false), 20, 20,  23, 0x54221e2b375f87faull, 0xef15e4a000a56ca7ull },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "-r " << c.m.radix << " -a " << c.m.a << " -d " << c.m.dbits << " -f "
                                        << c.m.fbits << " -w " << c.m.wbits << (c.m.carry_save ? "" : " -n"));
        std::vector<int> th;
        // The climb starts from the search's own table, so the recorded values depend on that
        // search as well.
        ASSERT_TRUE(least_logic_thresholds(c.m, &th));
        uint64_t sequence = 1469598103934665603ull;
        int calls = 0;
        measure cost_of = [&](const std::vector<int> &t, long long *x) {
            calls++;
            uint64_t h = fnv(t);
            // Chains the low 32 bits of each table's hash into one running hash. The same tables
            // measured in another order give a different value, which a count or a sum would not
            // show.
            sequence = fnv({ (int)(h & 0xffffffff) }, sequence);
            *x = (long long)(h % 1000);
            return true;
        };
        long long cost;
        ASSERT_TRUE(measured_climb(c.m, &th, c.tries, cost_of, &cost));
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(cost, c.cost);
        EXPECT_EQ(sequence, c.sequence);
        // The table reached is checked apart from the sequence: a climb could measure the right
        // tables and still keep the wrong one.
        EXPECT_EQ(fnv(th), c.reached);
    }
}

// A directory of its own with cost programs in it, removed at the end.
struct cost_dir {
    // The members are initialized in this order, each from the one before. scratch() runs before
    // the constructor's body sets TMPDIR, so the directory is made where the tests' other files
    // go.
    std::string name = scratch() + "/srtgen_test.XXXXXX";
    std::vector<char> buf{ name.begin(), name.end() + 1 };
    // mkdtemp returns the buffer it was given, so path points into buf and is good as long as buf
    // is left alone. It is null if the directory could not be made.
    const char *path = mkdtemp(buf.data());
    // Full paths of the files the test knows about. The destructor removes them, and others()
    // leaves them out.
    std::vector<std::string> files;

    // TMPDIR, for srtgen's temporary file, while it lasts
    cost_dir()
    {
        EXPECT_TRUE(path);
        // Child processes inherit the environment, so srtgen puts its temporary file here, where
        // others() can see whether it was left behind.
        setenv("TMPDIR", path, 1);
    }
    ~cost_dir()
    {
        // A listed file need not exist: a name from file() may have been used by no one, and
        // remove then simply fails.
        for (const std::string &f : files)
            remove(f.c_str());
        rmdir(path);
        unsetenv("TMPDIR");
    }
    // A file of the directory's own, by its name.
    std::string file(const char *name)
    {
        // Notes the name and creates nothing. The file appears when a script writes to it.
        files.push_back(std::string(path) + "/" + name);
        return files.back();
    }
    std::string script(const char *name, const std::string &body)
    {
        std::string p = std::string(path) + "/" + name;
        FILE *f = fopen(p.c_str(), "w");
        EXPECT_TRUE(f);
        // The body runs under /bin/sh, with the candidate's file as $1.
        fprintf(f, "#!/bin/sh\n%s\n", body.c_str());
        fclose(f);
        // fopen creates the file without execute permission, and srtgen could not run it as a
        // program.
        chmod(p.c_str(), 0755);
        // Noted like the names from file(), so that others() doesn't take the script for a
        // leftover.
        files.push_back(p);
        return p;
    }
    // What is in the directory besides the files above.
    std::vector<std::string> others() const
    {
        std::vector<std::string> out;
        DIR *d = opendir(path);
        // If the directory can't be opened, d is null and the result is an empty list.
        for (dirent *e; d && (e = readdir(d));) {
            std::string n = std::string(path) + "/" + e->d_name;
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..") &&
                std::find(files.begin(), files.end(), n) == files.end())
                out.push_back(e->d_name);
        }
        if (d)
            closedir(d);
        return out;
    }
};

// Counts the places where code occurs in text. Given "q = 4'b0100;", it tells how many arms of a
// case form select digit +1.
static int arms_of(const std::string &text, const char *code)
{
    int n = 0;
    for (size_t i = 0; (i = text.find(code, i)) != std::string::npos; i++)
        n++;
    return n;
}

// --cost runs a program on each candidate in a temporary file of its own and
// prints the table it rates least; a program that fails stops srtgen.
TEST(Srtgen, CostProgram)
{
    cost_dir dir;
    // fewer arms on digit +1 is better: the climb must cut them
    std::string plus_ones = dir.script("plus_ones", "grep -c \"q = 4'b0100;\" \"$1\"");
    run_result base = gen(""), c = gen("--cost " + plus_ones + " --tries 6"),
               k = gen("--cost " + plus_ones + " --tries 6 --constants");
    ASSERT_EQ(c.status, 0) << c.err;
    ASSERT_EQ(k.status, 0) << k.err;
    EXPECT_EQ(c.err, "");
    EXPECT_LT(arms_of(c.out, "q = 4'b0100;"), arms_of(base.out, "q = 4'b0100;"));
    srt_model m;
    srt_table tc, tk;
    read_error e{};
    ASSERT_TRUE(read_table(c.out, m, &tc, &e));
    ASSERT_TRUE(read_table(k.out, m, &tk, &e));
    EXPECT_TRUE(proven(tc));
    EXPECT_EQ(tc.digit, tk.digit);
    EXPECT_EQ(dir.others(), std::vector<std::string>{});
    // the same table when the program rates everything alike
    EXPECT_EQ(gen("--cost " + dir.script("same", "echo ' 7 '")).out, base.out);

    std::string seen = dir.file("seen");
    std::string failing = dir.script("failing", "echo 5; exit 3");
    std::string chatty = dir.script("chatty", "echo 12 cells");
    std::string counting = dir.script("counting", "echo \"$1\" >>" + seen + "; echo 1");
    static const struct {
        const char *args;
        std::string err;
        int status;
    } cases[] = {
        { "--cost /nonexistent/prog", "srtgen: cannot run /nonexistent/prog: No such file or directory\n", 2 },
        { "--cost FAILING", "srtgen: FAILING failed (exit 3)\n", 2 },
        { "--cost CHATTY", "srtgen: CHATTY: printed \"12 cells\", not a cost (one whole number)\n", 2 },
        { "--cost COUNTING --tries 4", "", 0 },
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.args);
        std::string args = t.args, err = t.err;
        for (auto *s : { &args, &err })
            for (auto [name, path] : { std::pair<std::string, std::string>{ "FAILING", failing },
                                       { "CHATTY", chatty }, { "COUNTING", counting } })
                for (size_t i; (i = s->find(name)) != std::string::npos;)
                    s->replace(i, name.size(), path);
        run_result r = gen(args);
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(r.status, t.status);
        EXPECT_EQ(r.out, t.status ? "" : base.out);
        EXPECT_EQ(dir.others(), std::vector<std::string>{});
    }
    // four runs, on one temporary file of srtgen's own in TMPDIR
    FILE *f = fopen(seen.c_str(), "r");
    ASSERT_TRUE(f);
    std::vector<std::string> files;
    for (char line[256]; fgets(line, sizeof line, f);)
        files.push_back(line);
    fclose(f);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].rfind(std::string(dir.path) + "/srtgen-", 0), 0u) << files[0];
    EXPECT_EQ(std::count(files.begin(), files.end(), files[0]), 4);
    // no room for the temporary file
    setenv("TMPDIR", "/nonexistent", 1);
    run_result r = gen("--cost " + counting);
    EXPECT_EQ(r.err, "srtgen: /nonexistent/srtgen-XXXXXX: No such file or directory\n");
    EXPECT_EQ(r.status, 1);
}

// The process numbers in a file, in the order written. A file that isn't there yet gives an empty
// list, which lets a caller ask again until it appears.
static std::vector<pid_t> pids_in(const std::string &path)
{
    std::vector<pid_t> out;
    FILE *f = fopen(path.c_str(), "r");
    for (int pid; f && fscanf(f, "%d", &pid) == 1;)
        out.push_back(pid);
    if (f)
        fclose(f);
    return out;
}

// A program that never answers ends within --timeout, its whole process
// group with it, given SIGTERM first to tidy up after itself; one that
// exits and leaves a child in the background holding its output is read
// to what it wrote, and the child ends too.
TEST(Srtgen, CostProgramTimeLimit)
{
    cost_dir dir;
    std::string pids = dir.file("pids");
    std::string never = dir.script("never", "sleep 30 & echo $! >>" + pids + "; echo $$ >>" + pids + "; exec sleep 30");
    std::string behind = dir.script("behind", "sleep 30 & echo $! >>" + pids + "; echo 5");
    std::string silent = dir.script("silent", "sleep 30 & echo $! >>" + pids);
    // its own temporary file, which only its cleanup removes
    std::string own = std::string(dir.path) + "/own";
    std::string tidy = dir.script("tidy", "trap 'rm -f " + own + "; exit 1' TERM; touch " + own +
                                              "; sleep 30 & echo $! >>" + pids + "; echo $$ >>" + pids + "; wait");
    run_result base = gen("");
    static const struct {
        int prog;  // never, behind, silent
        const char *args, *err;
        int status;
    } cases[] = {
        { 0, "--timeout 1", "no answer in 1 s", 2 },
        { 0, "--timeout 1 --tries 5", "no answer in 1 s", 2 },
        { 1, "--timeout 20 --tries 3", "", 0 },
        { 2, "--timeout 20", "printed \"\", not a cost (one whole number)", 2 },
        { 3, "--timeout 1", "no answer in 1 s", 2 },
    };
    const std::string *progs[] = { &never, &behind, &silent, &tidy };
    for (const auto &c : cases) {
        const std::string &prog = *progs[c.prog];
        SCOPED_TRACE(prog + " " + c.args);
        remove(pids.c_str());
        auto t0 = std::chrono::steady_clock::now();
        run_result r = gen("--cost " + prog + " " + c.args);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_EQ(r.err, *c.err ? "srtgen: " + prog + ": " + c.err + "\n" : "");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.status ? "" : base.out);
        EXPECT_LT(s, c.prog == 0 || c.prog == 3 ? 5 : 10);
        std::vector<pid_t> left = pids_in(pids);
        static const size_t started[] = { 2, 3, 1, 2 };
        EXPECT_EQ(left.size(), started[c.prog]);
        for (pid_t pid : left)
            EXPECT_TRUE(ended(pid, 2)) << pid;
        // tidy's own file among them, when it did not get to remove it
        EXPECT_EQ(dir.others(), std::vector<std::string>{});
    }
}

// SIGTERM or SIGINT in the middle of a climb ends the cost program and
// removes the temporary file: exit status 128 + the signal.
TEST(Srtgen, CostProgramSignal)
{
    cost_dir dir;
    std::string pidfile = dir.file("pid");
    dir.file("pid.new");
    std::string waits = dir.script("waits", "echo $$ >" + pidfile + ".new && mv " + pidfile + ".new " + pidfile +
                                                "; exec sleep 30");
    for (int sig : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(sig);
        remove(pidfile.c_str());
        pid_t gen_pid = fork();
        if (gen_pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(srtgen.c_str(), srtgen.c_str(), "--cost", waits.c_str(), (char *)nullptr);
            _exit(127);
        }
        ASSERT_GT(gen_pid, 0);
        std::vector<pid_t> prog;
        for (int i = 0; i < 1000 && prog.empty(); i++) {
            usleep(10000);
            prog = pids_in(pidfile);
        }
        ASSERT_EQ(prog.size(), 1u);
        kill(gen_pid, sig);
        int ws = 0;
        ASSERT_EQ(waitpid(gen_pid, &ws, 0), gen_pid);
        ASSERT_TRUE(WIFEXITED(ws));
        EXPECT_EQ(WEXITSTATUS(ws), 128 + sig);
        EXPECT_TRUE(ended(prog[0], 2));
        EXPECT_EQ(dir.others(), std::vector<std::string>{});
    }
}

// srtgen --cost yosys-cells stopped by SIGTERM or SIGINT while Yosys runs
// (a fake one that leaves a child and a file in its TMPDIR): yosys-cells
// is given time to end Yosys's group and remove its folder, so nothing of
// either is left.
TEST(Srtgen, CostYosysCellsSignal)
{
    cost_dir dir;
    std::string pids = dir.file("pids"), log = dir.file("pids.new");
    dir.script("yosys", "mkdir \"$TMPDIR/yosys-abc-1\" && touch \"$TMPDIR/yosys-abc-1/x\"; sleep 3000 & echo $! >" +
                            log + "; echo $$ >>" + log + "; mv " + log + " " + pids + "; exec sleep 3000");
    for (int sig : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(sig);
        remove(pids.c_str());
        pid_t gen_pid = fork();
        if (gen_pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            setenv("PATH", (std::string(dir.path) + ":/usr/bin:/bin").c_str(), 1);
            execl(srtgen.c_str(), srtgen.c_str(), "--cost", YOSYS_CELLS_PATH, (char *)nullptr);
            _exit(127);
        }
        ASSERT_GT(gen_pid, 0);
        std::vector<pid_t> yosys;
        for (int i = 0; i < 1000 && yosys.size() < 2; i++) {
            usleep(10000);
            yosys = pids_in(pids);
        }
        ASSERT_EQ(yosys.size(), 2u);
        kill(gen_pid, sig);
        int ws = 0;
        ASSERT_EQ(waitpid(gen_pid, &ws, 0), gen_pid);
        ASSERT_TRUE(WIFEXITED(ws));
        EXPECT_EQ(WEXITSTATUS(ws), 128 + sig);
        for (pid_t p : yosys)
            EXPECT_TRUE(ended(p, 2)) << p;
        EXPECT_EQ(dir.others(), std::vector<std::string>{});
    }
}

// On a terminal, the climb shows its tries and least cost on one line,
// rewritten in place and wiped at the end; the table goes to standard
// output alone.
TEST(Srtgen, CostProgressOnATerminal)
{
    cost_dir dir;
    // Each try is a new process, so the count is kept in a file. The first run finds none, starts
    // from 10 and prints 9.
    std::string counter = dir.file("n");
    // 9, 8, 7, ...: every try is the least so far
    std::string falling = dir.script("falling", "n=$(cat " + counter + " 2>/dev/null || echo 10); n=$((n - 1)); "
                                                "echo $n >" + counter + "; echo $n");
    // A pseudo-terminal stands in for the screen: srtgen writes to the slave side, and the test
    // reads at the master. O_NOCTTY keeps it from becoming the test's controlling terminal.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    // The slave side can't be opened until it has been unlocked.
    ASSERT_EQ(unlockpt(master), 0);
    std::string slave = ptsname(master);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
        int tty = open(slave.c_str(), O_RDWR | O_NOCTTY);
        // Standard error alone is the terminal and standard output is a pipe, as when a user sends
        // the table to a file. The progress line must appear even so.
        dup2(tty, 2);
        dup2(out[1], 1);
        close(out[0]);
        execl(srtgen.c_str(), srtgen.c_str(), "--cost", falling.c_str(), "--tries", "3", (char *)nullptr);
        _exit(127);
    }
    // The parent's copy of the write end has to go, or the read loop below would wait for an end
    // of file that can't come.
    close(out[1]);
    std::string table, shown;
    char buf[65536];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        table.append(buf, n);
    close(out[0]);
    int ws = 0;
    waitpid(pid, &ws, 0);
    // what the terminal got, now that no one else holds it
    fcntl(master, F_SETFL, O_NONBLOCK);
    // Ends when read returns an error or nothing; with O_NONBLOCK an empty terminal doesn't make
    // it wait.
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
        shown.append(buf, n);
    close(master);
    EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
    std::string want;
    // Try i costs 10 - i, the least so far, so the three lines end in 9, 8 and 7. Each is followed
    // by a return, as many spaces as it has characters and another return, which leaves the line
    // blank and the cursor at its start.
    for (int i = 1; i <= 3; i++) {
        std::string line = "srtgen: " + std::to_string(i) + " of 3 tries, least cost " + std::to_string(10 - i);
        want += line + "\r" + std::string(line.size(), ' ') + "\r";
    }
    EXPECT_EQ(shown, want);
    srt_table t;
    read_error e{};
    // The text from the pipe must read as a table of the default model, so none of the progress
    // went to standard output.
    EXPECT_TRUE(read_table(table, srt_model(), &t, &e)) << e.what;
}
