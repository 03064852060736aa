// yosys-cells end to end: its wrapper byte for byte, its count, every exit status, its time limit and signals, with a real Yosys and fake ones.
#include "cost.h"
#include "print.h"
#include "run.h"
#include "scratch.h"
#include "srt_table.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

static const std::string cells = YOSYS_CELLS_PATH;
static const std::string try_help = "Try 'yosys-cells --help' for more information.\n";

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

static std::string replaced(std::string s, const std::string &from, const std::string &to)
{
    for (size_t i = 0; (i = s.find(from, i)) != std::string::npos; i += to.size())
        s.replace(i, from.size(), to);
    return s;
}

// The search's table for m in the case form.
static std::string table_of(const srt_model &m)
{
    std::vector<int> th;
    EXPECT_TRUE(least_logic_thresholds(m, &th));
    return case_form(table_from_thresholds(m, th));
}

static srt_model model_of(int radix, int a, int dbits, int fbits, int wbits)
{
    srt_model m;
    m.radix = radix;
    m.a = a;
    m.dbits = dbits;
    m.fbits = fbits;
    m.wbits = wbits;
    return m;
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

// The names in folder path, "." and ".." left out.
static std::vector<std::string> names_in(const std::string &path)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(path, ec))
        out.push_back(e.path().filename().string());
    return out;
}

static std::vector<pid_t> pids_in(const std::string &path)
{
    std::vector<pid_t> out;
    std::ifstream f(path);
    for (pid_t pid; f >> pid;)
        out.push_back(pid);
    return out;
}

// A fake Yosys in folder name of the scratch folder, called as yosys-cells
// calls Yosys (-q -f verilog -p SCRIPT WRAPPER): the shell lines body run
// with $stat the file that the script's tee names, $wrapper the wrapper,
// and $here its own folder.
static std::string fake_yosys(const std::string &name, const std::string &body)
{
    std::filesystem::create_directories(scratch() + "/" + name);
    put_file(name + "/yosys",
             "#!/bin/sh\n"
             "here=$(dirname \"$0\")\n"
             "stat=$(printf '%s\\n' \"$5\" | sed -n 's/.*tee -q -o \\(.*\\) stat$/\\1/p')\n"
             "wrapper=$6\n" +
                 body + "\n",
             true);
    return scratch() + "/" + name;
}

// yosys-cells with the fake Yosys in bin first on PATH (the fakes' tools
// after it) and TMPDIR tmp; bin alone with only_bin.
static run_result with_fake(const std::string &bin, const std::string &tmp, std::vector<std::string> args,
                            run_options o = {}, bool only_bin = false)
{
    std::string path = "PATH=" + bin + (only_bin ? "" : ":/usr/bin:/bin");
    std::vector<std::string> argv = { "/usr/bin/env", path, "TMPDIR=" + tmp, cells };
    argv.insert(argv.end(), args.begin(), args.end());
    o.dir = scratch().c_str();
    return run(argv, o);
}

