// The command-line module's messages: refused options named for what is wrong
// with them (in the module, and through each program's own table), quoted
// input that keeps the byte at fault, names that show.
#include "cli.h"
#include "run.h"

#include <climits>
#include <getopt.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A table like the programs' own: --code and --cost take values,
// --constants and --margins none; --verbose and --verbosely are one option.
static const option longs[] = {
    { "code", required_argument, nullptr, 1 },
    { "constants", no_argument, nullptr, 2 },
    { "cost", required_argument, nullptr, 3 },
    { "margins", no_argument, nullptr, 4 },
    { "verbose", no_argument, nullptr, 5 },
    { "verbosely", no_argument, nullptr, 5 },
    { "help", no_argument, nullptr, 'h' },
    { nullptr, 0, nullptr, 0 },
};

// The first line on stderr for args, parsed as a main does, with or without
// the table given to option_error; "" when getopt takes every option.
static std::string refusal(std::vector<std::string> args, bool with_table)
{
    args.insert(args.begin(), "prog");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    cli_program("prog");
    optind = 0; // glibc starts afresh
    opterr = 0;
    testing::internal::CaptureStderr();
    int c, status = 0;
    while (status == 0 && (c = getopt_long((int)args.size(), argv.data(), ":nh", longs, nullptr)) != -1) {
        if (c == '?' || c == ':')
            status = option_error(c, argv.data(), with_table ? longs : nullptr);
    }
    std::string err = testing::internal::GetCapturedStderr();
    if (status == 0)
        return err;
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err.substr(err.find('\n')), "\nTry 'prog --help' for more information.\n");
    return err.substr(0, err.find('\n'));
}

