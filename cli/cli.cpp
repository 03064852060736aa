// The command line of the newer programs: see cli.h.
#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Gives the command-line programs their error messages, option diagnosis, number parsing, file
// reading, checked output and progress line. Messages go to stderr behind prog, which cli_main
// sets before it runs the body, with file names and reasons escaped. The output functions share
// out_errno and out_failed: the first failure is stored, later calls then write nothing, and
// out_status prints it once and turns it into the exit status. Since out_status also closes
// stdout, it must come after the last output.
static const char *prog = "srt";
static bool out_failed = false; // reported already
// The errno of the first failed output call, 0 while there is none; EIO stands in when the library
// set no errno, so that nonzero reliably means failure.
static int out_errno = 0;
static std::string out_path; // named in the write error when not empty

void cli_program(const char *name)
{
    // The pointer is kept, not the text, so name must outlive every later message; a string
    // literal does.
    prog = name;
}

const char *cli_name()
{
    return prog;
}

int cli_main(const char *name, int (*body)(int, char **), int argc, char **argv)
{
    cli_program(name);
    try {
        // Only std::bad_alloc becomes a status here; any other exception passes through to the
        // caller.
        return body(argc, argv);
    } catch (const std::bad_alloc &) {
        return fail(2, "out of memory");
    }
}

static void put_hex(std::string *r, unsigned char c)
{
    char hex[5]; // \xHH and the terminator
    // c has to be unsigned: a negative plain char would be widened to something like ffffff80 and
    // cut short by the buffer.
    snprintf(hex, sizeof hex, "\\x%02x", c);
    *r += hex;
}

// Bytes outside printable ASCII as \xHH, so that no message carries a NUL,
// an escape sequence or a stray line break from a name it holds unquoted.
static std::string printable(const std::string &s)
{
    std::string r;
    for (unsigned char c : s) {
        // Quotes and backslashes pass unchanged, unlike in shown, so a part that shown has already
        // quoted and escaped is not escaped a second time.
        if (c >= 0x20 && c < 0x7f)
            r += (char)c;
        else
            put_hex(&r, c);
    }
    return r;
}

std::string name_shown(const std::string &s)
{
    if (s.empty())
        return "\"\"";
    if (s.size() <= PATH_MAX)
        return printable(s);
    // Cut before escaping, so the limit counts bytes of the name; the result can be up to four
    // times as long.
    return printable(s.substr(0, PATH_MAX)) + "...";
}

int usage_error(const std::string &what)
{
    fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", prog, printable(what).c_str(), prog);
    return 2;
}

int input_error(const std::string &file, long line, const std::string &what)
{
    if (line > 0)
        fprintf(stderr, "%s: %s:%ld: %s\n", prog, name_shown(file).c_str(), line, printable(what).c_str());
    else
        fprintf(stderr, "%s: %s: %s\n", prog, name_shown(file).c_str(), printable(what).c_str());
    return 2;
}

int fail(int status, const std::string &what)
{
    fprintf(stderr, "%s: %s\n", prog, printable(what).c_str());
    return status;
}

// What getopt_long refused in the long option name (no "--", no value):
// an exact name or the one option that the abbreviation stands for (getopt
// takes several that agree in everything as one) given a value it does not
// take, or an abbreviation of several; empty when name is just unknown.
static std::string long_refusal(const std::string &name, bool valued, const option *longs)
{
    const option *found = nullptr;
    std::vector<std::string> all;
    bool ambiguous = false;
    for (const option *o = longs; o->name; o++) {
        // An exact name wins even when it also begins longer names, so an ambiguity noted earlier
        // in the table is dropped.
        if (name == o->name) {
            found = o;
            ambiguous = false;
            break;
        }
        if (std::string(o->name).compare(0, name.size(), name) != 0)
            continue;
        all.push_back(std::string("--") + o->name);
        // Comparing with the first match is enough: if all agree with it, they agree with each
        // other.
        if (found && (found->has_arg != o->has_arg || found->flag != o->flag || found->val != o->val))
            ambiguous = true;
        if (!found)
            found = o;
    }
    if (ambiguous) {
        // the message the same whichever order a program's table has
        std::sort(all.begin(), all.end());
        std::string names;
        for (const std::string &n : all)
            names += (names.empty() ? "" : ", ") + n;
        return "option " + shown("--" + name) + " is ambiguous: " + names;
    }
    if (found && valued && found->has_arg == no_argument)
        return "option " + shown(std::string("--") + found->name) + " takes no value";
    return "";
}

