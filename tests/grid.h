// The grid of divider designs the tests run: one of each radix and digit set, both residual forms.
#ifndef TESTS_GRID_H
#define TESTS_GRID_H

#include "divider.h"
#include "model.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct design {
    const char *name;     // srtgen's options for it, or "plagen"
    srt_model m;
    bool plagen;          // plagen's built-in table, not srtgen's
    std::vector<int> th;  // thresholds given here instead of srtgen's search, when not empty
};

// srtgen's table, which the build writes to GRID_DIR/NAME.vh (NAME: the
// options' letters and digits, as grid_name gives it), unless given here.
static const design grid[] = {
    { "-r 2 -a 1 -d 0 -f 1 -w 4",  model(2, 1, 0, 1, 4, true),   false, {} },
    // +1 at estimates >= 0, -1 below: the non-redundant radix-2 table that
    // needs no divisor bit.
    { "-r 2 -n -d 0 -f 0 -w 2",    model(2, 1, 0, 0, 2, false),  false, { 0, 0 } },
    { "plagen",                    srt_model{},                  true,  {} },
    { "-r 4 -d 3 -f 4 -w 7",       model(4, 2, 3, 4, 7, true),   false, {} },
    { "-r 4 -n -d 3 -f 3 -w 6",    model(4, 2, 3, 3, 6, false),  false, {} },
    { "-r 4 -a 3 -d 2 -f 2 -w 6",  model(4, 3, 2, 2, 6, true),   false, {} },
    { "-r 8 -a 4 -d 5 -f 7 -w 11", model(8, 4, 5, 7, 11, true),  false, {} },
    { "-r 8 -a 6 -d 4 -f 4 -w 8",  model(8, 6, 4, 4, 8, true),   false, {} },
    { "-r 8 -a 7 -d 3 -f 3 -w 8",  model(8, 7, 3, 3, 8, true),   false, {} },
    // More divisor bits than an 8-bit divisor holds after its leading one.
    { "-r 2 -a 1 -d 9 -f 1 -w 4",  model(2, 1, 9, 1, 4, true),   false, {} },
};

static const int xlens[] = { 8, 16, 32, 64 };

// "-r 8 -a 7 -d 3" as "r8a7d3".
static inline std::string grid_name(const design &g)
{
    std::string s;
    for (const char *c = g.name; *c; c++)
        if (isalnum((unsigned char)*c))
            s += *c;
    return s;
}

// The design's table: "" or why it cannot be had.
static inline std::string design_table(const design &g, srt_table *t)
{
    if (g.plagen) {
        *t = builtin_divider().t;
        return "";
    }
    if (!g.th.empty()) {
        *t = table_from_thresholds(g.m, g.th);
        return "";
    }
    std::string path = std::string(GRID_DIR) + "/" + grid_name(g) + ".vh";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    read_error e;
    if (!in || !read_table(text.str(), g.m, t, &e))
        return path + ": " + (in ? e.what : "cannot be read");
    return "";
}

#endif
