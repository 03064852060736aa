// The command line of the newer programs: one error form, checked output,
// whole-number parsing, bounded file reading, help and version.
#ifndef CLI_CLI_H
#define CLI_CLI_H
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// The program's name for every message: set once, first thing in main.
void cli_program(const char *name);
const char *cli_name();

// A main's whole body: cli_program(name), then body's status; memory run
// out is "prog: out of memory", 2, rather than an uncaught exception.
int cli_main(const char *name, int (*body)(int, char **), int argc, char **argv);

// "prog: what" and "Try 'prog --help' for more information." on stderr: 2.
int usage_error(const std::string &what);
// "prog: FILE:LINE: what" (no LINE when line is 0) on stderr: 2, bad input.
int input_error(const std::string &file, long line, const std::string &what);
// "prog: what" on stderr; returns status.
int fail(int status, const std::string &what);

// The usage error for getopt's ':' or '?' at argv[optind - 1]: the option
// named as given, "-x" for a letter in a bundle such as -xn. Given the
// program's long options (getopt_long's table, ended by a null name), a
// long option that getopt refused is told apart: one that takes no value
// given one ("option "--margins" takes no value"), an abbreviation of
// several ("option "--co" is ambiguous: --code, --constants, --cost"),
// else unknown. The names of an ambiguous one are in alphabetical order,
// whatever the table's. Without a table (nullptr), the option is only named.
struct option;
int option_error(int c, char **argv, const struct option *longs);

// Options that a program takes once: once() is 0 the first time option c
// (getopt's value) is met, and after that the usage error "option -t given
// twice" (the option named as argv[optind - 1] gives it).
struct options_seen {
    unsigned char seen[512] = {};
};
int once(options_seen *s, int c, char **argv);

// Whether path a and path b name one existing file (the same device and
// inode): an output that would overwrite an input is refused with it.
bool same_file(const char *a, const char *b);

// s shown safely in a message: in double quotes, every byte outside the
// printable ASCII range (and the quote and backslash) as \xHH, cut to max
// bytes of the input with "..." where bytes are left out. The default
// holds a whole line of 64-bit vectors. When the byte at offset at is the
// one at fault and lies beyond the first max, the quote is cut around it
// instead: "...", then max bytes ending 8 after it (or at the end).
std::string shown(const std::string &s, size_t max = 64, size_t at = std::string::npos);
// A file or program name in a message, unquoted: every byte outside the
// printable ASCII range as \xHH, cut after PATH_MAX bytes (no longer name
// can be opened) with "..." after it; an empty name as "" so that it shows.
std::string name_shown(const std::string &s);

// A whole decimal number (no sign, no space, nothing after it) of at most
// max into *x; false otherwise.
bool parse_count(const char *s, uint64_t max, uint64_t *x);
// The same with an optional minus, |x| <= max.
bool parse_int(const char *s, long long max, long long *x);
// A whole decimal number that is one of allowed (each 0..99999) into *x.
bool parse_choice(const char *s, std::initializer_list<int> allowed, int *x);

// The text file at path ("-" is standard input) into *text, read no
// further than the first byte that no text file holds (a NUL, a control
// character other than tab, CR and LF, or a byte above 0x7e) and refused
// beyond max bytes: false with *why ("PATH: reason", "PATH:LINE: a byte
// 0x00, not text", "PATH: larger than N bytes").
bool read_file(const char *path, size_t max, std::string *text, std::string *why);

// Output to stdout that stops at the first failure: each call reports
// whether everything so far reached the file. When one returns false, the
// main ends with out_status() (the message is printed once, by that call).
bool out_write(const char *data, size_t n);
bool out_put(const std::string &s);
bool out_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Flushes stdout: whether everything so far reached the file, so that a
// main stops before work whose output could not be written.
bool out_flushed();
// Flushes and closes stdout: 0, or 1 after "prog: write error: reason"
// ("prog: write error: PATH: reason" once out_to_file named it).
int out_status();
// Standard output to the file at path, created or truncated, and named in
// the write error: false, errno set, when it cannot be opened.
bool out_to_file(const char *path);

// text to the file at path, checked to the end: 0, or 1 after
// "prog: write error: PATH: reason".
int write_file(const char *path, const std::string &text);

// A line of progress on standard error, which the caller has found to be a
// terminal: show_progress writes text (cut to PROGRESS_WIDTH bytes) over the
// line it showed last; wipe_progress blanks that line and returns to its
// start, with only calls that a signal handler may make.
enum { PROGRESS_WIDTH = 80 };
void show_progress(const std::string &text);
void wipe_progress();

// help on stdout, checked: 0 or 1.
int print_help(const char *text);
// "prog (SRT divider toolkit) 1.0" on stdout, checked: 0 or 1.
int print_version();

#endif
