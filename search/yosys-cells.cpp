// yosys-cells: Yosys's cell count of a selection table's case statement inside a one-module wrapper.
#include "cli.h"
#include "srt_table.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

static const char usage[] =
    "usage: yosys-cells [--wrap] FILE\n"
    "Prints the number of cells that Yosys makes of the case statement in FILE,\n"
    "as srtgen and plagen print it, inside a one-module wrapper, qsel.\n"
    "  --wrap        print the wrapper instead, naming FILE as given, and run nothing\n"
    "  -h, --help    print this help and exit\n"
    "  --version     print the version and exit\n"
    "Exit status: 0 the count or the wrapper printed, 1 Yosys failed or a failed\n"
    "write, 2 a bad call, a file that is not such a case statement, no Yosys, or\n"
    "no count in its output.\n";

// The synthesis, after Yosys has read the wrapper; its last stat is the count.
static const char script[] = "synth -top qsel; abc -g AND,NAND,OR,NOR,XOR,XNOR,ANDNOT,ORNOT; opt_clean; stat";

// The ports of the wrapper, as the table's first lines give them.
struct ports {
    std::string d;  // "5:3", the divisor field's range; empty without divisor bits
    size_t w = 0;   // the estimate's bits
    long code = 0;  // the code's bits
};

// The header line (after blank and // lines, such as the model line) and
// the first arm, in srtgen's layout: false when they are not.
static bool ports_of(const std::string &text, ports *p)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size() && lines.size() < 2;) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (lines.empty() && (line.empty() || line.compare(0, 2, "//") == 0))
            continue;
        lines.push_back(line);
    }
    if (lines.size() < 2)
        return false;
    const std::string &head = lines[0], &arm = lines[1];
    static const char with_d[] = "\tcase({D[", d_end[] = "],Wmsbs})";
    if (head != "\tcase(Wmsbs)") {
        size_t n = strlen(with_d), m = strlen(d_end);
        if (head.size() <= n + m || head.compare(0, n, with_d) != 0 || head.compare(head.size() - m, m, d_end) != 0)
            return false;
        p->d = head.substr(n, head.size() - n - m);
        if (p->d.find_first_not_of("0123456789:-") != std::string::npos)
            return false;
    }
    // "\t\t10'b000_0000000: q = 4'b0000;": the bits after the underscore are the estimate's
    size_t b = arm.find("'b"), colon = arm.find(": q = ");
    if (b == std::string::npos || colon == std::string::npos || colon < b)
        return false;
    std::string key = arm.substr(b + 2, colon - b - 2);
    size_t under = key.find('_');
    std::string est = under == std::string::npos ? key : key.substr(under + 1);
    if (est.empty() || est.find_first_not_of("01") != std::string::npos)
        return false;
    p->w = est.size();
    const char *code = arm.c_str() + colon + 6;
    char *stop;
    errno = 0;
    p->code = strtol(code, &stop, 10);
    if (stop == code || errno || p->code < 1 || strncmp(stop, "'b", 2) != 0)
        return false;
    return true;
}

// The wrapper module, including the file at path.
static std::string wrapper(const ports &p, const std::string &path)
{
    std::string s = "module qsel (\n";
    if (!p.d.empty())
        s += "    input  wire [" + p.d + "] D,\n";
    s += "    input  wire [" + std::to_string(p.w - 1) + ":0] Wmsbs,\n";
    s += "    output reg  [" + std::to_string(p.code - 1) + ":0] q\n";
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

// The wrapper in a file of its own, removed when this goes.
struct temp_file {
    std::string path;
    ~temp_file()
    {
        if (!path.empty())
            unlink(path.c_str());
    }
};

static bool write_temp(const std::string &text, temp_file *f, std::string *why)
{
    const char *dir = getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/yosys-cells.XXXXXX";
    // a relative TMPDIR must not read as an option to Yosys
    if (name[0] != '/')
        name = "./" + name;
    int fd = mkstemp(&name[0]);
    if (fd < 0) {
        *why = name + ": " + strerror(errno);
        return false;
    }
    f->path = name;
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *why = name + ": " + strerror(n < 0 ? errno : EIO);
            close(fd);
            return false;
        }
        done += (size_t)n;
    }
    if (close(fd) != 0) {
        *why = name + ": " + strerror(errno);
        return false;
    }
    return true;
}

