// The divider's test vector files: see vectors.h.
#include "vectors.h"
#include "cli.h"

#include <cstring>

// Defines the division operations of the 64, 32, 16 and 8-bit machines and computes, writes, reads
// and checks test vectors for them. Results come from exact_at, which divides magnitudes and then
// restores the signs, and canonical gives values the register form in which files hold them.
// Reading only parses hex fields; whether a line is right for an operation is decided afterwards
// by check_vectors or check_operands, which share one loop and suggest another operation when it
// fits every line. choose_op picks the operation from a prefix, an option or the file's name, in
// that order.
const op_info riscv_ops[8] = {
    /* name     width signed remainder xlen */
    { "div",    64,   true,  false,    64 },
    { "divu",   64,   false, false,    64 },
    { "rem",    64,   true,  true,     64 },
    { "remu",   64,   false, true,     64 },
    { "divw",   32,   true,  false,    64 },
    { "divuw",  32,   false, false,    64 },
    { "remw",   32,   true,  true,     64 },
    { "remuw",  32,   false, true,     64 },
};

// The four of each narrower machine: 32, 16 and 8 bits.
static const op_info narrow_ops[3][4] = {
    /*   name    width signed remainder xlen */
    { { "div",   32,   true,  false,    32 },
      { "divu",  32,   false, false,    32 },
      { "rem",   32,   true,  true,     32 },
      { "remu",  32,   false, true,     32 } },
    { { "div",   16,   true,  false,    16 },
      { "divu",  16,   false, false,    16 },
      { "rem",   16,   true,  true,     16 },
      { "remu",  16,   false, true,     16 } },
    { { "div",   8,    true,  false,    8 },
      { "divu",  8,    false, false,    8 },
      { "rem",   8,    true,  true,     8 },
      { "remu",  8,    false, true,     8 } },
};

// Sets *n to the length of the returned table. An unsupported xlen gives null and 0, so a loop
// over the result simply does not run.
const op_info *ops_of_xlen(int xlen, size_t *n)
{
    *n = 4;
    switch (xlen) {
    case 64: *n = sizeof riscv_ops / sizeof *riscv_ops; return riscv_ops;
    case 32: return narrow_ops[0];
    case 16: return narrow_ops[1];
    case 8:  return narrow_ops[2];
    default: *n = 0; return nullptr;
    }
}

// Searches the 64-bit table only, so the result has xlen 64; op_at_xlen turns it into a narrower
// machine's op. An unknown name gives null.
const op_info *find_op(const std::string &name)
{
    for (const op_info &op : riscv_ops)
        if (name == op.name)
            return &op;
    return nullptr;
}

// Matches by name, so div at 16 bits is the 16-bit div. The w forms have no narrower counterpart
// and give null.
const op_info *op_at_xlen(const op_info &op, int xlen)
{
    if (xlen == 64)
        return &op;
    size_t n;
    const op_info *ops = ops_of_xlen(xlen, &n);
    for (size_t i = 0; i < n; i++)
        if (!strcmp(op.name, ops[i].name))
            return &ops[i];
    return nullptr;
}

// The low 32 bits of x, sign-extended; in unsigned arithmetic, which wraps.
static uint64_t sext32(uint64_t x)
{
    // Flipping bit 31 and subtracting it again copies it upwards: 0x80000000 becomes 0, then
    // 0xffffffff80000000, while 0x7fffffff comes back unchanged.
    return ((x & 0xffffffff) ^ 0x80000000) - 0x80000000;
}

uint64_t canonical(const op_info &op, uint64_t x)
{
    // Only the w forms are narrower than their registers. The unsigned ones are sign-extended too,
    // as RISC-V keeps 32-bit results.
    if (op.width < op.xlen)
        return sext32(x);
    // Width 64 is taken apart because shifting a 64-bit value by 64 is undefined.
    return op.width == 64 ? x : x & (((uint64_t)1 << op.width) - 1);
}