static std::string fresh_dir(const std::string &name)
{
    std::string path = scratch() + "/" + name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// The wrapper names the file as given, whatever its name starts with; its
// ports are the model's.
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
    static const struct { srt_model m; const char *ports; } models[] = {
        { srt_model{}, "    input  wire [5:3] D,\n    input  wire [6:0] Wmsbs,\n    output reg  [3:0] q\n" },
        { model_of(8, 7, 3, 3, 8), "    input  wire [5:3] D,\n    input  wire [7:0] Wmsbs,\n    output reg  [3:0] q\n" },
        { model_of(8, 6, 7, 3, 7), "    input  wire [5:-1] D,\n    input  wire [6:0] Wmsbs,\n    output reg  [3:0] q\n" },
    };
    for (const auto &c : models) {
        put_file("d.vh", table_of(c.m));
        run_result r = in_scratch({ "--wrap", "d.vh" });
        EXPECT_EQ(r.out, "module qsel (\n" + std::string(c.ports) +
                             ");\n    always @* begin\n`include \"d.vh\"\n    end\nendmodule\n");
        EXPECT_EQ(r.status, 0) << r.err;
    }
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
    // without its model line, a table is plagen's model's: never Yosys's to refuse
    put_file("bare.vh", std::string(radix2).substr(std::string(radix2).find('\n') + 1));
    put_file("huge.vh", "\tcase(Wmsbs)\n\t\t99999999999'b0: q = 2'b01;\n\tendcase\n");
    put_file("k.vh", "# model: -r 2 -a 1 -d 0 -w 4 -f 1\n# m_1  m_0\n0 -1\n");
    static const struct { std::vector<std::string> args; int status; std::string err; } cases[] = {
        { {}, 2, "yosys-cells: no FILE\n" + try_help },
        { { "t.vh", "u.vh" }, 2, "yosys-cells: one FILE at a time: \"u.vh\"\n" + try_help },
        { { "-x", "t.vh" }, 2, "yosys-cells: unknown option \"-x\"\n" + try_help },
        { { "-dash.vh" }, 2, "yosys-cells: unknown option \"-d\"\n" + try_help },
        { { "--wrapped", "t.vh" }, 2, "yosys-cells: unknown option \"--wrapped\"\n" + try_help },
        { { "--wrap", "--wrap", "t.vh" }, 2, "yosys-cells: option \"--wrap\" given twice\n" + try_help },
        { { "--timeout", "5", "--timeout=6", "t.vh" }, 2, "yosys-cells: option \"--timeout\" given twice\n" + try_help },
        { { "--timeout", "0", "t.vh" }, 2,
          "yosys-cells: --timeout \"0\": a whole number of seconds from 1 to 86400\n" + try_help },
        { { "--timeout" }, 2, "yosys-cells: option \"--timeout\" needs a value\n" + try_help },
        { { "no.vh" }, 2, "yosys-cells: no.vh: No such file or directory\n" },
        { { "." }, 2, "yosys-cells: .: Is a directory\n" },
        { { "plain.txt" }, 2, "yosys-cells: plain.txt:1: 1 row; the table has 8 divisor entries\n" },
        { { "nul.vh" }, 2, "yosys-cells: nul.vh:2: a byte 0x00, not text\n" },
        { { "other.vh" }, 2, "yosys-cells: other.vh:2: the header is case({D[5:2],Wmsbs}), but the model's is "
                             "case({D[5:3],Wmsbs})\n" },
        { { "--wrap", "other.vh" }, 2, "yosys-cells: other.vh:2: the header is case({D[5:2],Wmsbs}), but the "
                                       "model's is case({D[5:3],Wmsbs})\n" },
        { { "wide.vh" }, 2, "yosys-cells: wide.vh:3: key \"2'b00\" has 2 bits; the table's keys have 4\n" },
        { { "bare.vh" }, 2, "yosys-cells: bare.vh:1: the header is case(Wmsbs), but the model's is "
                            "case({D[5:3],Wmsbs})\n" },
        { { "huge.vh" }, 2, "yosys-cells: huge.vh:1: the header is case(Wmsbs), but the model's is "
                            "case({D[5:3],Wmsbs})\n" },
        { { "--wrap", "k.vh" }, 2, "yosys-cells: k.vh: thresholds, not a case statement to include (srtgen "
                                   "prints one without --constants)\n" },
        { { "e\x1b[2J.vh" }, 2, "yosys-cells: e\\x1b[2J.vh: No such file or directory\n" },
        { { "--wrap", "q\"uote.vh" }, 2, "yosys-cells: \"q\\x22uote.vh\": a name that a Verilog `include cannot hold\n" },
    };
    // none of these may get as far as running Yosys
    std::string ran = scratch() + "/never.ran";
    std::string never = fake_yosys("never", "touch " + ran + "; echo '   Number of cells: 1' >\"$stat\"");
    for (const auto &c : cases) {
        run_result r = with_fake(never, scratch(), c.args);
        EXPECT_EQ(r.err, c.err) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, c.status);
    }
    EXPECT_FALSE(std::filesystem::exists(ran));
    run_result r = in_scratch({ "--help" });
    EXPECT_EQ(r.out.substr(0, 47), "usage: yosys-cells [--wrap] [--timeout S] FILE\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(in_scratch({ "-h" }).out, r.out);
    r = in_scratch({ "--version" });
    EXPECT_EQ(r.out, "yosys-cells (SRT divider toolkit) 1.0\n");
    run_options full;
    full.out = out_to::dev_full;
    for (const std::vector<std::string> &args : { std::vector<std::string>{ "--help" }, { "--wrap", "t.vh" } }) {
        r = in_scratch(args, full);
        EXPECT_EQ(r.err, "yosys-cells: write error: No space left on device\n") << args[0];
        EXPECT_EQ(r.status, 1) << args[0];
    }
}

