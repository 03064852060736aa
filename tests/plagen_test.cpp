// plagen's case statement: its exact text and that it is a sound SRT table.
#include "run.h"
#include "srt_table.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

void disp_binary(double x, int L, int R);

static const std::string plagen = PLAGEN_PATH;

static std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        v.push_back(line);
    return v;
}

TEST(DispBinary, SevenBitPatterns)
{
    static const struct { double x; int L, R; const char *text; } cases[] = {
        {  0,    7, 0, "0000000" },
        { -1,    7, 0, "1111111" },
        { -64,   7, 0, "1000000" },
        {  63,   7, 0, "0111111" },
        { -0.5,  7, 0, "0000000" }, // zero shortcut, not the complement's ones
        {  12,   7, 0, "0001100" },
        { -13,   7, 0, "1110011" },
        {  5,    3, 0, "101" },
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStdout();
        disp_binary(c.x, c.L, c.R);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << c.x;
    }
}

TEST(Plagen, ShapeAndKeyOrder)
{
    run_result r = run({ plagen });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.size(), 32799u);
    std::vector<std::string> v = lines(r.out);
    ASSERT_EQ(v.size(), 1026u);
    EXPECT_EQ(v[0], "\tcase({D[5:3],Wmsbs})");
    EXPECT_EQ(v[1025], "\tendcase");
    for (int key = 0; key < 1024; key++) {
        std::string bits;
        for (int b = 9; b >= 0; b--)
            bits += (key >> b & 1) ? '1' : '0';
        const std::string &arm = v[1 + key];
        ASSERT_EQ(arm.size(), 31u);
        EXPECT_EQ(arm.substr(0, 26), "\t\t10'b" + bits.substr(0, 3) + "_" + bits.substr(3) + ": q = 4'b");
        EXPECT_EQ(arm.back(), ';');
    }
    // The residual wraps from +63 (+2) to -64 (-2) in the middle of every block.
    for (int d = 0; d < 8; d++) {
        EXPECT_EQ(v[1 + 128 * d + 63].substr(26), "1000;");
        EXPECT_EQ(v[1 + 128 * d + 64].substr(26), "0001;");
    }
    EXPECT_EQ(v[1025 - 1], "\t\t10'b111_1111111: q = 4'b0000;");
}

// The neighbours of the bounds of the first and last rows.
TEST(Plagen, ArmsAtTheBounds)
{
    std::vector<std::string> v = lines(run({ plagen }).out);
    ASSERT_EQ(v.size(), 1026u);
    static const char *const arms[] = {
        "\t\t10'b000_0000000: q = 4'b0000;",
        "\t\t10'b000_0000001: q = 4'b0000;",
        "\t\t10'b000_0000010: q = 4'b0000;",
        "\t\t10'b000_0001011: q = 4'b0100;",
        "\t\t10'b000_0001100: q = 4'b1000;",
        "\t\t10'b000_1110010: q = 4'b0001;",
        "\t\t10'b000_1110011: q = 4'b0010;",
        "\t\t10'b000_1111011: q = 4'b0010;",
        "\t\t10'b000_1111100: q = 4'b0000;",
        "\t\t10'b111_0010111: q = 4'b0100;",
        "\t\t10'b111_0011000: q = 4'b1000;",
        "\t\t10'b111_1100111: q = 4'b0001;",
        "\t\t10'b111_1101000: q = 4'b0010;",
    };
    for (const char *arm : arms) {
        int key = std::stoi(std::string(arm + 6, 3) + std::string(arm + 10, 7), nullptr, 2);
        EXPECT_EQ(v[1 + key], arm);
    }
}

TEST(Plagen, ArgumentsChangeNothing)
{
    EXPECT_EQ(run({ plagen, "-h", "x", "" }).out, run({ plagen }).out);
}

TEST(Plagen, FailedWriteIsReported)
{
    run_options full;
    full.out = out_to::dev_full;
    run_result r = run({ plagen }, full);
    EXPECT_EQ(r.err, "plagen: write error: No space left on device\n");
    EXPECT_EQ(r.status, 1);

    run_options closed;
    closed.out = out_to::closed;
    r = run({ plagen }, closed);
    EXPECT_EQ(r.err, "plagen: write error: Bad file descriptor\n");
    EXPECT_EQ(r.status, 1);
}

// Divisor bits d choose D in [1/2 + d/16, 1/2 + (d+1)/16); the residual bits
// r are 16 times 4W truncated from carry-save form, so 4W lies in
// [r/16, r/16 + 1/8). Every reachable cell must carry an admissible digit.
TEST(Plagen, EveryReachableKeySelectsAnAdmissibleDigit)
{
    std::vector<std::string> v = lines(run({ plagen }).out);
    ASSERT_EQ(v.size(), 1026u);
    static const struct { const char *code; int digit; } codes[] = {
        { "1000", 2 }, { "0100", 1 }, { "0000", 0 }, { "0010", -1 }, { "0001", -2 },
    };
    int cells = 0;
    for (int key = 0; key < 1024; key++) {
        const std::string &arm = v[1 + key];
        int d = std::stoi(arm.substr(6, 3), nullptr, 2);
        int r = std::stoi(arm.substr(10, 7), nullptr, 2);
        r -= r >= 64 ? 128 : 0;
        int k = 99;
        for (const auto &c : codes)
            if (arm.substr(26, 4) == c.code)
                k = c.digit;
        ASSERT_NE(k, 99) << arm;
        srt_model m; // plagen's model, whose keys are {D[5:3],Wmsbs}
        ASSERT_EQ(make_key(m, d, r), key);
        cells += key_reachable(m, key);
        EXPECT_TRUE(digit_admissible(m, key, k, nullptr)) << arm;
    }
    EXPECT_EQ(cells, 546);
}