int option_error(int c, char **argv, const option *longs)
{
    const char *arg = argv[optind - 1];
    bool is_long = arg[0] == '-' && arg[1] == '-';
    if (c != ':' && longs && is_long) {
        std::string name = arg + 2;
        size_t eq = name.find('=');
        if (eq != std::string::npos)
            name.resize(eq);
        // For a word such as --=5 the name is empty and would match as a prefix of every option,
        // so it is not looked up and ends as unknown.
        std::string why = name.empty() ? "" : long_refusal(name, eq != std::string::npos, longs);
        if (!why.empty())
            return usage_error(why);
    }
    // A long option, or a letter alone, is named as given; a letter inside
    // a bundle (-xn) by itself.
    std::string name = arg;
    // A long option's value may be a letter too, as with --help and 'h', so is_long is tested and
    // such an option keeps its full name.
    if (optopt > 0 && optopt < 256 && !is_long)
        name = std::string("-") + (char)optopt;
    else if (size_t eq = name.find('='); eq != std::string::npos)
        name.resize(eq);
    if (c == ':')
        return usage_error("option " + shown(name) + " needs a value");
    return usage_error("unknown option " + shown(name));
}

int once(options_seen *s, int c, char **argv)
{
    // Codes outside the seen array are not tracked, so their repeats are not refused.
    if (c < 0 || c >= (int)sizeof s->seen)
        return 0;
    if (!s->seen[c]) {
        s->seen[c] = 1;
        return 0;
    }
    // A value given apart (--svg FILE) is the word after the option's.
    int at = optind - 1;
    // Pointers are compared, not text: optarg equals argv[at] only when the value is a word of its
    // own. In --svg=FILE it points inside the word, and no step back is needed.
    if (optarg && optarg == argv[at] && at > 1 && argv[at - 1][0] == '-')
        at--;
    std::string name = argv[at];
    if (c < 256 && !(name[0] == '-' && name[1] == '-'))
        name = std::string("-") + (char)c;
    else if (size_t eq = name.find('='); eq != std::string::npos)
        name.resize(eq);
    return usage_error("option " + shown(name) + " given twice");
}

