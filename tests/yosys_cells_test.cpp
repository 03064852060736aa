// yosys-cells end to end: its wrapper byte for byte, its count, and every exit status, with a real Yosys and fake ones.
#include "run.h"
#include "scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

// Runs the yosys-cells program as a child process and compares its output, error text and exit
// status with exact strings. Tests first place table files in the scratch directory, then start
// the program there through in_scratch(), or through env when PATH or TMPDIR has to differ.
// Wrapper text is checked without running Yosys; the counting path is checked against shell
// scripts standing in for it and, where it is installed, the real one. Most expected texts derive
// from the radix2 table, so a change to it must be carried into radix2_wrapper and the expected
// cell count.
static const std::string cells = YOSYS_CELLS_PATH;

// srtgen -r 2 -d 0 -f 1 -w 4, as it prints it: the model line first.
static const char radix2[] =
    "// model: -r 2 -a 1 -d 0 -w 4 -f 1\n"
    "\tcase(Wmsbs)\n"
    "\t\t4'b0000: q = 2'b01;\n\t\t4'b0001: q = 2'b01;\n\t\t4'b0010: q = 2'b01;\n\t\t4'b0011: q = 2'b01;\n"
    "\t\t4'b0100: q = 2'b01;\n\t\t4'b0101: q = 2'b01;\n\t\t4'b0110: q = 2'b01;\n\t\t4'b0111: q = 2'b01;\n"
    "\t\t4'b1000: q = 2'b11;\n\t\t4'b1001: q = 2'b11;\n\t\t4'b1010: q = 2'b11;\n\t\t4'b1011: q = 2'b11;\n"
    "\t\t4'b1100: q = 2'b11;\n\t\t4'b1101: q = 2'b11;\n\t\t4'b1110: q = 2'b11;\n\t\t4'b1111: q = 2'b00;\n"
    "\tendcase\n";

static const char radix2_wrapper[] =
    "module qsel (\n"
    "    input  wire [3:0] Wmsbs,\n"
    "    output reg  [1:0] q\n"
    ");\n"
    "    always @* begin\n"
    "`include \"%s\"\n"
    "    end\n"
    "endmodule\n";

static std::string wrapper_for(const std::string &name)
{
    // The widths are fixed in the template to suit radix2, 4-bit keys and a 2-bit q, so only the
    // file name is filled in.
    std::string s = radix2_wrapper;
    return s.replace(s.find("%s"), 2, name);
}

static run_result in_scratch(std::vector<std::string> args, run_options o = {})
{
    args.insert(args.begin(), cells);
    o.dir = scratch().c_str();
    return run(args, o);
}

static bool have_yosys()
{
    return system("command -v yosys >/dev/null 2>&1") == 0;
}

// A macro rather than a function, because FAIL and GTEST_SKIP return from the function they stand
// in, and here that must be the test body. With CI set to exactly "true", a missing Yosys fails
// the test instead of skipping it.
#define NEED_YOSYS()                                                                                         \
    if (!have_yosys()) {                                                                                     \
        const char *ci = getenv("CI");                                                                       \
        if (ci && std::string(ci) == "true")                                                                 \
            FAIL() << "yosys is not installed";                                                              \
        GTEST_SKIP() << "yosys is not installed";                                                            \
    }