TEST(Cli, RefusedOptionsSayWhatIsWrong)
{
    static const struct {
        std::vector<std::string> args;
        const char *with_table, *without; // without: no table, the option named alone
    } cases[] = {
        { { "--margins=yes" }, "prog: option \"--margins\" takes no value", "prog: unknown option \"--margins\"" },
        { { "--marg=" }, "prog: option \"--margins\" takes no value", "prog: unknown option \"--marg\"" },
        { { "--help=1" }, "prog: option \"--help\" takes no value", "prog: unknown option \"--help\"" },
        { { "--constants=1", "-n" }, "prog: option \"--constants\" takes no value",
          "prog: unknown option \"--constants\"" },
        { { "--co", "x" }, "prog: option \"--co\" is ambiguous: --code, --constants, --cost",
          "prog: unknown option \"--co\"" },
        { { "--c=1" }, "prog: option \"--c\" is ambiguous: --code, --constants, --cost",
          "prog: unknown option \"--c\"" },
        // abbreviations that getopt takes: one option, or two names of one
        { { "--cod", "x", "--cons", "--verb", "--marg" }, "", "" },
        { { "--verbo=1" }, "prog: option \"--verbose\" takes no value", "prog: unknown option \"--verbo\"" },
        // what the table does not change
        { { "--frob" }, "prog: unknown option \"--frob\"", "prog: unknown option \"--frob\"" },
        { { "--frob=1" }, "prog: unknown option \"--frob\"", "prog: unknown option \"--frob\"" },
        { { "--cost" }, "prog: option \"--cost\" needs a value", "prog: option \"--cost\" needs a value" },
        { { "--cos" }, "prog: option \"--cos\" needs a value", "prog: option \"--cos\" needs a value" },
        { { "-nx" }, "prog: unknown option \"-x\"", "prog: unknown option \"-x\"" },
        { { "--" }, "", "" },
        { { "--=1" }, "prog: unknown option \"--\"", "prog: unknown option \"--\"" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(refusal(c.args, true), c.with_table);
        EXPECT_EQ(refusal(c.args, false), c.without);
    }
}

// Each newer program hands its own long options to option_error: a value
// given to one that takes none, and an abbreviation of several (named in
// order, whatever the program's table has), are usage errors that say so.
TEST(Cli, ProgramsSayWhatIsWrong)
{
    static const struct {
        const char *path, *name;
        std::vector<std::string> args;
        const char *what;
    } cases[] = {
        { SRTCHECK_PATH, "srtcheck", { "--margins=yes" }, "option \"--margins\" takes no value" },
        { SRTCHECK_PATH, "srtcheck", { "--marg=" }, "option \"--margins\" takes no value" },
        { SRTGEN_PATH, "srtgen", { "--constants=1" }, "option \"--constants\" takes no value" },
        { SRTGEN_PATH, "srtgen", { "--co", "x" }, "option \"--co\" is ambiguous: --code, --constants, --cost" },
        { SRTGEN_PATH, "srtgen", { "--cost" }, "option \"--cost\" needs a value" },
        { DIVVEC_PATH, "divvec", { "--score=x" }, "option \"--score\" takes no value" },
        { DIVVEC_PATH, "divvec", { "--co=1" }, "option \"--co\" is ambiguous: --code, --count" },
        { SRTPROVE_PATH, "srtprove", { "--run=1" }, "option \"--run\" takes no value" },
        { SRTPROVE_PATH, "srtprove", { "--r", "x" }, "option \"--r\" is ambiguous: --rtl, --run" },
        { SRTDIV_PATH, "srtdiv", { "--help=1" }, "option \"--help\" takes no value" },
        { SRTDIV_PATH, "srtdiv", { "--par=0", "7", "2" }, "option \"--params\" takes no value" },
        { YOSYS_CELLS_PATH, "yosys-cells", { "--w=1", "t.vh" }, "option \"--wrap\" takes no value" },
        { CLOCKS_PATH, "clocks", { "--version=2" }, "option \"--version\" takes no value" },
        // what no table changes
        { SRTGEN_PATH, "srtgen", { "--frob=1" }, "unknown option \"--frob\"" },
        { SRTCHECK_PATH, "srtcheck", { "-nx" }, "unknown option \"-x\"" },
    };
    for (const auto &c : cases) {
        std::vector<std::string> argv = { c.path };
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        run_result r = run(argv);
        SCOPED_TRACE(std::string(c.name) + " " + c.args[0]);
        EXPECT_EQ(r.err, std::string(c.name) + ": " + c.what + "\nTry '" + c.name + " --help' for more information.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 2);
    }
}

TEST(Cli, QuotesKeepTheByteAtFault)
{
    const std::string line64 = "0000000000000007_0000000000000003_000000000000000z"; // 50 bytes
    const std::string long_line(100, 'a');
    static const struct {
        const std::string *s;
        size_t max, at;
        const char *want;
    } cases[] = {
        // a whole vector line fits the default
        { &line64, 64, std::string::npos, "\"0000000000000007_0000000000000003_000000000000000z\"" },
        // cut short, the quote ends at the byte at fault, with 8 after it
        { &line64, 10, 49, "...\"000000000z\"" },
        { &line64, 20, 30, "...\"00000000000003_00000\"..." },
        // a byte within the first max needs no cut around it
        { &line64, 20, 5, "\"0000000000000007_000\"..." },
        { &long_line, 64, std::string::npos, nullptr },
        { &long_line, 4, 99, "...\"aaaa\"" },
        { &long_line, 4, 100, "\"aaaa\"..." }, // at beyond the end: as if not given
    };
    for (const auto &c : cases) {
        std::string got = shown(*c.s, c.max, c.at);
        if (c.want)
            EXPECT_EQ(got, c.want);
        else
            EXPECT_EQ(got, "\"" + std::string(64, 'a') + "\"...");
    }
    EXPECT_EQ(shown("a\"b\\c\x1b\n"), "\"a\\x22b\\x5cc\\x1b\\x0a\"");
    EXPECT_EQ(shown(""), "\"\"");
}

// An empty name shows as "" wherever a name is printed: a file that cannot
// be read or written, and input_error's FILE.
TEST(Cli, EmptyNamesShow)
{
    EXPECT_EQ(name_shown(""), "\"\"");
    EXPECT_EQ(name_shown("a b\tc"), "a b\\x09c");
    EXPECT_EQ(name_shown(std::string(5000, 'x')).size(), (size_t)PATH_MAX + 3);
    cli_program("prog");
    std::string text, why;
    EXPECT_FALSE(read_file("", 100, &text, &why));
    EXPECT_EQ(why, "\"\": No such file or directory");
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_file("", "x"), 1);
    EXPECT_EQ(input_error("", 3, "what"), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "prog: write error: \"\": No such file or directory\nprog: \"\":3: what\n");
}