bool same_file(const char *a, const char *b)
{
    struct stat x, y;
    // stat follows symbolic links, so a link and its target count as the same file. A path that
    // does not exist yet gives false.
    return stat(a, &x) == 0 && stat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

std::string shown(const std::string &s, size_t max, size_t at)
{
    // The window [from, from + n) of s that the quote holds.
    size_t from = 0, n = s.size() < max ? s.size() : max;
    if (at != std::string::npos && at < s.size() && at >= n) {
        // With max 64, at 100 and 200 bytes, end is 109 and from is 45, so bytes 45..108 are
        // shown. With 103 bytes end is 103 and from is 39. Subtracting at from the size keeps end
        // within s.
        size_t end = s.size() - at > 8 ? at + 9 : s.size();
        from = end > max ? end - max : 0;
        n = end - from;
    }
    std::string r = from ? "...\"" : "\"";
    for (size_t i = from; i < from + n; i++) {
        unsigned char c = (unsigned char)s[i];
        // Quote and backslash are escaped as well, so that the closing quote and each \xHH can be
        // told from the input's own characters.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
            r += (char)c;
        else
            put_hex(&r, c);
    }
    r += '"';
    if (from + n < s.size())
        r += "...";
    return r;
}

bool parse_count(const char *s, uint64_t max, uint64_t *x)
{
    // Without this an empty string would skip the loop and count as 0.
    if (!*s)
        return false;
    // Gathered in a local, so *x keeps its old value, such as a caller's default, when the string
    // is refused.
    uint64_t v = 0;
    for (; *s; s++) {
        if (*s < '0' || *s > '9')
            return false;
        unsigned d = (unsigned)(*s - '0');
        if (v > (max - d) / 10)
            return false;
        v = v * 10 + d;
    }
    *x = v;
    return true;
}

bool parse_choice(const char *s, std::initializer_list<int> allowed, int *x)
{
    uint64_t v;
    // The bound of 99999 also ensures that the value fits the int it is compared with.
    if (!parse_count(s, 99999, &v))
        return false;
    for (int a : allowed)
        if ((uint64_t)a == v) {
            *x = a;
            return true;
        }
    return false;
}

bool parse_int(const char *s, long long max, long long *x)
{
    // Used as 0 or 1 below to step over the minus; a second minus is then refused as a non-digit,
    // and a minus alone as an empty number.
    bool neg = *s == '-';
    uint64_t v;
    // max is tested before the cast, which would turn a negative one into a huge bound.
    if (max < 0 || !parse_count(s + neg, (uint64_t)max, &v))
        return false;
    *x = neg ? -(long long)v : (long long)v;
    return true;
}

bool read_file(const char *path, size_t max, std::string *text, std::string *why)
{
    bool in_std = strcmp(path, "-") == 0;
    errno = 0;
    FILE *f = in_std ? stdin : fopen(path, "rb");
    if (!f) {
        *why = name_shown(path) + ": " + strerror(errno);
        return false;
    }
    text->clear();
    char buf[65536];
    size_t n;
    bool big = false;
    size_t bad = std::string::npos; // the offset of a byte that is not text
    while (!big && bad == std::string::npos && (n = fread(buf, 1, sizeof buf, f)) > 0) {
        for (size_t i = 0; i < n && bad == std::string::npos; i++) {
            unsigned char c = (unsigned char)buf[i];
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c > 0x7e)
                bad = text->size() + i;
        }
        // text never grows beyond max, so the subtraction cannot wrap. A block that does not fit
        // is not appended at all.
        if (n > max - text->size())
            big = true;
        else
            text->append(buf, n);
    }
    bool failed = ferror(f) != 0; // before fclose, after which f is gone
    int err = failed ? errno : 0;
    if (!in_std)
        fclose(f);
    // A bad byte in a block that was not appended lies beyond text, and the size is reported
    // instead: with max 10, a first block of 12 bytes with a NUL at offset 2 is "larger than 10
    // bytes".
    if (bad != std::string::npos && bad < text->size()) {
        size_t line = 1;
        for (size_t i = 0; i < bad; i++)
            line += (*text)[i] == '\n';
        char what[32]; // "a byte 0xHH, not text"
        snprintf(what, sizeof what, "a byte 0x%02x, not text", (unsigned char)(*text)[bad]);
        *why = name_shown(path) + ":" + std::to_string(line) + ": " + what;
    } else if (big)
        *why = name_shown(path) + ": larger than " + std::to_string(max) + " bytes";
    else if (failed)
        *why = name_shown(path) + ": " + (err ? strerror(err) : "read error");
    else
        return true;
    // *text may hold the part read before the failure, so its content counts only when the result
    // is true.
    return false;
}

bool out_write(const char *data, size_t n)
{
    if (out_failed || out_errno)
        return false;
    errno = 0;
    // With stdout buffered, success may mean only that the bytes reached the buffer; a full disk
    // can then show up as late as out_flushed or out_status.
    if (fwrite(data, 1, n, stdout) != n || ferror(stdout)) {
        out_errno = errno ? errno : EIO;
        return false;
    }
    return true;
}

bool out_put(const std::string &s)
{
    // Written by size, so a NUL inside s does not end the output.
    return out_write(s.data(), s.size());
}