// The wrapper names the file as given, whatever its name starts with.
TEST(YosysCells, Wrapper)
{
    put_file("-dash.vh", radix2);
    put_file("t.vh", radix2);
    static const struct { std::vector<std::string> args; const char *name; } cases[] = {
        { { "--wrap", "t.vh" }, "t.vh" },
        { { "--wrap", "--", "-dash.vh" }, "-dash.vh" },
        { { "--wrap", "./-dash.vh" }, "./-dash.vh" },
    };
    for (const auto &c : cases) {
        run_result r = in_scratch(c.args);
        EXPECT_EQ(r.out, wrapper_for(c.name)) << c.name;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
    // the divisor field from the header, the widths from the first arm
    put_file("d.vh", "\tcase({D[5:3],Wmsbs})\n\t\t10'b000_0000000: q = 4'b0000;\n\tendcase\n");
    run_result r = in_scratch({ "--wrap", "d.vh" });
    // D[5:3] takes 3 of the key's 10 bits, which leaves 7 for Wmsbs, hence [6:0]; the 4-bit value
    // gives q [3:0]. This file has no model line, so the widths can come only from the table.
    EXPECT_EQ(r.out, "module qsel (\n    input  wire [5:3] D,\n    input  wire [6:0] Wmsbs,\n"
                     "    output reg  [3:0] q\n);\n    always @* begin\n`include \"d.vh\"\n    end\nendmodule\n");
}

// Every status the page documents, and the messages that come with them.
TEST(YosysCells, BadCallsAndFiles)
{
    put_file("t.vh", radix2);
    put_file("q\"uote.vh", radix2);
    put_file("plain.txt", "12 4 -4 -13\n");
    put_file("nul.vh", std::string("\tcase(Wmsbs)\n\0", 14));
    // a model line of three divisor bits over a table of four, and one of a
    // 4-bit estimate over 2-bit keys
    put_file("other.vh", "// model: -r 4 -a 2 -d 3 -w 7 -f 4\n\tcase({D[5:2],Wmsbs})\n"
                         "\t\t11'b0000_0000000: q = 4'b0000;\n\tendcase\n");
    put_file("wide.vh", "// model: -r 2 -a 1 -d 0 -w 4 -f 1\n\tcase(Wmsbs)\n\t\t2'b00: q = 2'b01;\n\tendcase\n");
    // The file with a quote in its name exists, so its error is about the name alone. Unknown
    // short options are reported by their first letter, "-d" for "-dash.vh", but long ones whole.
    // Control and quote bytes in names must come out as visible \x escapes, so that an escape
    // sequence in a name never reaches the terminal.
    static const struct { std::vector<std::string> args; int status; const char *err; } cases[] = {
        { {}, 2, "yosys-cells: no FILE\nTry 'yosys-cells --help' for more information.\n" },
        { { "t.vh", "u.vh" }, 2, "yosys-cells: one FILE at a time: \"u.vh\"\nTry 'yosys-cells --help' for more information.\n" },
        { { "-x", "t.vh" }, 2, "yosys-cells: unknown option \"-x\"\nTry 'yosys-cells --help' for more information.\n" },
        { { "-dash.vh" }, 2, "yosys-cells: unknown option \"-d\"\nTry 'yosys-cells --help' for more information.\n" },
        { { "--wrapped", "t.vh" }, 2, "yosys-cells: unknown option \"--wrapped\"\nTry 'yosys-cells --help' for more information.\n" },
        { { "no.vh" }, 2, "yosys-cells: no.vh: No such file or directory\n" },
        { { "." }, 2, "yosys-cells: .: Is a directory\n" },
        { { "plain.txt" }, 2, "yosys-cells: \"plain.txt\": not a case statement as srtgen prints it\n" },
        { { "nul.vh" }, 2, "yosys-cells: nul.vh:2: a byte 0x00, not text\n" },
        { { "other.vh" }, 2, "yosys-cells: other.vh:2: the header is case({D[5:2],Wmsbs}), but the model's is "
                             "case({D[5:3],Wmsbs})\n" },
        { { "--wrap", "other.vh" }, 2, "yosys-cells: other.vh:2: the header is case({D[5:2],Wmsbs}), but the "
                                       "model's is case({D[5:3],Wmsbs})\n" },
        { { "wide.vh" }, 2, "yosys-cells: wide.vh:3: key \"2'b00\" has 2 bits; the table's keys have 4\n" },
        { { "e\x1b[2J.vh" }, 2, "yosys-cells: e\\x1b[2J.vh: No such file or directory\n" },
        { { "--wrap", "q\"uote.vh" }, 2, "yosys-cells: \"q\\x22uote.vh\": a name that a Verilog `include cannot hold\n" },
    };
    for (const auto &c : cases) {
        run_result r = in_scratch(c.args);
        // The first case has no arguments, and indexing an empty vector is undefined.
        EXPECT_EQ(r.err, c.err) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, c.status);
    }
    run_result r = in_scratch({ "--help" });
    EXPECT_EQ(r.out.substr(0, 33), "usage: yosys-cells [--wrap] FILE\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(in_scratch({ "-h" }).out, r.out);
    r = in_scratch({ "--version" });
    EXPECT_EQ(r.out, "yosys-cells (SRT divider toolkit) 1.0\n");
    run_options full;
    full.out = out_to::dev_full;
    // Both calls succeed with a working stdout, so status 1 here comes from the failed write
    // alone, as distinct from 2 for bad calls and files.
    for (const std::vector<std::string> &args : { std::vector<std::string>{ "--help" }, { "--wrap", "t.vh" } }) {
        r = in_scratch(args, full);
        EXPECT_EQ(r.err, "yosys-cells: write error: No space left on device\n") << args[0];
        EXPECT_EQ(r.status, 1) << args[0];
    }
}

// Yosys missing, failing, or printing no count; each run's wrapper file is
// gone afterwards. The fakes record where they were told to read it.
TEST(YosysCells, YosysThatCannotCount)
{
    put_file("t.vh", radix2);
    std::string dir = scratch();
    std::filesystem::create_directories(dir + "/quiet");
    std::filesystem::create_directories(dir + "/failing");
    std::filesystem::create_directories(dir + "/none");
    // The loop leaves the last argument, the wrapper's path, in last, and $0.arg puts the record
    // beside the script as yosys.arg. PATH will hold only the script's own folder, so it sticks to
    // shell built-ins and names /bin/sh in full.
    put_file("quiet/yosys", "#!/bin/sh\nfor a; do last=$a; done\necho \"$last\" >\"$0.arg\"\necho 'Yosys 0.0'\n", true);
    put_file("failing/yosys", "#!/bin/sh\nfor a; do last=$a; done\necho \"$last\" >\"$0.arg\"\n"
                              "echo 'ERROR: no synthesis here' >&2\nexit 3\n", true);
    // A Yosys that cannot be started or gives no count is status 2; one that runs and fails is
    // status 1, with its own stderr passed through ahead of the message.
    static const struct { const char *path; int status; const char *err; } cases[] = {
        { "none", 2, "yosys-cells: cannot run yosys: No such file or directory\n" },
        { "quiet", 2, "yosys-cells: no cell count in Yosys's output\n" },
        { "failing", 1, "ERROR: no synthesis here\nyosys-cells: yosys failed (exit 3)\n" },
    };
    for (const auto &c : cases) {
        std::string bin = dir + "/" + c.path;
        // env changes PATH and TMPDIR for this child only, leaving the test process and later
        // cases untouched.
        run_result r = run({ "/usr/bin/env", "PATH=" + bin, "TMPDIR=" + dir, cells, dir + "/t.vh" });
        EXPECT_EQ(r.err, c.err) << c.path;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, c.status) << c.path;
        std::ifstream arg(bin + "/yosys.arg");
        std::string wrapped;
        // Only the "none" case may lack a record; for the other two, a missing one means the fake
        // was never started.
        if (std::getline(arg, wrapped)) {
            // rfind with position 0 matches only at the start, so this is a prefix test: the
            // wrapper must have been made in TMPDIR.
            EXPECT_EQ(wrapped.rfind(dir + "/yosys-cells.", 0), 0u) << wrapped;
            EXPECT_FALSE(std::filesystem::exists(wrapped)) << wrapped;
        } else {
            EXPECT_STREQ(c.path, "none");
        }
    }
}

