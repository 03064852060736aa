// yosys-cells: Yosys's cell count of a selection table's case statement inside a one-module wrapper.
#include "cli.h"
#include "options.h"
#include "print.h"
#include "process.h"
#include "srt_table.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

static const char usage[] =
    "usage: yosys-cells [--wrap] [--timeout S] FILE\n"
    "Prints the number of cells that Yosys makes of the selection table in FILE\n"
    "(either form, as srtgen and plagen print it), as a case statement inside a\n"
    "one-module wrapper, qsel.\n"
    "  --wrap        print the wrapper instead, naming FILE as given, and run nothing\n"
    "  --timeout S   give Yosys at most S seconds (default 600)\n"
    "  -h, --help    print this help and exit\n"
    "  --version     print the version and exit\n"
    "Exit status: 0 the count or the wrapper printed, 1 Yosys failed or gave no\n"
    "answer in time, or a failed write, 2 a bad call, a file that is not such a\n"
    "table or too large to count, no Yosys, or no count in its output; 128 + the\n"
    "signal after SIGINT, SIGTERM or SIGHUP.\n";

// The synthesis, after Yosys has read the wrapper; its stat goes to a file.
static const char script[] = "synth -top qsel; abc -g AND,NAND,OR,NOR,XOR,XNOR,ANDNOT,ORNOT; opt_clean; tee -q -o ";

// The most keys counted. Yosys's memory grows with the keys: Yosys 0.23 took
// 1.1 GB (and 36 s) for the 2^17 keys of srtgen -d 8 -f 6 on an AMD EPYC,
// some 8.6 KB a key; a table of 2^20 keys would need about 9 GB.
enum { MAX_COUNT_KEYS = 1 << 18, BYTES_PER_KEY = 8800 };

// The most that Yosys's statistics may hold: a few hundred bytes in truth.
enum { MAX_STAT_BYTES = 1 << 20 };

// The wrapper module, including the file at path.
static std::string wrapper(const srt_model &m, const std::string &path)
{
    std::string s = "module qsel (\n";
    if (m.dbits > 0) {
        std::string d = divisor_field(m);  // "D[5:3]"
        s += "    input  wire [" + d.substr(2, d.size() - 3) + "] D,\n";
    }
    s += "    input  wire [" + std::to_string(m.wbits - 1) + ":0] Wmsbs,\n";
    s += "    output reg  [" + std::to_string(code_width(m) - 1) + ":0] q\n";
    s += ");\n    always @* begin\n`include \"" + path + "\"\n    end\nendmodule\n";
    return s;
}

// A name that a Verilog string holds as it is.
static bool verilog_safe(const std::string &s)
{
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\')
            return false;
    return true;
}

// A folder name that Yosys's ABC step, which runs through a shell, takes
// as it is: letters, digits and / . _ - + , = @ % : only.
static bool shell_safe(const std::string &s)
{
    for (unsigned char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || strchr("/._-+,=@%:", c)))
            return false;
    return !s.empty();
}

// ---- the work folder, and what a signal ends

// The folder of this run (the table, the wrapper, the statistics, and
// Yosys's own TMPDIR), and Yosys's process group: both for the handler.
static char work[PATH_MAX];
static volatile sig_atomic_t work_made = 0;
static volatile sig_atomic_t yosys_group = 0;

// What getdents64 gives, one entry.
struct dir_entry {
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

// Removes name in the folder fd and, when it is a folder, all it holds, to
// a depth of 16: with calls that a signal handler may make.
static void remove_at(int fd, const char *name, int depth)
{
    if (unlinkat(fd, name, 0) == 0 || errno != EISDIR || depth == 0)
        return;
    // Entries removed while the folder is read can hide others: rounds
    // until it is empty or a round removes nothing.
    for (int round = 0; round < 4 && unlinkat(fd, name, AT_REMOVEDIR) != 0 && errno == ENOTEMPTY; round++) {
        int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0)
            return;
        alignas(8) char buf[4096];
        for (long n; (n = syscall(SYS_getdents64, sub, buf, sizeof buf)) > 0;) {
            for (long at = 0; at < n;) {
                const dir_entry *d = (const dir_entry *)(buf + at);
                at += d->reclen;
                bool dots = d->name[0] == '.' && (d->name[1] == 0 || (d->name[1] == '.' && d->name[2] == 0));
                if (!dots)
                    remove_at(sub, d->name, depth - 1);
            }
        }
        close(sub);
    }
}

