// The estimate model's fields in one table: the option that sets each, its range, its default and the design's parameter.
#ifndef TABLE_MODEL_FIELDS_H
#define TABLE_MODEL_FIELDS_H
#include <string>
#include <utility>
#include <vector>

#include "srt_table.h"

// getopt_long's value for --code; a program's own long options come after it.
enum { OPT_CODE = 256, OPT_FIRST_OWN };

// What a field's option takes.
enum class field_form {
    number,  // -r 4: a whole number into srt_model::*number
    flag,    // -n: no value; clears carry_save
    code,    // --code onehot|signed: the case form's digit codes
};

// One field of srt_model. A number's default is srt_model{}'s, except
// where default_text names one that follows another option (-a's RADIX/2).
// lo..hi is a number's range; model_error checks the radix and the digit
// set further. param is the Verilog parameter of rtl/srtdiv.v that holds
// the field (for --code, ONE_HOT: whether the case form's code is one-hot).
struct model_field {
    int option;                // getopt's value: the letter, or OPT_CODE
    const char *flag;          // as a command line and the model line write it
    field_form form;
    const char *value;         // the help's name for the value, nullptr for -n
    int srt_model::*number;    // a number's field, else nullptr
    int lo, hi;                // a number's range
    const char *noun;          // the field in messages: "divisor bits"
    const char *param;         // the design's parameter
    const char *default_text;  // a number's default when not srt_model{}'s, else nullptr
    const char *help;          // the help's text; "(default ...)" follows a number's
};

// -r -a -d -w -f -n --code, in the model line's order.
enum { MODEL_FIELDS = 7 };
extern const model_field model_fields[MODEL_FIELDS];

// The field whose option is c (getopt's value), or nullptr.
const model_field *field_of_option(int c);

// The value of f's Verilog parameter for m: the number, CARRY_SAVE as 0 or
// 1, ONE_HOT as one_hot(m).
int field_param(const model_field &f, const srt_model &m);

// A whole number of up to six digits, with an optional minus, into *x.
bool small_int(const char *s, int *x);

// log2 of the radix, for a radix that model_error accepts: 1, 2 or 3.
int log_radix(const srt_model &m);

// The Verilog parameters of rtl/srtdiv.v for a table of model m, in the
// table's order (RADIX A DBITS WBITS FBITS CARRY_SAVE ONE_HOT), then XLEN
// xlen and K k (iterations a clock, 1 or 2), and CONST_TIME=1 when
// const_time (left out otherwise: the design's default, 0).
std::vector<std::pair<std::string, int>> design_params(const srt_model &m, int xlen, int k, bool const_time = false);

#endif