uint64_t exact_at(int xlen, bool is_signed, bool remainder, uint64_t a, uint64_t b)
{
    // xlen must be 1..64: the shift by 64 - xlen would be undefined at 0.
    const uint64_t mask = ~(uint64_t)0 >> (64 - xlen);
    const uint64_t top = (uint64_t)1 << (xlen - 1);
    a &= mask;
    b &= mask;
    // These stand when b is 0: a quotient of all ones and the dividend as remainder, as RISC-V
    // defines, signed or not.
    uint64_t q = mask, r = a;
    if (b != 0) {
        // Magnitudes as unsigned numbers of the width: |MIN| = 2^(xlen-1)
        // fits, and MIN / -1 wraps to MIN by itself.
        bool neg_a = is_signed && (a & top), neg_b = is_signed && (b & top);
        // At 8 bits, -7 / 2 is 0xf9 by 0x02: the magnitudes 7 and 2 give q = 3 and r = 1, which
        // the signs turn into 0xfd (-3) and 0xff (-1).
        uint64_t ma = neg_a ? -a & mask : a, mb = neg_b ? -b & mask : b;
        q = ma / mb;
        r = ma % mb;
        if (neg_a != neg_b)
            q = -q & mask;
        // The remainder takes the dividend's sign whatever the divisor's, which goes with a
        // quotient rounded towards zero.
        if (neg_a)
            r = -r & mask;
    }
    return remainder ? r : q;
}

uint64_t exact(const op_info &op, uint64_t a, uint64_t b)
{
    // The division is done at op.width, then widened to the register: divuw of 0xffffffff by 1
    // gives ffffffffffffffff.
    return canonical(op, exact_at(op.width, op.is_signed, op.remainder, a, b));
}

// Fills from the last digit back, so leading zeros are kept and bits above the given digits are
// dropped. No terminator is written.
static void put_hex(char *p, int digits, uint64_t x)
{
    static const char hex[] = "0123456789abcdef";
    for (int i = digits - 1; i >= 0; i--, x >>= 4)
        p[i] = hex[x & 15];
}

std::string vector_field(uint64_t x, int digits)
{
    // digits must not exceed VECTOR_DIGITS, the size of this buffer.
    char buf[VECTOR_DIGITS];
    put_hex(buf, digits, x);
    return std::string(buf, (size_t)digits);
}

// buf must have room for 3 * (digits + 1) bytes, 51 at 16 digits. The return value is that length,
// as no NUL ends the line.
size_t write_vector_line(const test_vector &v, int digits, char *buf)
{
    const uint64_t fields[3] = { v.dividend, v.divisor, v.result };
    char *p = buf;
    for (uint64_t x : fields) {
        put_hex(p, digits, x);
        p += digits;
        *p++ = '_';
    }
    // The underscore after the third field becomes the line feed.
    p[-1] = '\n';
    return (size_t)(p - buf);
}

// 0..15 for a hex digit of either case, else -1.
static int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string vector_shape(int digits)
{
    return "DIVIDEND_DIVISOR_RESULT, " + std::to_string(digits) + " hex digits each";
}

bool read_vector_line(const char *line, size_t len, int digits, test_vector *v)
{
    // len leaves out the line feed: three fields and two underscores, 50 at 16 digits. This exact
    // match also keeps every read below inside the line.
    if (len != (size_t)(3 * digits + 2))
        return false;
    uint64_t *fields[3] = { &v->dividend, &v->divisor, &v->result };
    for (int f = 0; f < 3; f++) {
        // Fields start digits + 1 apart, at 0, 17 and 34 for 16 digits. The third needs no
        // separator check, since the length already fixes its end.
        const char *p = line + (digits + 1) * f;
        if (f < 2 && p[digits] != '_')
            return false;
        uint64_t x = 0;
        for (int i = 0; i < digits; i++) {
            int h = hex_value(p[i]);
            if (h < 0)
                return false;
            x = x << 4 | (uint64_t)h;
        }
        *fields[f] = x;
    }
    // On a false return, fields parsed before the bad one have already been stored in *v.
    return true;
}

// "PATH:LINE: what"
static std::string at(const char *path, size_t line, const std::string &what)
{
    return std::string(path) + ":" + std::to_string(line) + ": " + what;
}

bool read_vectors(const char *path, int digits, std::vector<test_vector> *v, std::string *why)
{
    std::string text;
    if (!read_file(path, VECTOR_FILE_MAX, &text, why))
        return false;
    // Cleared only once the file is read. After a bad line, *v still holds the lines before it.
    v->clear();
    for (size_t pos = 0, line = 1; pos < text.size(); line++) {
        size_t end = text.find('\n', pos);
        // The last line may lack its line feed. A blank line has length 0 and is refused, so entry
        // i always comes from line i + 1.
        if (end == std::string::npos)
            end = text.size();
        test_vector t;
        if (!read_vector_line(text.data() + pos, end - pos, digits, &t)) {
            // A CR at the end would be cut from the quoted line: name it.
            bool crlf = end > pos && text[end - 1] == '\r' &&
                        read_vector_line(text.data() + pos, end - pos - 1, digits, &t);
            *why = at(path, line, crlf ? "a CR before the line feed: the file has DOS line ends"
                                       : "not " + vector_shape(digits) + ": " + shown(text.substr(pos, end - pos)));
            return false;
        }
        v->push_back(t);
        pos = end + 1;
    }
    if (v->empty()) {
        *why = std::string(path) + ": no vectors";
        return false;
    }
    return true;
}

