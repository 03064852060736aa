// quotvec and remvec, each run in a fresh temporary directory.
#include "run.h"
#include "scratch.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

// Runs two small programs and compares the fixed-name file each one leaves with text worked out
// here. The variants table drives the fixture, so each test body runs once for quotients and once
// for remainders, in a directory that SetUp makes and TearDown deletes. go() has to run before
// contents() or line(), which only read what is already in that directory. Two tests block the
// output path first and check the error text and exit status instead.
struct variant {
    std::string prog, file;
    bool remainder;
};

static void PrintTo(const variant &v, std::ostream *os)
{
    *os << v.file;
}

static const variant variants[] = {
    { QUOTVEC_PATH, "inttestvectors", false },
    { REMVEC_PATH, "modtestvectors", true },
};

class Vectors : public testing::TestWithParam<variant> {
protected:
    void SetUp() override
    {
        std::string name = temp_root() + "/vectors-XXXXXX";
        ASSERT_NE(mkdtemp(&name[0]), nullptr);
        dir = name;
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    run_result go(std::vector<std::string> args = {})
    {
        args.insert(args.begin(), GetParam().prog);
        run_options opt;
        opt.dir = dir.c_str();
        return run(args, opt);
    }
    std::string path() const { return dir + "/" + GetParam().file; }
    std::string contents() const
    {
        std::ifstream in(path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string line(int n) const { return contents().substr(51 * (n - 1), 51); }
    void write(const std::string &text) const { std::ofstream(path(), std::ios::binary) << text; }
    std::string dir;
};

static std::string hex(long long v)
{
    char buf[17];
    snprintf(buf, sizeof buf, "%016llx", (unsigned long long)v);
    return buf;
}

// Every line, from a listing of the operands of its own.
TEST_P(Vectors, AllHundredLines)
{
    run_result r = go();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    static const long long ops[] = { 0x1, 0x3, 0x5, 0x12, 0x19, 0x21, 0x2a, 0x41, 0x67, 0xff };
    std::string want;
    for (long long b : ops)
        for (long long a : ops)
            want += hex(a) + "_" + hex(b) + "_" + hex(GetParam().remainder ? a % b : a / b) + "\n";
    EXPECT_EQ(contents(), want);
}

TEST_P(Vectors, SampleLines)
{
    go();
    ASSERT_EQ(contents().size(), 5100u);
    static const struct { int n; const char *quot, *rem; } samples[] = {
        {   1, "0000000000000001_0000000000000001_0000000000000001", "0000000000000001_0000000000000001_0000000000000000" },
        {   2, "0000000000000003_0000000000000001_0000000000000003", "0000000000000003_0000000000000001_0000000000000000" },
        {  11, "0000000000000001_0000000000000003_0000000000000000", "0000000000000001_0000000000000003_0000000000000001" },
        {  40, "00000000000000ff_0000000000000012_000000000000000e", "00000000000000ff_0000000000000012_0000000000000003" },
        {  99, "0000000000000067_00000000000000ff_0000000000000000", "0000000000000067_00000000000000ff_0000000000000067" },
        { 100, "00000000000000ff_00000000000000ff_0000000000000001", "00000000000000ff_00000000000000ff_0000000000000000" },
    };
    for (const auto &s : samples)
        EXPECT_EQ(line(s.n), std::string(GetParam().remainder ? s.rem : s.quot) + "\n") << s.n;
    for (int n : { 12, 23, 34, 45, 56, 67, 78, 89 }) // the diagonal
        EXPECT_EQ(line(n).substr(34), GetParam().remainder ? "0000000000000000\n" : "0000000000000001\n");
}

TEST_P(Vectors, RewritesAStaleFileWhateverTheArguments)
{
    go();
    const std::string fresh = contents();
    // Longer than the 5100 bytes of a full file, so a program that overwrote without truncating
    // would leave a tail of x.
    write(std::string(9000, 'x'));
    run_result r = go({ "-v", "junk" });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(contents(), fresh);
}

TEST_P(Vectors, UnopenableFile)
{
    // Opening for writing fails on a directory, and on a link whose target's parent does not
    // exist. Neither case relies on permission bits, which root would bypass.
    for (bool as_dir : { true, false }) {
        if (as_dir)
            ASSERT_EQ(mkdir(path().c_str(), 0755), 0);
        else
            ASSERT_EQ(symlink("/nonexistent/dir/file", path().c_str()), 0);
        run_result r = go();
        EXPECT_EQ(r.err, "Couldn't write testvectors file\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 1);
        ASSERT_EQ(remove(path().c_str()), 0);
    }
}

TEST_P(Vectors, FullDiskIsAFailure)
{
    // /dev/full opens normally and refuses the data, so the error shows up only at a flush or at
    // the close.
    ASSERT_EQ(symlink("/dev/full", path().c_str()), 0);
    run_result r = go();
    EXPECT_EQ(r.err, "Couldn't write testvectors file\n");
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(, Vectors, testing::ValuesIn(variants),
                         [](const testing::TestParamInfo<variant> &p) { return p.param.remainder ? "remvec" : "quotvec"; });
