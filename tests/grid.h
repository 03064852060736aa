// The grid of divider designs the tests run, as tests/grid.txt lists them (grid_rows.h, made from it by the build).
#ifndef TESTS_GRID_H
#define TESTS_GRID_H

#include "divider.h"
#include "model.h"
#include "options.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

struct design {
    const char *id;     // its name in grid.txt, which names its tests: "r8a7d3f3w8"
    const char *name;   // its model options, as srtgen takes them, or "plagen"
    srt_model m;
    bool plagen;        // plagen's built-in table
    const char *table;  // else the table's file
};

// The model that the options of a grid design name: the one parser's.
static inline srt_model grid_model(const char *options)
{
    model_options o;
    std::istringstream words(options);
    std::vector<std::string> w{ std::istream_iterator<std::string>(words), std::istream_iterator<std::string>() };
    for (size_t i = 0; i < w.size(); i++) {
        const model_field *f = w[i].size() == 2 && w[i][0] == '-' ? field_of_option(w[i][1]) : nullptr;
        std::string why;
        const char *value = f && f->form == field_form::number && i + 1 < w.size() ? w[++i].c_str() : nullptr;
        if (!f || model_option(f->option, value, &o, &why) != 1)
            return srt_model{ 0 }; // model_error refuses it: the tests that read it fail
    }
    model_defaults(&o);
    return o.m;
}

#define GRID_ROW(id, source, options, file)                                                                   \
    { id, strcmp(source, "plagen") == 0 ? "plagen" : options, grid_model(options), strcmp(source, "plagen") == 0, \
      file },
static const design grid[] = {
#include "grid_rows.h"
};
#undef GRID_ROW

static const int xlens[] = { 8, 16, 32, 64 };

// The design's name in grid.txt.
static inline std::string grid_name(const design &g)
{
    return g.id;
}

// The design's table: "" or why it cannot be had.
static inline std::string design_table(const design &g, srt_table *t)
{
    if (g.plagen) {
        *t = builtin_divider().t;
        return "";
    }
    std::ifstream in(g.table, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    read_error e;
    if (!in || !read_table(text.str(), g.m, t, &e))
        return std::string(g.table) + ": " + (in ? e.what : "cannot be read");
    return "";
}

#endif