// Every form the table library reads reaches Yosys as the one case form
// that the library writes, in a work folder of its own under TMPDIR (a
// relative one too) that also holds Yosys's TMPDIR and is where Yosys runs;
// all of it is gone after.
TEST(YosysCells, WhatYosysIsGiven)
{
    std::string rec = fresh_dir("given");
    std::string bin = fake_yosys("recording", "cp \"$wrapper\" " + rec + "/wrapper; echo \"$wrapper\" >" + rec +
                                                  "/path; echo \"$TMPDIR\" >" + rec + "/tmp; pwd >" + rec + "/cwd; touch stray; "
                                                  "sed -n 's/^`include \"\\(.*\\)\"$/\\1/p' \"$wrapper\" >" + rec +
                                                  "/included; cp \"$(cat " + rec + "/included)\" " + rec + "/table; "
                                                  "mkdir \"$TMPDIR/yosys-abc-XXXX\" && touch \"$TMPDIR/yosys-abc-XXXX/input.blif\"; "
                                                  "printf '   Number of cells:   5\\n     $_AND_ 5\\n\\n   Number of cells:   "
                                                  "7\\n' >\"$stat\"");
    std::string plain = radix2, body = plain.substr(plain.find('\n') + 1);
    static const struct { const char *name; std::string text; } forms[] = {
        { "plain", plain },
        { "crlf", replaced(plain, "\n", "\r\n") },
        { "spaces", replaced(plain, "\t", "    ") },
        { "comment", "  // an indented comment\n" + plain },
        { "constants", "# model: -r 2 -a 1 -d 0 -w 4 -f 1\n# m_1  m_0\n0 -1\n" },
    };
    std::string tmp = fresh_dir("tmp-given");
    for (const auto &f : forms) {
        SCOPED_TRACE(f.name);
        put_file("form.vh", f.text);
        for (const std::string &dir : { tmp, std::string("tmp-given") }) {
            run_result r = with_fake(bin, dir, { "form.vh" });
            EXPECT_EQ(r.out, "7\n");
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.status, 0);
            std::string path = file_text(rec + "/path"), work = path.substr(0, path.rfind('/'));
            EXPECT_EQ(work.rfind(tmp + "/yosys-cells.", 0), 0u) << work;
            EXPECT_EQ(path, work + "/qsel.v\n");
            EXPECT_EQ(file_text(rec + "/tmp"), work + "/tmp\n");
            // run in the work folder: what it writes where it runs goes with it
            EXPECT_EQ(file_text(rec + "/cwd"), work + "\n");
            EXPECT_FALSE(std::filesystem::exists(scratch() + "/stray"));
            EXPECT_EQ(file_text(rec + "/included"), work + "/table.vh\n");
            // the table as srtgen writes it, with the lines the design checks
            EXPECT_EQ(file_text(rec + "/table"), plain + "`define SRT_TABLE_RADIX 2\n`define SRT_TABLE_A 1\n"
                                                         "`define SRT_TABLE_DBITS 0\n`define SRT_TABLE_WBITS 4\n"
                                                         "`define SRT_TABLE_FBITS 1\n`define SRT_TABLE_CARRY_SAVE 1\n"
                                                         "`define SRT_TABLE_ONE_HOT 0\n`define SRT_TABLE_KEY_W 4\n"
                                                         "`define SRT_TABLE_CODE_W 2\n");
            EXPECT_EQ(file_text(rec + "/wrapper"), wrapper_for(work + "/table.vh"));
            EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
        }
    }
    // a TMPDIR that Yosys's ABC step cannot take through its shell
    std::filesystem::create_directories(scratch() + "/a b");
    put_file("form.vh", plain);
    run_result r = with_fake(bin, scratch() + "/a b", { "form.vh" });
    EXPECT_EQ(r.err, "yosys-cells: TMPDIR \"" + scratch() + "/a b\": Yosys's ABC step needs a folder named with "
                     "letters, digits and /._-+,=@%: only\n");
    EXPECT_EQ(r.status, 2);
    r = with_fake(bin, scratch() + "/nonexistent", { "form.vh" });
    EXPECT_EQ(r.err, "yosys-cells: " + scratch() + "/nonexistent/yosys-cells.XXXXXX: No such file or directory\n");
    EXPECT_EQ(r.status, 2);
}

