// A table file as a divider: the reading and the checks that srtdiv and divvec make alike.
#ifndef DIVIDER_LOAD_H
#define DIVIDER_LOAD_H
#include <string>

#include "divider.h"
#include "options.h"

// What a program takes beyond a table that make_divider runs.
struct table_needs {
    bool case_form = false;  // the case form only (the design includes it)
};

// The divider of the table file at path, of the model that model_for gives
// from its text and the options o, at word length xlen (8, 16, 32, 64), into
// *d; with no path, plagen's built-in table, which no model option may
// change. true, or false with *why and *usage: a usage error when *usage
// (print it with usage_error), else bad input, *why "PATH: reason" or
// "PATH:LINE: what" (print it with fail(2, ...)). Messages that name the
// program name cli_name().
bool load_divider(const char *path, const model_options &o, int xlen, const table_needs &n, divider *d,
                  std::string *why, bool *usage);

#endif