// "" when the line's operands are op's, else what is wrong with them; a
// narrower machine's file holds nothing else.
static std::string operand_fault(const op_info &op, const test_vector &t)
{
    const int digits = op.xlen / 4;
    if (canonical(op, t.dividend) != t.dividend)
        return std::string(op.name) + " dividend " + vector_field(t.dividend, digits) +
               " is not sign-extended from bit 31";
    if (canonical(op, t.divisor) != t.divisor)
        return std::string(op.name) + " divisor " + vector_field(t.divisor, digits) +
               " is not sign-extended from bit 31";
    return "";
}

// "" when op holds the line, else what is wrong with it.
static std::string fault(const op_info &op, const test_vector &t)
{
    std::string what = operand_fault(op, t);
    uint64_t want = exact(op, t.dividend, t.divisor);
    // An operand fault is reported ahead of a wrong result.
    if (!what.empty() || t.result == want)
        return what;
    const int digits = op.xlen / 4;
    return std::string(op.name) + " gives " + vector_field(want, digits) + ", not " +
           vector_field(t.result, digits);
}

// Returns the first op in table order that fits every line. Several may: small positive operands
// fit div and divu alike, and div is returned. An empty v fits the first op.
const op_info *op_of_vectors(const std::vector<test_vector> &v, int xlen)
{
    size_t n;
    const op_info *ops = ops_of_xlen(xlen, &n);
    for (const op_info *op = ops; op < ops + n; op++) {
        size_t i = 0;
        while (i < v.size() && fault(*op, v[i]).empty())
            i++;
        if (i == v.size())
            return op;
    }
    return nullptr;
}

// The first line that what finds wrong, with the hint when another op fits every line.
static bool check_each(const char *path, const op_info &op, const std::vector<test_vector> &v,
                       std::string (*what_of)(const op_info &, const test_vector &), std::string *why)
{
    for (size_t i = 0; i < v.size(); i++) {
        std::string what = what_of(op, v[i]);
        if (what.empty())
            continue;
        // The search over all ops runs only after a failure. It cannot suggest op itself, because
        // fault includes the operand check and so rejects this line too.
        if (const op_info *fits = op_of_vectors(v, op.xlen))
            what += std::string("; every line fits ") + fits->name + ": " + op_needed(path, fits->name);
        *why = at(path, i + 1, what);
        return false;
    }
    return true;
}

bool check_vectors(const char *path, const op_info &op, const std::vector<test_vector> &v, std::string *why)
{
    return check_each(path, op, v, fault, why);
}

bool check_operands(const char *path, const op_info &op, const std::vector<test_vector> &v, std::string *why)
{
    return check_each(path, op, v, operand_fault, why);
}

// The operation the file name's start tells, for the signedness asked.
static const op_info *guess(const std::string &path, bool is_unsigned)
{
    // Only the part after the last slash counts, so a folder's name cannot decide the operation.
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    static const struct { const char *start, *op, *unsigned_op; } names[] = {
        { "mod",  "rem", "remu" },
        { "rem",  "rem", "remu" },
        { "int",  "div", "divu" },
        { "quot", "div", "divu" },
    };
    // out/modtestvectors gives rem, or remu when unsigned is asked. A name with none of these
    // starts gives null.
    for (const auto &n : names)
        if (base.compare(0, strlen(n.start), n.start) == 0)
            return find_op(is_unsigned ? n.unsigned_op : n.op);
    return nullptr;
}

op_choice choose_op(const char *arg, const op_info *given, bool is_unsigned)
{
    // A prefix beats the option, but only when the text before the first colon names an op: divw:x
    // is read as divw and x, while dir:x stays a whole path.
    if (const char *colon = strchr(arg, ':'))
        if (const op_info *named = find_op(std::string(arg, (size_t)(colon - arg))))
            return { named, colon + 1, FROM_PREFIX };
    if (given)
        return { given, arg, FROM_OPTION };
    // The op is null here when the name tells nothing.
    return { guess(arg, is_unsigned), arg, FROM_NAME };
}

std::string op_needed(const std::string &path, const char *op)
{
    return std::string("name the operation: ") + op + ":" + path + " or --op " + op;
}
