// The constants form of a selection table, rows of thresholds: its writer and its reader.
#ifndef TABLE_CONSTANTS_FORM_H
#define TABLE_CONSTANTS_FORM_H
#include <string>
#include <vector>

#include "srt_table.h"

// The constants form: the model line (none for plagen's model) and two
// comment lines, the second naming the columns, then one row per divisor
// entry, m_a down to m_(-a+1) in units of 2^-fbits, right-aligned, with
// the row's divisor bits in a trailing comment (none without divisor
// bits). th as in table_from_thresholds.
std::string constants_form(const srt_model &m, const std::vector<int> &th);

// Reads the constants form for model m (see read_table): false with *e filled.
bool read_constants_form(const std::string &text, const srt_model &m, srt_table *t, read_error *e);

#endif
