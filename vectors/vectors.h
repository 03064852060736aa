// The divider's test vector files: the line's reader and writer, the RISC-V
// M division operations with their exact results, and the one rule for
// which operation a file's results hold.
#ifndef VECTORS_VECTORS_H
#define VECTORS_VECTORS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A division instruction of the RISC-V M extension, or the same division on
// a word of 16 or 8 bits. The w forms of a 64-bit machine read the low 32
// bits of each operand and sign-extend their 32-bit result to 64 bits.
struct op_info {
    const char *name;
    int width;       // the operands' and the result's bits: 64, 32, 16 or 8
    bool is_signed;
    bool remainder;  // the result is the remainder, else the quotient
    int xlen;        // the machine's register bits: 64, 32, 16 or 8
};

// The eight of a 64-bit machine, in the order div divu rem remu divw divuw
// remw remuw.
extern const op_info riscv_ops[8];

// The operations of a machine of xlen bits, *n of them: riscv_ops at 64; at
// 32 RV32M's div divu rem remu, and the same four at 16 and 8. nullptr for
// any other xlen.
const op_info *ops_of_xlen(int xlen, size_t *n);

// nullptr for a name that is none of the eight.
const op_info *find_op(const std::string &name);

// The operation of that name on a machine of xlen (8, 16, 32 or 64) bits:
// op itself at 64, one of ops_of_xlen's below; nullptr for a w form below 64.
const op_info *op_at_xlen(const op_info &op, int xlen);

// The operand as a register holds it: a w form's 32-bit value sign-extended,
// a narrower machine's in its low xlen bits.
uint64_t canonical(const op_info &op, uint64_t x);

// The result that the extension defines, for any operands: x / 0 is all
// ones, x % 0 is x, MIN / -1 is MIN and MIN % -1 is 0 (MIN of the width).
uint64_t exact(const op_info &op, uint64_t a, uint64_t b);
// The same at any word length xlen (1..64): the quotient, or the remainder
// when remainder, of xlen-bit patterns (bits above xlen ignored, and zero in
// the result). The one exact reference of the model's and the design's tests.
uint64_t exact_at(int xlen, bool is_signed, bool remainder, uint64_t a, uint64_t b);

// One line of a vector file: DIVIDEND_DIVISOR_RESULT.
struct test_vector { uint64_t dividend, divisor, result; };

// Hex digits per field: XLEN / 4, 2..16; 16, the most, for the 64-bit divider.
enum { VECTOR_DIGITS = 16 };
// A line's bytes with its line feed, at most.
enum { VECTOR_LINE_MAX = 3 * VECTOR_DIGITS + 2 + 1 };

// The line of v, digits lower-case hex digits per field (the low 4 * digits
// bits of each), and a line feed, into buf of VECTOR_LINE_MAX bytes: its length.
size_t write_vector_line(const test_vector &v, int digits, char *buf);

// Reads one line, len bytes without its line feed: exactly digits hex digits
// (either case) per field, two underscores and nothing else. false when the
// line is not of that shape.
bool read_vector_line(const char *line, size_t len, int digits, test_vector *v);

// x as a field of the line: digits lower-case hex digits, for messages.
std::string vector_field(uint64_t x, int digits);

// The shape, for messages: "DIVIDEND_DIVISOR_RESULT, 16 hex digits each".
std::string vector_shape(int digits);

// The most that read_vectors reads: 64 MiB, 1.3 million 64-bit lines.
enum : size_t { VECTOR_FILE_MAX = (size_t)64 << 20 };

// Every line of the file at path ("-" standard input), at most
// VECTOR_FILE_MAX bytes of text, the last line feed optional. true and *v,
// or false and *why: "PATH: reason" or "PATH:LINE: what", the line's bytes
// quoted; a file without lines is bad too ("PATH: no vectors").
bool read_vectors(const char *path, int digits, std::vector<test_vector> *v, std::string *why);

// Whether every line of a file of op's machine holds op's operands (a w
// form's sign-extended from bit 31) and op's exact result. false with *why
// "PATH:LINE: what" for the first that does not, the fields as the file has
// them, naming how to say so when another operation fits every line.
bool check_vectors(const char *path, const op_info &op, const std::vector<test_vector> &v,
                   std::string *why);
// The same for the operands alone, for a reader that compares the results
// itself (srtdiv -c): a w form's bits above 31 are bad input, not a mismatch.
bool check_operands(const char *path, const op_info &op, const std::vector<test_vector> &v,
                    std::string *why);

// The first of the operations of a machine of xlen bits (ops_of_xlen's)
// whose operands and results every line holds; nullptr when none does.
const op_info *op_of_vectors(const std::vector<test_vector> &v, int xlen = 64);

// Which operation a vector file named on the command line holds, and its path.
enum op_source { FROM_PREFIX, FROM_OPTION, FROM_NAME };
struct op_choice {
    const op_info *op;  // nullptr when the rule gives none
    std::string path;
    op_source from;
};

// The rule: an OP: prefix that names one of the eight, else the operation
// given by option (nullptr when none), else the name's guess: a file name
// beginning with mod or rem holds rem's results, with int or quot div's,
// remu and divu when is_unsigned. Else op is nullptr.
op_choice choose_op(const char *arg, const op_info *given, bool is_unsigned);

// What to write when choose_op gives none, or gives the wrong one:
// "name the operation: rem:PATH or --op rem" for op "rem".
std::string op_needed(const std::string &path, const char *op = "rem");

#endif
