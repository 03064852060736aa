// The Verilog case form of a selection table: its writer and its reader.
#ifndef TABLE_CASE_FORM_H
#define TABLE_CASE_FORM_H
#include <string>

#include "srt_table.h"

// The divisor bits that select a row, as the case header names them:
// the leading one is D[6], so the dbits bits after it are D[5:6-dbits]
// ("D[5:3]" for plagen's three). dbits >= 1.
std::string divisor_field(const srt_model &m);

// The header's expression: "{D[5:3],Wmsbs}", or "Wmsbs" without divisor bits.
std::string case_header(const srt_model &m);

// What the design checks the table against, for the Verilog that includes
// it: "`define SRT_TABLE_RADIX 8\n" and so on for A, DBITS, WBITS, FBITS,
// CARRY_SAVE, ONE_HOT (srtdiv.v's parameters), KEY_W (dbits + wbits) and
// CODE_W (code_width), one line each in that order; "" for plagen's model,
// as model_line is, which the design takes when a table has none.
std::string design_lines(const srt_model &m);

// The Verilog case form, plagen's layout for any model: the model line
// (none for plagen's model), a tab and "case({D[5:3],Wmsbs})", one arm per
// key in ascending order ("\t\t10'b000_0000000: q = 4'b0000;"), a tab and
// "endcase", then the design lines. For plagen's model and digits the bytes
// are plagen's.
std::string case_form(const srt_table &t);

// Reads the case form for model m (see read_table): false with *e filled.
// After endcase it takes the design lines, all of them as design_lines
// writes them for m, or none.
bool read_case_form(const std::string &text, const srt_model &m, srt_table *t, read_error *e);

#endif
