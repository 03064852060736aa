// srtgen end to end, and its printers and search: proven tables, the width front, messages.
#include "cost.h"
#include "diagram.h"
#include "model.h"
#include "print.h"
#include "run.h"
#include "srt_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

static const std::string srtgen = SRTGEN_PATH;
static const std::string srtcheck = SRTCHECK_PATH;
static const std::string plagen = PLAGEN_PATH;

static std::vector<std::string> split(const std::string &s)
{
    std::vector<std::string> w;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find(' ', i);
        if (j == std::string::npos)
            j = s.size();
        if (j > i)
            w.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return w;
}

static run_result gen(const std::string &args, run_options o = {})
{
    std::vector<std::string> argv = split(args);
    argv.insert(argv.begin(), srtgen);
    return run(argv, o);
}

// The model that the options describe, as srtgen and srtcheck read them.
struct grid_model {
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
    for (size_t i = 0; i < th.size(); i++)
        if (i % per_row != 0 && th[i] >= th[i - 1])
            return false;
    return true;
}

// Both forms are the search's thresholds and read back to one table that the
// exact check proves, and srtcheck with the same options says so.
TEST(Srtgen, GridTablesProvenInBothForms)
{
    for (const grid_model &g : grid) {
        SCOPED_TRACE(g.args);
        run_result c = gen(g.args), k = gen(std::string(g.args) + " --constants");
        ASSERT_EQ(c.status, 0) << c.err;
        ASSERT_EQ(k.status, 0) << k.err;
        std::vector<int> th;
        ASSERT_TRUE(least_logic_thresholds(g.m, &th));
        EXPECT_EQ(k.out, constants_form(g.m, th));
        srt_table tc;
        read_error e{};
        ASSERT_TRUE(read_table(c.out, g.m, &tc, &e)) << e.line << ": " << e.what;
        EXPECT_FALSE(tc.constants);
        EXPECT_EQ(tc.digit, table_from_thresholds(g.m, th).digit);
        EXPECT_TRUE(proven(tc));
        // what was read prints again byte for byte
        EXPECT_EQ(case_form(tc), c.out);
        std::vector<const std::string *> texts = { &c.out };
        // equal thresholds (a digit that no estimate selects) are the case
        // form's alone for this build's constants reader
        if (strictly_falling(th, 2 * g.m.a)) {
            srt_table tk;
            ASSERT_TRUE(read_table(k.out, g.m, &tk, &e)) << e.line << ": " << e.what;
            EXPECT_TRUE(tk.constants);
            EXPECT_EQ(tc.digit, tk.digit);
            texts.push_back(&k.out);
        }
        for (const std::string *text : texts) {
            char path[] = "/tmp/srtgen_test.XXXXXX";
            int fd = mkstemp(path);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, text->data(), text->size()), (ssize_t)text->size());
            close(fd);
            std::vector<std::string> argv = split(g.args);
            argv.insert(argv.begin(), srtcheck);
            argv.push_back(path);
            run_result r = run(argv);
            remove(path);
            EXPECT_EQ(r.status, 0) << r.out << r.err;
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
    ASSERT_EQ(g.out.size(), p.out.size());
    size_t at = 0;
    int arms = 0;
    while ((at = p.out.find(": q = 4'b", at)) != std::string::npos) {
        at += 9;
        for (size_t i = at; i < at + 4; i++)
            p.out[i] = g.out[i];
        arms++;
    }
    EXPECT_EQ(arms, 1024);
    EXPECT_EQ(g.out, p.out);
}

