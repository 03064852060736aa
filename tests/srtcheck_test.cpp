// srtcheck end to end: its reports, exit statuses and messages, byte for byte.
#include "run.h"
#include "srt_table.h"

#include <gtest/gtest.h>
#include <string>

static const std::string srtcheck = SRTCHECK_PATH;
static const std::string plagen = PLAGEN_PATH;

TEST(Srtcheck, PlagenPipedIn)
{
    run_result r = run({ "/bin/sh", "-c", plagen + " | " + srtcheck });
    EXPECT_EQ(r.out, "keys: 1024, reachable: 546, don't-care: 478\n"
                     "smallest margin: 0 at 000_0001100 (digit +2)\n"
                     "admissible\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}