// The count from a real Yosys, for a file whose name starts with a dash in
// a folder whose name has a space and a semicolon (Yosys's own ABC step
// cannot take such a TMPDIR); the wrapper is gone after. A full disk fails
// the write.
TEST(YosysCells, RealYosysCounts)
{
    NEED_YOSYS();
    put_file("-dash.vh", radix2);
    std::filesystem::create_directories(scratch() + "/a b;c");
    std::filesystem::create_directories(scratch() + "/tmp");
    put_file("a b;c/-dash.vh", radix2);
    run_result r = run({ "/usr/bin/env", "TMPDIR=" + scratch() + "/tmp", cells, "--", scratch() + "/a b;c/-dash.vh" });
    EXPECT_EQ(r.out, "4\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // Nothing but this run used the folder, so any entry left in it would be a wrapper or other
    // temporary file not cleaned up.
    EXPECT_TRUE(std::filesystem::is_empty(scratch() + "/tmp"));
    run_options full;
    full.out = out_to::dev_full;
    // Here the count itself succeeds and only printing it fails, which must still give status 1
    // rather than a silent success.
    r = in_scratch({ "./-dash.vh" }, full);
    EXPECT_EQ(r.err, "yosys-cells: write error: No space left on device\n");
    EXPECT_EQ(r.status, 1);
}