static void on_signal(int sig)
{
    // Yosys's whole group ended before the folder it writes into goes
    end_program_group(&yosys_group);
    if (work_made)
        remove_at(AT_FDCWD, work, 16);
    _exit(128 + sig);
}

// The handler for SIGINT, SIGTERM and SIGHUP, and the work folder under
// TMPDIR (made whole when relative) with the handler's knowledge of it as
// one step: false with *why.
static bool make_work(std::string *why)
{
    const char *tmp = getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    if (base[0] != '/') {
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here)) {
            *why = std::string("the current folder: ") + strerror(errno);
            return false;
        }
        base = std::string(here) + "/" + base;
    }
    std::string name = base + "/yosys-cells.XXXXXX";
    // room for the names inside it
    if (name.size() + 32 > sizeof work) {
        *why = name_shown(base) + ": " + strerror(ENAMETOOLONG);
        return false;
    }
    if (!shell_safe(base) || !verilog_safe(base)) {
        *why = "TMPDIR " + shown(base) + ": Yosys's ABC step needs a folder named with letters, digits and "
               "/._-+,=@%: only";
        return false;
    }
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigset_t ends, old;
    sigemptyset(&ends);
    for (int sig : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&ends, sig);
    sa.sa_mask = ends;
    for (int sig : { SIGINT, SIGTERM, SIGHUP })
        sigaction(sig, &sa, nullptr);
    sigprocmask(SIG_BLOCK, &ends, &old);
    memcpy(work, name.c_str(), name.size() + 1);
    bool made = mkdtemp(work) != nullptr;
    int err = errno;
    if (made)
        work_made = 1;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (!made)
        *why = name_shown(name) + ": " + strerror(err);
    return made;
}

// The work folder gone, and the handler's knowledge of it.
static void remove_work()
{
    sigset_t ends, old;
    sigemptyset(&ends);
    for (int sig : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&ends, sig);
    sigprocmask(SIG_BLOCK, &ends, &old);
    if (work_made)
        remove_at(AT_FDCWD, work, 16);
    work_made = 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

// ---- the count

// text into the file at path, checked: false with *why.
static bool put(const std::string &path, const std::string &text, std::string *why)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    for (size_t done = 0; fd >= 0 && done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            errno = n < 0 ? errno : EIO;
            close(fd);
            fd = -1;
            break;
        }
        done += (size_t)n;
    }
    if (fd >= 0 && close(fd) == 0)
        return true;
    *why = name_shown(path) + ": " + strerror(errno);
    return false;
}

// The count of the last "Number of cells:" line, the final stat's: false when there is none.
static bool cells_of(const std::string &log, std::string *count)
{
    static const char label[] = "Number of cells:";
    size_t at = log.rfind(label);
    if (at == std::string::npos)
        return false;
    size_t from = log.find_first_not_of(' ', at + strlen(label));
    size_t end = log.find('\n', at);
    if (from == std::string::npos || end == std::string::npos || from >= end)
        return false;
    *count = log.substr(from, end - from);
    return count->find_first_not_of("0123456789") == std::string::npos && count->size() <= 18;
}