TEST(Srtgen, Printers)
{
    srt_model m = model(2, 1, 1, 1, 3, false);
    std::vector<int> th = { 0, -1, 1, -1 };
    EXPECT_EQ(case_form(table_from_thresholds(m, th)), "\tcase({D[5:5],Wmsbs})\n"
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
                                                       "\tendcase\n");
    EXPECT_EQ(constants_form(m, th), "# the least estimate of each digit, in units of 2^-1, one row per D[5:5]\n"
                                     "# m_1  m_0\n"
                                     "    0   -1  # 0\n"
                                     "    1   -1  # 1\n");
    // columns as wide as their widest entry; the divisor field past D[0]
    m = model(4, 2, 8, 4, 7, true);
    std::vector<int> wide(4 << 8, 0);
    for (size_t i = 0; i < wide.size(); i += 4)
        wide[i] = 64, wide[i + 1] = 10, wide[i + 2] = -100, wide[i + 3] = -640;
    std::string text = constants_form(m, wide);
    EXPECT_EQ(text.substr(0, text.find("# 00000001") - 24), "# the least estimate of each digit, in units of 2^-4, one row per D[5:-2]\n"
                                                      "# m_2  m_1   m_0  m_-1\n"
                                                      "   64   10  -100  -640  # 00000000\n");
    EXPECT_EQ(divisor_field(model(4, 2, 12, 4, 7, true)), "D[5:-6]");
    // no divisor bits: the estimate alone is the key
    m = model(2, 1, 0, 1, 2, false);
    th = { 0, -1 };
    EXPECT_EQ(case_form(table_from_thresholds(m, th)), "\tcase(Wmsbs)\n"
                                                       "\t\t2'b00: q = 2'b01;\n"
                                                       "\t\t2'b01: q = 2'b01;\n"
                                                       "\t\t2'b10: q = 2'b11;\n"
                                                       "\t\t2'b11: q = 2'b00;\n"
                                                       "\tendcase\n");
    EXPECT_EQ(constants_form(m, th), "# the least estimate of each digit, in units of 2^-1, for every divisor\n"
                                     "# m_1  m_0\n"
                                     "    0   -1\n");
}

