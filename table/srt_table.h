// Selection tables of SRT division: the estimate model, the exact check and the table readers.
#ifndef TABLE_SRT_TABLE_H
#define TABLE_SRT_TABLE_H
#include <string>
#include <vector>

#include "ratio.h"

// The estimate model. The divisor d lies in [1/2, 1); row i of the table covers
// d in [1/2 + i/2^(dbits+1), 1/2 + (i+1)/2^(dbits+1)). The estimate e of the
// shifted residual y = radix*w is a wbits-bit two's-complement number with
// fbits fraction bits; the true y lies in [e, e + 2^-fbits) (non-redundant)
// or [e, e + 2*2^-fbits) (carry-save). Defaults: plagen's model.
struct srt_model {
    int radix = 4;            // 2, 4 or 8
    int a = 2;                // digits -a..+a; rho = a/(radix-1) in (1/2, 1]
    int dbits = 3;            // divisor bits after the leading one
    int wbits = 7;            // estimate width
    int fbits = 4;            // estimate fraction bits
    bool carry_save = true;
    bool signed_code = false; // case-form digit codes as two's complement even when one-hot applies
};

// Limits of the model: dbits in [0, MAX_DBITS], wbits in [1, MAX_WBITS],
// fbits in [0, MAX_FBITS], and dbits + wbits <= MAX_KEY_BITS, so that a
// table has at most 2^MAX_KEY_BITS keys and every product the check forms
// fits in 128 bits.
enum { MAX_DBITS = 12, MAX_WBITS = 20, MAX_FBITS = 20, MAX_KEY_BITS = 20 };

// The largest table file any model allows, the bound for reading one:
// 2^MAX_KEY_BITS arms of at most MAX_ARM_BYTES (srtgen's longest arm, for
// 20 key bits, is 41 bytes; the rest is room for other spacing and a short
// comment on each) and 1 MiB of other comments: 135266304 bytes.
enum { MAX_ARM_BYTES = 128 };
const unsigned long MAX_TABLE_BYTES = (1UL << MAX_KEY_BITS) * MAX_ARM_BYTES + (1UL << 20);
static_assert(MAX_TABLE_BYTES / MAX_ARM_BYTES >= 1UL << MAX_KEY_BITS, "every key's arm fits");

// Empty when the model is usable; otherwise what is wrong: an option out of
// range, or which reachable estimate would wrap around in wbits bits. Every
// other function here relies on a usable model.
std::string model_error(const srt_model &m);
// The first half of that: empty when every field is within its range and
// the key bits within their limit, whether or not the reach fits.
std::string range_error(const srt_model &m);

// "a" or "an" before the number n as it is read: an 8, an 11, an 18.
const char *article(int n);

// Keys are row << wbits | the estimate's wbits bits; there are 2^(dbits + wbits).
int key_count(const srt_model &m);
int key_row(const srt_model &m, int key);
int key_estimate(const srt_model &m, int key);            // signed, in units of 2^-fbits
int make_key(const srt_model &m, int row, int estimate);  // estimate in [-2^(wbits-1), 2^(wbits-1))
std::string key_name(const srt_model &m, int key);        // "000_0001011", as plagen writes keys
std::string signed_digit(int k);                          // "+2", "0", "-1"

// Where a digit fails on a key's region.
struct failure {
    ratio d, y;    // a point of the (closed) reachable part of the region
    bool above;    // y > (k + rho) d; else y < (k - rho) d
    ratio excess;  // how far y lies beyond that bound
};

// Whether the key's region meets the reach of a converging division, |y| <= radix*rho*d.
bool key_reachable(const srt_model &m, int key);
// Whether digit k keeps the next residual bounded, (k - rho) d <= y <= (k + rho) d,
// over the whole reachable part of the key's region (true for an unreachable key);
// when not, and f is given, *f says where: at a point of the region itself.
bool digit_admissible(const srt_model &m, int key, int k, failure *f);
// Where digit k breaks a bound most: a corner of the closed reachable part,
// which may lie on the region's open edge, as a limit of its points. The
// place to aim at for a division that shows the fault. False when k is
// admissible there.
bool digit_worst(const srt_model &m, int key, int k, failure *f);

// The least slack of digit k over the closed reachable part of the key's
// region: the smallest distance in y from a point to the nearer bound
// (k +- rho) d, negative where the digit fails (then minus the largest
// excess). The bounds (a + rho) d and (-a - rho) d are the reach itself,
// which every reachable point keeps, so they do not count. False, with
// *slack untouched, for an unreachable key.
bool digit_slack(const srt_model &m, int key, int k, ratio *slack);

// A table: one digit, -a..a, for every key.
struct srt_table {
    srt_model m;
    std::vector<int> digit;   // key_count(m) entries
    bool constants = false;   // read from the constants form
};

struct read_error {
    int line;          // 1-based; 0 when no line is to blame (e.g. empty input)
    std::string what;  // user bytes in it quoted with shown()
};

// The model line of a table file names its model with the options of
// srtcheck, in this order: "-r 8 -a 7 -d 3 -w 8 -f 3", then " -n" for a
// non-redundant residual and " --code signed" for signed_code. The case form
// writes it as "// model: ..." before its case line, the constants form as
// "# model: ..." first among its comments; for srt_model{}, plagen's model,
// neither writes one (then model_line is "").
std::string model_line(const srt_model &m);
// The same options for any model, srt_model{} too.
std::string model_args(const srt_model &m);
// Finds the model line among the blanks and comments ("//", "#" and
// "/* */") that open text: its line number with *m set, 0 when there is
// none, or -1 with *e filled when it is bad: not of the form above, a
// second one, a model that model_error refuses, or a comment anywhere in
// text that begins "model:" in any letter case but is not one, being after
// the table has begun, in a "/*" comment or not in lower case.
int find_model_line(const std::string &text, srt_model *m, read_error *e);
// Whether x and y select the same table: the same fields, and the same
// digit codes (signed_code counts only where the one-hot code applies).
bool same_model(const srt_model &x, const srt_model &y);

// Reads a table in either form (the Verilog case form or the constants form,
// told apart by the content) for model m, which is usable. A model line, if
// the text has one, must name m; a case header in srtgen's form must be m's
// (case({D[5:3],Wmsbs}) for three divisor bits, case(Wmsbs) for none).
// False with *e filled on bad input.
bool read_table(const std::string &text, const srt_model &m, srt_table *t, read_error *e);

// The case form's digit codes: plagen's one-hot code for radix 4 with digits
// -2..2 unless m.signed_code, else the digit in two's complement.
bool one_hot(const srt_model &m);
int code_width(const srt_model &m);
std::string digit_code(const srt_model &m, int k);        // k in -a..a

// The table that thresholds select: th holds, for each row in order, the
// 2a whole-number thresholds m_a, m_(a-1), ..., m_(-a+1) in units of
// 2^-fbits, which never rise along a row (equal ones leave a digit that no
// estimate selects); an estimate takes the largest k with estimate >= m_k,
// and -a below m_(-a+1). th.size() must be 2a * 2^dbits.
srt_table table_from_thresholds(const srt_model &m, const std::vector<int> &th);

#endif