// Yosys on t's case form, run in the work folder with that folder's tmp as
// its TMPDIR: the status, after the count or a message.
static int count(const srt_table &t, int timeout)
{
    std::string why;
    if (!make_work(&why))
        return fail(2, why);
    std::string dir = work, table = dir + "/table.vh", wrapped = dir + "/qsel.v", stat = dir + "/stat.txt",
                tmp = dir + "/tmp";
    if (!put(table, case_form(t), &why) || !put(wrapped, wrapper(t.m, table), &why)) {
        remove_work();
        return fail(2, why);
    }
    if (mkdir(tmp.c_str(), 0700) != 0) {
        why = name_shown(tmp) + ": " + strerror(errno);
        remove_work();
        return fail(2, why);
    }
    setenv("TMPDIR", tmp.c_str(), 1);
    std::string commands = script + stat + " stat";
    char *args[] = { const_cast<char *>("yosys"), const_cast<char *>("-q"), const_cast<char *>("-f"),
                     const_cast<char *>("verilog"), const_cast<char *>("-p"), &commands[0], &wrapped[0], nullptr };
    // In the work folder, so that whatever Yosys or ABC writes where it
    // runs goes with the folder.
    program_setup setup;
    setup.dir = work;
    program_run r = run_program(args, timeout, &yosys_group, setup);
    std::string log;
    bool counted = r.end == run_end::exited && r.code == 0 && read_file(stat.c_str(), MAX_STAT_BYTES, &log, &why);
    remove_work();
    if (std::string failed = run_failure("yosys", r.end, r.code); !failed.empty())
        return fail(r.end == run_end::cannot_run || r.end == run_end::failed ? 2 : 1, failed);
    std::string n;
    if (!counted || !cells_of(log, &n))
        return fail(2, "no cell count in Yosys's statistics");
    out_printf("%s\n", n.c_str());
    return out_status();
}

// A whole number from 1 to 86400 into *x.
static bool seconds(const char *s, int *x)
{
    uint64_t v;
    if (!parse_count(s, 86400, &v) || v < 1)
        return false;
    *x = (int)v;
    return true;
}

static int cells(int argc, char **argv)
{
    enum { OPT_WRAP = 256, OPT_TIMEOUT, OPT_VERSION };
    static const struct option longs[] = {
        { "wrap", no_argument, nullptr, OPT_WRAP },
        { "timeout", required_argument, nullptr, OPT_TIMEOUT },
        { "help", no_argument, nullptr, 'h' },
        { "version", no_argument, nullptr, OPT_VERSION },
        { nullptr, 0, nullptr, 0 },
    };
    bool wrap_only = false;
    int timeout = 600;
    options_seen seen;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":h", longs, nullptr)) != -1) {
        if (c == ':' || c == '?')
            return option_error(c, argv, longs);
        if (int twice = once(&seen, c, argv))
            return twice;
        switch (c) {
        case OPT_WRAP:
            wrap_only = true;
            break;
        case OPT_TIMEOUT:
            if (!seconds(optarg, &timeout))
                return usage_error("--timeout " + shown(optarg) + ": a whole number of seconds from 1 to 86400");
            break;
        case 'h':
            return print_help(usage);
        default: // OPT_VERSION
            return print_version();
        }
    }
    if (argc - optind != 1)
        return usage_error(argc == optind ? "no FILE" : "one FILE at a time: " + shown(argv[optind + 1]));
    const char *file = argv[optind];
    if (wrap_only && !verilog_safe(file))
        return fail(2, shown(file) + ": a name that a Verilog `include cannot hold");

    // The table as every program reads it: its model line, or plagen's model.
    std::string text, why;
    if (!read_file(file, MAX_TABLE_BYTES, &text, &why))
        return fail(2, why);
    srt_model m;
    int line;
    why = model_for(model_options{}, text, file, &m, &line);
    if (!why.empty())
        return input_error(file, line, why);
    srt_table t;
    read_error e{};
    if (!read_table(text, m, &t, &e))
        return input_error(file, e.line, e.what);
    if (wrap_only) {
        if (t.constants)
            return input_error(file, 0, "thresholds, not a case statement to include (srtgen prints one without "
                                        "--constants)");
        out_put(wrapper(m, file));
        return out_status();
    }
    if (key_count(m) > MAX_COUNT_KEYS)
        return input_error(file, 0, std::to_string(key_count(m)) + " keys, more than the " +
                                        std::to_string(MAX_COUNT_KEYS) + " that yosys-cells counts: Yosys would need "
                                        "about " + std::to_string(((long long)key_count(m) * BYTES_PER_KEY + 500000000) / 1000000000) +
                                        " GB for them");
    // Standard output closed: the write fails before Yosys runs for nothing.
    if (fcntl(1, F_GETFD) < 0)
        return out_status();
    return count(t, timeout);
}

int main(int argc, char **argv)
{
    return cli_main("yosys-cells", cells, argc, argv);
}