TEST(Srtgen, Widths)
{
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
        // the other widths do not count
        { "-r 8 -a 5 -d 9 -w 3", "           4              5              9\n"
                                 "           5              4              8\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        run_result r = gen(std::string(c.args) + " --widths");
        EXPECT_EQ(r.out, std::string("divisor bits  fraction bits  estimate bits\n") + c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

// One width below a point of the front admits no table; the message names the front.
TEST(Srtgen, BelowTheFront)
{
    static const struct {
        const char *args, *err;
    } cases[] = {
        { "-d 2", "srtgen: no table exists for radix 4, digits -2..2, 2 divisor bits, a 7-bit carry-save "
                  "estimate with 4 fraction bits; the smallest widths that work: -d 3 -f 4 -w 7\n" },
        { "-f 3 -w 6", "srtgen: no table exists for radix 4, digits -2..2, 3 divisor bits, a 6-bit carry-save "
                       "estimate with 3 fraction bits; the smallest widths that work: -d 3 -f 4 -w 7\n" },
        { "-f 2 -w 5 -n", "srtgen: no table exists for radix 4, digits -2..2, 3 divisor bits, a 5-bit non-redundant "
                          "estimate with 2 fraction bits; the smallest widths that work: -d 3 -f 3 -w 6\n" },
        { "-r 2 -d 1 -f 0 -w 3", "srtgen: no table exists for radix 2, digits -1..1, 1 divisor bits, a 3-bit "
                                 "carry-save estimate with 0 fraction bits; the smallest widths that work: "
                                 "-d 0 -f 1 -w 4\n" },
        { "-r 8 -a 7 -d 5 -f 2 -w 7 --constants",
          "srtgen: no table exists for radix 8, digits -7..7, 5 divisor bits, a 7-bit carry-save estimate with "
          "2 fraction bits; the smallest widths that work: -d 3 -f 3 -w 8, -d 6 -f 2 -w 7\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        run_result r = gen(c.args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 1);
    }
}

// Whether a row of digits that never fall exists for every row: the least
// admissible digit at each reachable estimate, rising, leaves the most room.
static bool monotone_table_exists(const srt_model &m)
{
    int half = 1 << (m.wbits - 1);
    for (int row = 0; row < 1 << m.dbits; row++) {
        int last = -m.a;
        for (int e = -half; e < half; e++) {
            int key = make_key(m, row, e);
            if (!key_reachable(m, key))
                continue;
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
    static const struct {
        int radix, a;
    } shapes[] = { { 2, 1 }, { 4, 2 }, { 4, 3 } };
    int found = 0, none = 0;
    for (const auto &s : shapes) {
        for (bool cs : { true, false }) {
            for (int d = 0; d <= 3; d++) {
                for (int f = 0; f <= 4; f++) {
                    srt_model m = model(s.radix, s.a, d, f, 1, cs);
                    while (!model_error(m).empty())
                        m.wbits++;
                    SCOPED_TRACE(testing::Message() << "-r " << s.radix << " -a " << s.a << " -d " << d << " -f " << f
                                                    << " -w " << m.wbits << (cs ? "" : " -n"));
                    std::vector<int> th;
                    bool exists = monotone_table_exists(m);
                    EXPECT_EQ(table_exists(m), exists);
                    EXPECT_EQ(least_logic_thresholds(m, &th), exists);
                    if (exists) {
                        EXPECT_TRUE(proven(table_from_thresholds(m, th)));
                    }
                    (exists ? found : none)++;
                }
            }
        }
    }
    EXPECT_GT(found, 20);
    EXPECT_GT(none, 20);
}

// With --fill safe, every unreachable key has the digit of the nearest
// reachable key of its row (either, when two are as near).
TEST(Srtgen, FillSafe)
{
    int dont_care = 0;
    for (const grid_model &g : grid) {
        SCOPED_TRACE(g.args);
        run_result r = gen(std::string(g.args) + " --fill safe");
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
    srt_model m;
    std::vector<int> th;
    ASSERT_TRUE(least_logic_thresholds(m, &th));
    srt_table p;
    read_error e{};
    ASSERT_TRUE(read_table(run({ plagen }).out, m, &p, &e));
    EXPECT_LT(logic_cost(table_from_thresholds(m, th)), logic_cost(p));
    // the fewest distinct thresholds per column: two for m_1 and m_0
    for (int j : { 1, 2 }) {
        std::vector<int> seen;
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
        { "-x", "srtgen: unknown option -x\n" },
        { "-d", "srtgen: option -d needs a value\n" },
        { "-d x", "srtgen: -d x: not a whole number of up to six digits\n" },
        { "-r 3", "srtgen: radix 3: must be 2, 4 or 8\n" },
        { "-a 1", "srtgen: largest digit 1: rho = 1/3 is not in (1/2, 1]\n" },
        { "-r 8 --widths -a 3", "srtgen: largest digit 3: rho = 3/7 is not in (1/2, 1]\n" },
        { "-d 13", "srtgen: divisor bits 13: must be 0 to 12\n" },
        { "-w 6", "srtgen: the reachable estimate 42 (y = 42/16) does not fit in 6 bits: it would wrap around\n" },
        { "--fill nearest", "srtgen: --fill nearest: least or safe\n" },
        { "--code gray", "srtgen: --code gray: onehot or signed\n" },
        { "-r 2 --code onehot", "srtgen: --code onehot: the one-hot code is radix 4's, with digits -2..+2\n" },
        { "table.v", "srtgen: no operands: table.v\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        run_result r = gen(c.args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 2);
    }
    run_result h = gen("--help");
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out.substr(0, 24), "usage: srtgen [options]\n");
    EXPECT_EQ(gen("--version").out, "srtgen (SRT divider toolkit) 1.0\n");
    // --fill least is the default
    EXPECT_EQ(gen("--fill least").out, gen("").out);
}

TEST(Srtgen, WriteErrors)
{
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
        o.out = c.where;
        run_result r = gen(c.args, o);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 1);
    }
}

TEST(Srtgen, Svg)
{
    char dir[] = "/tmp/srtgen_test.XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string path = std::string(dir) + "/d.svg";
    run_result r = gen("-r 2 -d 1 -f 1 -w 4 --svg " + path);
    EXPECT_EQ(r.status, 0);
    FILE *f = fopen(path.c_str(), "r");
    ASSERT_TRUE(f);
    std::string svg;
    for (int ch; (ch = fgetc(f)) != EOF;)
        svg += (char)ch;
    fclose(f);
    remove(path.c_str());
    rmdir(dir);
    srt_table t;
    read_error e{};
    ASSERT_TRUE(read_table(r.out, model(2, 1, 1, 1, 4, true), &t, &e));
    EXPECT_EQ(svg, svg_diagram(t));
}

// The thresholds that differ between two tables.
static int distance(const std::vector<int> &a, const std::vector<int> &b)
{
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
    far[3 * 4 + 2] = -7;
    far[6 * 4 + 0] = 20;
    far[7 * 4 + 0] = 24;
    ASSERT_TRUE(proven(table_from_thresholds(m, far)));
    // two thresholds away, where each of the two moves alone costs more
    std::vector<int> pair = start;
    pair[4 * 4 + 0] = 18;
    pair[5 * 4 + 0] = 20;
    ASSERT_TRUE(proven(table_from_thresholds(m, pair)));

    static const struct {
        const char *what;
        int target;  // 0: far, by distance; 1: pair, alone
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
        measure cost_of = [&](const std::vector<int> &th, long long *x) {
            calls++;
            all_proven = all_proven && proven(table_from_thresholds(m, th));
            *x = c.target == 0 ? distance(th, want) : th == want ? 0 : 5 + distance(th, start);
            return true;
        };
        std::vector<int> th = start;
        long long cost = -1;
        ASSERT_TRUE(measured_climb(m, &th, c.tries, cost_of, &cost));
        EXPECT_TRUE(all_proven);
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
    EXPECT_FALSE(measured_climb(m, &th, 100, [&](const std::vector<int> &, long long *x) {
        *x = 10 - calls;
        return ++calls < 3;
    }, &cost));
    EXPECT_EQ(calls, 3);
}

// A directory of its own with cost programs in it, removed at the end.
struct cost_dir {
    char path[32] = "/tmp/srtgen_test.XXXXXX";
    std::vector<std::string> files;

    cost_dir() { EXPECT_TRUE(mkdtemp(path)); }
    ~cost_dir()
    {
        for (const std::string &f : files)
            remove(f.c_str());
        rmdir(path);
    }
    std::string script(const char *name, const std::string &body)
    {
        std::string p = std::string(path) + "/" + name;
        FILE *f = fopen(p.c_str(), "w");
        EXPECT_TRUE(f);
        fprintf(f, "#!/bin/sh\n%s\n", body.c_str());
        fclose(f);
        chmod(p.c_str(), 0755);
        files.push_back(p);
        return p;
    }
    // What is in the directory besides the files above.
    std::vector<std::string> others() const
    {
        std::vector<std::string> out;
        DIR *d = opendir(path);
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
    setenv("TMPDIR", dir.path, 1);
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

    std::string seen = std::string(dir.path) + "/seen";
    std::string failing = dir.script("failing", "echo 5; exit 3");
    std::string chatty = dir.script("chatty", "echo 12 cells");
    std::string counting = dir.script("counting", "echo \"$1\" >>" + seen + "; echo 1");
    dir.files.push_back(seen);
    static const struct {
        const char *args;
        std::string err;
        int status;
    } cases[] = {
        { "--cost /nonexistent/prog", "srtgen: /nonexistent/prog: cannot run: No such file or directory\n", 2 },
        { "--cost FAILING", "srtgen: FAILING: exit status 3\n", 2 },
        { "--cost CHATTY", "srtgen: CHATTY: printed \"12 cells\", not a cost (one whole number)\n", 2 },
        { "--cost", "srtgen: option --cost needs a value\n", 2 },
        { "--tries 0", "srtgen: --tries 0: a whole number from 1 to 999999\n", 2 },
        { "--tries 1e3", "srtgen: --tries 1e3: a whole number from 1 to 999999\n", 2 },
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
    unsetenv("TMPDIR");
}