bool out_printf(const char *fmt, ...)
{
    // Tested before va_start, so that this early return owes no va_end.
    if (out_failed || out_errno)
        return false;
    va_list ap;
    va_start(ap, fmt);
    errno = 0;
    int r = vfprintf(stdout, fmt, ap);
    va_end(ap);
    if (r < 0 || ferror(stdout)) {
        out_errno = errno ? errno : EIO;
        return false;
    }
    return true;
}

bool out_flushed()
{
    // An earlier failure is returned without another flush. On success stdout stays open for more
    // output, unlike after out_status.
    if (out_failed || out_errno)
        return false;
    errno = 0;
    if (fflush(stdout) != 0 || ferror(stdout)) {
        out_errno = errno ? errno : EIO;
        return false;
    }
    return true;
}

int out_status()
{
    // The message is out already: a repeated call returns 1 and prints nothing.
    if (out_failed)
        return 1;
    if (!out_errno) {
        errno = 0;
        if (fflush(stdout) != 0 || ferror(stdout))
            out_errno = errno ? errno : EIO;
    }
    if (!out_errno) {
        errno = 0;
        // Closing is checked as well as flushing, since some file systems report a failed write
        // only at close.
        if (fclose(stdout) != 0)
            out_errno = errno ? errno : EIO;
    }
    if (!out_errno)
        return 0;
    out_failed = true;
    if (out_path.empty())
        fprintf(stderr, "%s: write error: %s\n", prog, strerror(out_errno));
    else
        fprintf(stderr, "%s: write error: %s: %s\n", prog, name_shown(out_path).c_str(), strerror(out_errno));
    return 1;
}

bool out_to_file(const char *path)
{
    // freopen closes the old stream even when the new file cannot be opened, so after false there
    // is no former stdout to fall back on.
    if (!freopen(path, "w", stdout))
        return false;
    out_path = path;
    return true;
}

int write_file(const char *path, const std::string &text)
{
    errno = 0;
    FILE *f = fopen(path, "w");
    bool ok = f != nullptr;
    if (ok) {
        ok = fwrite(text.data(), 1, text.size(), f) == text.size();
        // fflush and fclose stand before ok in their conditions, so both run even after a short
        // write and f is always released.
        ok = fflush(f) == 0 && ok && !ferror(f);
        ok = fclose(f) == 0 && ok;
    }
    if (ok)
        return 0;
    // Opening with "w" has already truncated an existing file, so after a failed write the old
    // content is gone and a part of the new may remain.
    fprintf(stderr, "%s: write error: %s: %s\n", prog, name_shown(path).c_str(), errno ? strerror(errno) : "short write");
    return 1;
}

int print_help(const char *text)
{
    // The result can be ignored: a failure stays in out_errno, and out_status reports it.
    out_put(text);
    return out_status();
}

int print_version()
{
    out_printf("%s (SRT divider toolkit) 1.0\n", prog);
    return out_status();
}

// The width of the progress line on the terminal, and spaces to blank it.
static volatile sig_atomic_t shown_width = 0;
// One byte more than PROGRESS_WIDTH for the terminator; wipe_progress writes at most
// PROGRESS_WIDTH bytes from it.
static const char blank[PROGRESS_WIDTH + 1] =
    "                                                                                ";

void wipe_progress()
{
    int n = shown_width;
    // write instead of stdio, because a signal handler may call this. The first return goes to the
    // line's start, the spaces cover the text, and the second return leaves the cursor there.
    if (n > 0 && (write(2, "\r", 1) < 0 || write(2, blank, (size_t)n) < 0 || write(2, "\r", 1) < 0)) {
        // a terminal that went away: nothing to wipe
    }
    // With the width at 0, a second wipe writes nothing.
    shown_width = 0;
}

void show_progress(const std::string &text)
{
    // This limit also bounds shown_width, which wipe_progress uses as a length into blank.
    const size_t n = std::min(text.size(), (size_t)PROGRESS_WIDTH);
    // the old line first wiped, in case the new one is shorter
    wipe_progress();
    if (write(2, text.data(), n) == (ssize_t)n)
        shown_width = (sig_atomic_t)n;
}
