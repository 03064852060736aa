// Printing a selection table in the two forms that read_table reads back.
#ifndef TABLE_PRINT_H
#define TABLE_PRINT_H
#include <string>
#include <vector>

#include "srt_table.h"

// The divisor bits that select a row, as the case header names them:
// the leading one is D[6], so the dbits bits after it are D[5:6-dbits]
// ("D[5:3]" for plagen's three). dbits >= 1.
std::string divisor_field(const srt_model &m);

// The Verilog case form, plagen's layout for any model: a tab and
// "case({D[5:3],Wmsbs})" ("case(Wmsbs)" without divisor bits), one arm per
// key in ascending order ("\t\t10'b000_0000000: q = 4'b0000;"), a tab and
// "endcase". For plagen's model and digits the bytes are plagen's.
std::string case_form(const srt_table &t);

// The constants form: two comment lines, the second naming the columns,
// then one row per divisor entry, m_a down to m_(-a+1) in units of
// 2^-fbits, right-aligned, with the row's divisor bits in a trailing
// comment (none without divisor bits). th as in table_from_thresholds;
// every row must fall strictly.
std::string constants_form(const srt_model &m, const std::vector<int> &th);

#endif