// Tables beyond 2^18 keys are refused before Yosys runs; 2^18 is counted.
TEST(YosysCells, TableTooLargeToCount)
{
    std::string bin = fake_yosys("counts", "echo '   Number of cells: 3' >\"$stat\"");
    std::string tmp = fresh_dir("tmp-large");
    for (int dbits : { 11, 12 }) {
        srt_table t;
        t.m = model_of(4, 2, dbits, 3, 7);
        t.digit.assign((size_t)key_count(t.m), 0);
        put_file("large.vh", case_form(t));
        run_result r = with_fake(bin, tmp, { "large.vh" });
        if (dbits == 11) {
            EXPECT_EQ(r.out, "3\n");
            EXPECT_EQ(r.status, 0) << r.err;
        } else {
            EXPECT_EQ(r.err, "yosys-cells: large.vh: 524288 keys, more than the 262144 that yosys-cells counts: "
                             "Yosys would need about 5 GB for them\n");
            EXPECT_EQ(r.status, 2);
        }
    }
    remove((scratch() + "/large.vh").c_str());
    EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
}

// Yosys missing, failing, killed, hanging, printing without end or leaving
// a child that holds its output: each ends with its status, no process of
// its group is left and the work folder is gone.
TEST(YosysCells, YosysThatCannotCount)
{
    put_file("t.vh", radix2);
    std::string pids = scratch() + "/fake.pids";
    std::string tmp = fresh_dir("tmp-fail");
    std::string stay = "sleep 3000 & echo $! >>" + pids + "; ";
    static const struct {
        const char *name;
        std::string body;
        std::vector<std::string> args;
        int status;
        std::string err, out;
        size_t pids;
    } cases[] = {
        { "none", "", {}, 2, "yosys-cells: cannot run yosys: No such file or directory\n", "", 0 },
        { "quiet", "echo 'Yosys 0.0'", {}, 2, "yosys-cells: no cell count in Yosys's statistics\n", "", 0 },
        { "other", "echo 'Number of wires: 3' >\"$stat\"", {}, 2,
          "yosys-cells: no cell count in Yosys's statistics\n", "", 0 },
        { "failing", "echo 'ERROR: no synthesis here' >&2; exit 3", {}, 1,
          "ERROR: no synthesis here\nyosys-cells: yosys failed (exit 3)\n", "", 0 },
        { "crashing", "kill -SEGV $$", {}, 1, "yosys-cells: yosys ended by signal 11\n", "", 0 },
        { "hanging", stay + "echo $$ >>" + pids + "; exec sleep 3000", { "--timeout", "1" }, 1,
          "yosys-cells: yosys: no answer in 1 s\n", "", 2 },
        { "endless", "echo $$ >>" + pids + "; exec yes", { "--timeout", "2" }, 1,
          "yosys-cells: yosys: no answer in 2 s\n", "", 1 },
        // the answer is in once it has exited, whoever holds its output
        { "behind", stay + "echo '   Number of cells: 9' >\"$stat\"", { "--timeout", "60" }, 0, "", "9\n", 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        remove(pids.c_str());
        std::string bin = *c.name == 'n' ? fresh_dir("none") : fake_yosys(c.name, c.body);
        std::vector<std::string> args = c.args;
        args.push_back("t.vh");
        run_result r = with_fake(bin, tmp, args, {}, *c.name == 'n');
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
        std::vector<pid_t> left = pids_in(pids);
        EXPECT_EQ(left.size(), c.pids);
        for (pid_t pid : left)
            EXPECT_TRUE(ended(pid)) << pid;
        EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
    }
}

// Endless output from Yosys is read within a bound: yosys-cells keeps to an
// address space of 256 MB while Yosys prints 400 MB before its count.
TEST(YosysCells, OutputReadWithinABound)
{
    put_file("t.vh", radix2);
    std::string bin = fake_yosys("loud", "head -c 400000000 /dev/zero; echo '   Number of cells: 8' >\"$stat\"");
    std::string tmp = fresh_dir("tmp-loud");
    std::string limited = "ulimit -v 256000 && exec \"$@\"";
    // a sanitizer's shadow memory does not fit such a limit: nothing to learn then
    run_result probe = run({ "/bin/sh", "-c", limited, "sh", cells, "--version" });
    if (probe.status != 0)
        GTEST_SKIP() << "yosys-cells does not start within 256 MB: " << probe.err;
    run_options o;
    o.dir = scratch().c_str();
    run_result r = run({ "/bin/sh", "-c", limited, "sh", "/usr/bin/env", "PATH=" + bin + ":/usr/bin:/bin",
                         "TMPDIR=" + tmp, cells, "t.vh" }, o);
    EXPECT_EQ(r.out, "8\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
}

// A closed standard output is a write error, found before Yosys runs.
TEST(YosysCells, ClosedOutput)
{
    put_file("t.vh", radix2);
    std::string ran = scratch() + "/closed.ran";
    remove(ran.c_str());
    std::string bin = fake_yosys("closed", "touch " + ran + "; echo '   Number of cells: 8' >\"$stat\"");
    std::string tmp = fresh_dir("tmp-closed");
    run_options o;
    o.out = out_to::closed;
    run_result r = with_fake(bin, tmp, { "t.vh" }, o);
    EXPECT_EQ(r.err, "yosys-cells: write error: Bad file descriptor\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(ran));
    o.out = out_to::dev_full;
    r = with_fake(bin, tmp, { "t.vh" }, o);
    EXPECT_EQ(r.err, "yosys-cells: write error: No space left on device\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
}

// yosys-cells started in the background with args, its TMPDIR tmp and the
// fake Yosys in bin: its process id.
static pid_t start(const std::string &bin, const std::string &tmp, const std::vector<std::string> &args)
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (!bin.empty())
            setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
        setenv("TMPDIR", tmp.c_str(), 1);
        std::vector<char *> argv = { const_cast<char *>(cells.c_str()) };
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(cells.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// SIGINT, SIGTERM or SIGHUP while Yosys runs: Yosys's whole group ends,
// its files in its TMPDIR and the work folder go, and yosys-cells exits
// with 128 + the signal.
TEST(YosysCells, SignalsMidRun)
{
    put_file("t.vh", radix2);
    std::string pids = scratch() + "/sig.pids";
    std::string bin = fake_yosys("waiting", "mkdir \"$TMPDIR/yosys-abc-1\" && touch \"$TMPDIR/yosys-abc-1/x\"; "
                                            "sleep 3000 & echo $! >>" + pids + "; echo $$ >" + pids + ".new; cat " +
                                            pids + ".new >>" + pids + "; exec sleep 3000");
    std::string tmp = fresh_dir("tmp-sig");
    for (int sig : { SIGINT, SIGTERM, SIGHUP }) {
        SCOPED_TRACE(sig);
        remove(pids.c_str());
        pid_t pid = start(bin, tmp, { scratch() + "/t.vh" });
        ASSERT_GT(pid, 0);
        std::vector<pid_t> yosys;
        for (int i = 0; i < 1000 && yosys.size() < 2; i++) {
            usleep(10000);
            yosys = pids_in(pids);
        }
        ASSERT_EQ(yosys.size(), 2u);
        kill(pid, sig);
        int ws = 0;
        ASSERT_EQ(waitpid(pid, &ws, 0), pid);
        ASSERT_TRUE(WIFEXITED(ws));
        EXPECT_EQ(WEXITSTATUS(ws), 128 + sig);
        for (pid_t p : yosys)
            EXPECT_TRUE(ended(p)) << p;
        EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
    }
}

// The processes whose parent is pid, and theirs, from /proc.
static std::vector<pid_t> descendants(pid_t pid)
{
    std::vector<pid_t> out, todo = { pid };
    while (!todo.empty()) {
        pid_t parent = todo.back();
        todo.pop_back();
        for (const std::string &name : names_in("/proc")) {
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream f("/proc/" + name + "/stat");
            std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            size_t paren = stat.rfind(')');
            int ppid = 0;
            if (paren != std::string::npos && sscanf(stat.c_str() + paren + 2, "%*c %d", &ppid) == 1 && ppid == parent) {
                out.push_back(std::stoi(name));
                todo.push_back(std::stoi(name));
            }
        }
    }
    return out;
}

// The count from a real Yosys, for a file whose name starts with a dash in
// a folder whose name has a space and a semicolon; Yosys's TMPDIR is the
// work folder's, and nothing is left. A full disk fails the write.
TEST(YosysCells, RealYosysCounts)
{
    NEED_YOSYS();
    put_file("-dash.vh", radix2);
    std::filesystem::create_directories(scratch() + "/a b;c");
    std::string tmp = fresh_dir("tmp");
    put_file("a b;c/-dash.vh", radix2);
    run_result r = run({ "/usr/bin/env", "TMPDIR=" + tmp, cells, "--", scratch() + "/a b;c/-dash.vh" });
    EXPECT_EQ(r.out, "4\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
    run_options full;
    full.out = out_to::dev_full;
    r = in_scratch({ "./-dash.vh" }, full);
    EXPECT_EQ(r.err, "yosys-cells: write error: No space left on device\n");
    EXPECT_EQ(r.status, 1);
}

// A real Yosys interrupted while its ABC step runs: Yosys, ABC and their
// temporary folders are all gone.
TEST(YosysCells, RealYosysInterrupted)
{
    NEED_YOSYS();
    put_file("big.vh", table_of(model_of(4, 2, 6, 5, 8)));
    std::string tmp = fresh_dir("tmp-real-sig");
    pid_t pid = start("", tmp, { scratch() + "/big.vh" });
    ASSERT_GT(pid, 0);
    // until ABC's folder appears inside the work folder's TMPDIR
    bool abc = false;
    for (int i = 0; i < 6000 && !abc; i++) {
        usleep(10000);
        for (const std::string &work : names_in(tmp))
            for (const std::string &name : names_in(tmp + "/" + work + "/tmp"))
                abc |= name.rfind("yosys-abc-", 0) == 0;
    }
    ASSERT_TRUE(abc);
    std::vector<pid_t> below = descendants(pid);
    EXPECT_FALSE(below.empty());
    kill(pid, SIGTERM);
    int ws = 0;
    ASSERT_EQ(waitpid(pid, &ws, 0), pid);
    ASSERT_TRUE(WIFEXITED(ws));
    EXPECT_EQ(WEXITSTATUS(ws), 128 + SIGTERM);
    for (pid_t p : below)
        EXPECT_TRUE(ended(p)) << p;
    EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
}