// Yosys on the wrapper, its standard output and error into *log: its exit
// status, NO_YOSYS when it could not run, or -1 when it did not exit (*why
// says what).
enum { NO_YOSYS = -2 };
static int run_yosys(const std::string &wrapper_path, std::string *log, std::string *why)
{
    int out[2];
    if (pipe(out) != 0) {
        *why = std::string("pipe: ") + strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addclose(&fa, out[1]);
    std::string path = wrapper_path;
    char *args[] = { const_cast<char *>("yosys"), const_cast<char *>("-f"), const_cast<char *>("verilog"),
                     const_cast<char *>("-p"), const_cast<char *>(script), &path[0], nullptr };
    pid_t pid;
    int err = posix_spawnp(&pid, "yosys", &fa, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (err != 0) {
        close(out[0]);
        *why = std::string("cannot run yosys: ") + strerror(err);
        return NO_YOSYS;
    }
    char buf[65536];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        log->append(buf, (size_t)n);
    }
    close(out[0]);
    int status;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            *why = std::string("waitpid: ") + strerror(errno);
            return -1;
        }
    if (!WIFEXITED(status)) {
        *why = "yosys ended by signal " + std::to_string(WTERMSIG(status));
        return -1;
    }
    return WEXITSTATUS(status);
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

static int cells(int argc, char **argv)
{
    enum { OPT_WRAP = 256, OPT_VERSION };
    static const struct option longs[] = {
        { "wrap", no_argument, nullptr, OPT_WRAP },
        { "help", no_argument, nullptr, 'h' },
        { "version", no_argument, nullptr, OPT_VERSION },
        { nullptr, 0, nullptr, 0 },
    };
    bool wrap_only = false;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":h", longs, nullptr)) != -1) {
        switch (c) {
        case OPT_WRAP:
            wrap_only = true;
            break;
        case 'h':
            return print_help(usage);
        case OPT_VERSION:
            return print_version();
        default:
            return option_error(c, argv);
        }
    }
    if (argc - optind != 1)
        return usage_error(argc == optind ? "no FILE" : "one FILE at a time: " + shown(argv[optind + 1]));
    const char *file = argv[optind];

    std::string text, why;
    if (!read_file(file, MAX_TABLE_BYTES, &text, &why))
        return fail(2, why);
    ports p;
    if (!ports_of(text, &p))
        return fail(2, shown(file) + ": not a case statement as srtgen prints it");
    // A table that names its model is read as that model's, so that a header
    // or arms that contradict the line are bad input, not counted.
    srt_model m;
    srt_table t;
    read_error e;
    int named = find_model_line(text, &m, &e);
    if (named < 0 || (named > 0 && !read_table(text, m, &t, &e)))
        return input_error(file, e.line, e.what);
    if (wrap_only) {
        if (!verilog_safe(file))
            return fail(2, shown(file) + ": a name that a Verilog `include cannot hold");
        out_put(wrapper(p, file));
        return out_status();
    }
    // Yosys reads the wrapper elsewhere: the table by its whole path.
    char whole[PATH_MAX];
    if (!realpath(file, whole))
        return fail(2, shown(file) + ": " + strerror(errno));
    if (!verilog_safe(whole))
        return fail(2, shown(whole) + ": a name that a Verilog `include cannot hold");
    temp_file wrapped;
    if (!write_temp(wrapper(p, whole), &wrapped, &why))
        return fail(2, why);
    std::string log;
    int status = run_yosys(wrapped.path, &log, &why);
    if (status < 0)
        return fail(status == NO_YOSYS ? 2 : 1, why);
    if (status != 0) {
        fwrite(log.data(), 1, log.size(), stderr);
        return fail(1, "yosys failed (exit " + std::to_string(status) + ")");
    }
    std::string count;
    if (!cells_of(log, &count))
        return fail(2, "no cell count in Yosys's output");
    out_printf("%s\n", count.c_str());
    return out_status();
}

int main(int argc, char **argv)
{
    return cli_main("yosys-cells", cells, argc, argv);
}
