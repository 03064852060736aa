// The SAT proof of the design's iteration: see prove.h.
#include "prove.h"

#include "case_form.h"
#include "cli.h"
#include "engine.h"
#include "model_fields.h"
#include "ratio.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// The arithmetic below holds a residual times 7 in 128 bits: W is at most
// the widest estimate's integer bits plus XLEN 64 and the most alignment.
static_assert(MAX_WBITS + 64 + 4 + 3 < 127, "(r - 1) |w| fits s128");

// The largest Yosys log read: its proc pass writes a line per case arm.
static const size_t MAX_LOG_BYTES = 64UL << 20;

void remove_work_dir(work_dir *dir)
{
    if (!dir->path[0])
        return;
    // No library call that a signal handler may not make.
    char path[sizeof dir->path + MAX_WORK_NAME + 1];
    size_t n = 0;
    while (dir->path[n]) {
        path[n] = dir->path[n];
        n++;
    }
    path[n++] = '/';
    for (int i = 0; i < dir->files; i++) {
        size_t j = 0;
        for (; dir->names[i][j]; j++)
            path[n + j] = dir->names[i][j];
        path[n + j] = '\0';
        unlink(path);
    }
    rmdir(dir->path);
    dir->files = 0;
    dir->path[0] = '\0';
}

// A name noted before its file is made, so that a signal arriving while it
// is written, or while Yosys writes it, removes it with the directory.
static bool note_name(work_dir *dir, const std::string &name, std::string *why)
{
    if (name.empty() || name.size() >= MAX_WORK_NAME || name.find('/') != std::string::npos ||
        dir->files >= MAX_WORK_FILES) {
        *why = "no file name for the work directory: " + shown(name);
        return false;
    }
    memcpy(dir->names[dir->files], name.c_str(), name.size() + 1);
    dir->files = dir->files + 1;
    return true;
}

bool add_work_file(work_dir *dir, const std::string &name, const std::string &text, std::string *why)
{
    if (!note_name(dir, name, why))
        return false;
    std::string path = std::string(dir->path) + "/" + name;
    errno = 0;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    for (size_t done = 0; fd >= 0 && done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            fd = -1;
            break;
        }
        done += (size_t)n;
    }
    if (fd < 0 || close(fd) != 0) {
        *why = name_shown(path) + ": " + strerror(errno ? errno : EIO);
        return false;
    }
    return true;
}

static bool make_work_dir(work_dir *dir, std::string *why)
{
    const char *tmp = getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/srtprove-XXXXXX";
    // Absolute, so that a message names the folder whole.
    if (name[0] != '/') {
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here)) {
            *why = std::string("the working directory, for TMPDIR ") + name_shown(tmp) + ": " + strerror(errno);
            return false;
        }
        name = std::string(here) + "/" + name;
    }
    if (name.size() >= sizeof dir->path) {
        *why = name_shown(name) + ": too long a name";
        return false;
    }
    char made[sizeof dir->path];
    memcpy(made, name.c_str(), name.size() + 1);
    // Made and known to a signal handler as one step.
    sigset_t ends, old;
    sigemptyset(&ends);
    for (int sig : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&ends, sig);
    sigprocmask(SIG_BLOCK, &ends, &old);
    bool made_it = mkdtemp(made) != nullptr;
    int err = errno;
    if (made_it)
        memcpy(dir->path, made, sizeof made);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (!made_it)
        *why = name_shown(name) + ": " + strerror(err);
    return made_it;
}

yosys_run run_yosys(const std::vector<work_file> &files, const std::string &script,
                    const std::vector<std::string> &outputs, int seconds, volatile sig_atomic_t *group,
                    work_dir *dir)
{
    yosys_run y{ run_end::failed, 0, {}, {}, {} };
    if (!make_work_dir(dir, &y.why))
        return y;
    for (const work_file &f : files)
        if (!add_work_file(dir, f.name, f.text, &y.why))
            return y;
    if (!add_work_file(dir, "prove.ys", script, &y.why) || !note_name(dir, "yosys.log", &y.why))
        return y;
    for (const std::string &name : outputs)
        if (!note_name(dir, name, &y.why))
            return y;
    char *argv[] = { const_cast<char *>("yosys"), const_cast<char *>("-q"), const_cast<char *>("-l"),
                     const_cast<char *>("yosys.log"), const_cast<char *>("-s"), const_cast<char *>("prove.ys"),
                     nullptr };
    // In the directory: Yosys takes an include from its working directory
    // before any other, so it must run where the table is.
    program_setup setup;
    setup.dir = dir->path;
    program_run r = run_program(argv, seconds, group, setup);
    y.end = r.end;
    y.code = r.code;
    if (r.end != run_end::exited || r.code != 0)
        return y;
    std::string path = std::string(dir->path) + "/yosys.log";
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        // The folder is gone before the message is read: name the log, not its path.
        y.why = errno == ENOENT ? "yosys exited 0 but wrote no log" : std::string("yosys's log: ") + strerror(errno);
        y.end = run_end::failed;
        return y;
    }
    if (!read_file(path.c_str(), MAX_LOG_BYTES, &y.log, &y.why)) {
        y.why = "yosys's log" + y.why.substr(name_shown(path).size());
        y.end = run_end::failed;
        return y;
    }
    for (const std::string &name : outputs) {
        std::string text, missing;
        path = std::string(dir->path) + "/" + name;
        read_file(path.c_str(), MAX_LOG_BYTES, &text, &missing);
        y.outputs.push_back(text);
    }
    return y;
}

std::string run_failure(const yosys_run &y)
{
    return y.why.empty() ? run_failure("yosys", y.end, y.code) : y.why;
}

std::vector<work_file> design_files(const divider &d, const std::vector<work_file> &rtl)
{
    std::vector<work_file> files = rtl;
    files.push_back({ "qsel_case.vh", case_form(d.t) });
    return files;
}

// The wires that explain a counterexample of a part, and their widths for
// d: Yosys writes them to cx.vcd.
static std::vector<wire_width> shown_wires(const divider &d, proof_part part)
{
    if (part == proof_part::whole)
        return whole_wires(d);
    const int W = d.width, X = d.xlen, key_w = d.t.m.dbits + d.t.m.wbits;
    if (part == proof_part::step)
        return { { "B", X },    { "S", W },       { "C", W },     { "Q", X },     { "QM", X },  { "S_n", W },
                 { "C_n", W },  { "Q_n", X },     { "QM_n", X },  { "key", key_w }, { "digit", 4 } };
    if (part == proof_part::registers) {
        // odd is none below digit 3: nothing reads it then, and Yosys drops it.
        std::vector<wire_width> w = { { "rst", 1 }, { "state", 2 }, { "B", X },     { "C", W },
                                      { "b_r", X }, { "sign_r", 1 }, { "B_p", X } };
        if (d.t.m.a >= 3)
            w.push_back({ "odd", 3 * (X + 3) });
        return w;
    }
    return { { "B", X },   { "mult", W * d.t.m.a }, { "formal_base", 1 }, { "a_r", X }, { "b_r", X },
             { "sign_r", 1 }, { "S_p", W },         { "B_p", X } };
}

// The bits below the key's and a few more that a short run holds at zero.
enum { SHORT_EXTRA = 3 };

std::string design_chparams(const divider &d, int k, bool const_time)
{
    std::string s;
    for (const auto &p : design_params(d.t.m, d.xlen, k))
        s += " -chparam " + p.first + " " + std::to_string(p.second);
    return const_time ? s + " -chparam CONST_TIME 1" : s;
}

std::string part_setup(const divider &d, int k, proof_part part, bool short_words, bool rom, bool const_time)
{
    const srt_model &m = d.t.m;
    const std::string params = design_chparams(d, k, const_time);
    if (part == proof_part::whole)
        // srt_iter is read with its contract: the step's bounds assumed,
        // which only the table keeps and the step's part proves. The table
        // is left out, each digit free; the registers stay.
        return "read_verilog -formal -DFORMAL_WHOLE srtdiv.v\n"
               "read_verilog -formal -DFORMAL_CONTRACT srt_iter.v\n"
               "read_verilog -lib srt_qsel.v\nhierarchy -top srtdiv" +
               params + "\nproc -norom\nflatten\ndelete t:*srt_qsel\nopt_clean\n";
    // Only the part's own file is read with its formal section.
    const bool step = part == proof_part::step;
    if (part == proof_part::registers)
        // srt_iter is read without its section: nothing is assumed. The
        // table is left out, its digit free: the invariant reads no digit,
        // and the largest table would take minutes to elaborate. The
        // registers stay: the proof spans a clock.
        return "read_verilog -formal -DFORMAL_REGISTERS srtdiv.v\nread_verilog srt_iter.v\n"
               "read_verilog -lib srt_qsel.v\nhierarchy -top srtdiv" +
               params + "\nproc -norom\nflatten\ndelete t:*srt_qsel\nopt_clean\n";
    std::string s = step ? "read_verilog srtdiv.v\nread_verilog -formal srt_iter.v srt_qsel.v\n"
                         : "read_verilog -formal srtdiv.v\nread_verilog srt_iter.v srt_qsel.v\n";
    s += "hierarchy -top srtdiv" + params + (rom ? "\nproc\n" : "\nproc -norom\n");
    // The step: srt_iter with the parameters that srtdiv gives it, alone.
    if (step)
        s += "delete srtdiv\nflatten\ndelete $paramod*srt_qsel\n";
    else
        s += "flatten\n";
    // Without -seq and without its flip-flops, every register is free: the
    // state before a step is any state that the assumptions allow.
    s += "delete t:$dff\n";
    if (step && short_words) {
        // B's top bit, the key's bits, then SHORT_EXTRA more; the words'
        // bits from SHORT_EXTRA below those the estimate reads.
        const int b_low = d.xlen - 1 - m.dbits - SHORT_EXTRA;
        const int w_low = d.frac_bits - m.fbits - d.log_radix - SHORT_EXTRA;
        const std::pair<const char *, int> held[] = { { "B", b_low }, { "S", w_low }, { "C", w_low } };
        for (const auto &h : held)
            if (h.second > 0)
                s += std::string("connect -nounset -set ") + h.first + "[" + std::to_string(h.second - 1) + ":0] " +
                     std::to_string(h.second) + "'d0\n";
    }
    return s + "opt_clean\n";
}

std::string clock_flags(proof_part part)
{
    return part == proof_part::registers ? " -seq 2 -set-at 1 formal_invariant 1"
           : part == proof_part::whole   ? " -seq 2 -set-at 1 formal_entry 1"
                                         : "";
}

std::string proof_script(const divider &d, int k, proof_part part, bool short_words, bool const_time)
{
    // The clocked parts: one clock from any state that meets the
    // invariant, every input free; the invariant and the rest asserted
    // after it.
    const std::string clock = clock_flags(part);
    const bool clocked = !clock.empty();
    std::string s = part_setup(d, k, part, short_words, false, const_time);
    // The design's wires shown kept: a slip may leave one unread, which
    // opt_clean would remove and sat's -show then fail on. The step's are
    // srt_iter's ports and what it reads of them.
    if (part != proof_part::step) {
        std::string keep = "setattr -set keep 1";
        for (const wire_width &w : shown_wires(d, part))
            keep += std::string(" w:") + w.name;
        s.insert(s.find("flatten\n") + 8, keep + "\n");
    }
    s += clocked ? "sat" + clock + " -set-assumes -prove-asserts -prove-skip 1"
                 : std::string("sat -prove-asserts -set-assumes");
    for (const wire_width &w : shown_wires(d, part))
        s += std::string(" -show ") + w.name;
    s += " -dump_vcd cx.vcd\n";
    // The short run only looks for a counterexample: its success is never taken.
    return short_words ? s : s + witness_script(clock, clocked, part_premises(part));
}

// The line that the script logs before each witness, and the name of the
// witness of all the assumptions.
static const char witness_mark[] = "srtprove witness: ";
static const char all_assumptions[] = "assumptions";
static const char proof_holds[] = "SAT proof finished - no model found: SUCCESS!";

static std::string witness_name(const premise &p)
{
    return std::string(p.wire) + "=" + std::to_string(p.value);
}

std::string witness_script(const std::string &flags, bool seq, const std::vector<premise> &premises)
{
    std::string s = std::string("log ") + witness_mark + all_assumptions + "\nsat" + flags + " -set-assumes\n";
    for (const premise &p : premises) {
        s += std::string("log ") + witness_mark + witness_name(p) + "\nsat" + flags + " -set-assumes ";
        // With -seq, a proof that the premise never holds fails at a step that meets it.
        s += seq ? std::string("-prove ") + p.wire + " " + std::to_string(p.value ? 0 : 1) + " -prove-skip 1\n"
                 : std::string("-set ") + p.wire + " " + std::to_string(p.value) + "\n";
    }
    return s;
}

std::string proof_lines(const std::string &log)
{
    size_t first = log.find(witness_mark);
    return first == std::string::npos ? log : log.substr(0, first);
}

proof_end witnesses_found(const std::string &log, const std::vector<premise> &premises, std::string *why)
{
    std::vector<std::string> names = { all_assumptions };
    for (const premise &p : premises)
        names.push_back(witness_name(p));
    size_t at = 0;
    for (size_t i = 0; i < names.size(); i++) {
        at = log.find(witness_mark + names[i] + "\n", at);
        if (at == std::string::npos) {
            *why = "Yosys's log holds no witness of " + names[i];
            return proof_end::no_verdict;
        }
        size_t end = log.find(witness_mark, at + 1);
        const std::string lines = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const bool found = lines.find("SAT solving finished - model found") != std::string::npos ||
                           lines.find("SAT proof finished - model found: FAIL!") != std::string::npos;
        const bool none = lines.find("SAT solving finished - no model found") != std::string::npos ||
                          lines.find(proof_holds) != std::string::npos;
        if (found == none) {
            *why = "no answer in Yosys's log from the witness of " + names[i];
            return proof_end::no_verdict;
        }
        if (none) {
            *why = i == 0 ? "the assumptions contradict each other"
                          : std::string("the premise ") + premises[i - 1].what + " cannot be met";
            return proof_end::vacuous;
        }
    }
    return proof_end::proven;
}

std::vector<premise> part_premises(proof_part part)
{
    if (part == proof_part::step)
        return { { "formal_within", 1, "|w| <= rho d before the step" },
                 { "formal_chained", 1, "QM = Q - 1 before the step" } };
    if (part == proof_part::registers)
        return { { "formal_prepares", 1, "a clock from PREP into ITER" },
                 { "formal_iterates", 1, "a clock from ITER" },
                 { "formal_was_rst", 1, "a clock that resets" },
                 { "formal_idled", 1, "a clock from IDLE" } };
    if (part == proof_part::whole)
        return { { "formal_from_reset", 1, "a clock that resets" },
                 { "formal_taken", 1, "a clock that takes a start" },
                 { "formal_iterates", 1, "a clock that iterates" },
                 { "formal_finishes", 1, "a clock that finishes a division" },
                 { "formal_at_done", 1, "a start in the cycle done rises" },
                 { "formal_ignored", 1, "a start while busy" } };
    return { { "formal_base", 1, "a division that is no special case, in the cycle that prepares" },
             { "formal_running", 1, "a cycle that iterates or finishes" } };
}

const char *part_name(proof_part part)
{
    return part == proof_part::step        ? "the iteration (srt_iter.v)"
           : part == proof_part::registers ? "the registers over a clock (srtdiv.v)"
           : part == proof_part::whole     ? "the whole divider over a clock (srtdiv.v, srtdiv_whole.vh)"
                                           : "the multiples and the first residual (srtdiv.v)";
}

// Bits lo..lo+n-1 of a value written most significant first.
static u128 slice(const std::string &bits, int lo, int n)
{
    u128 x = 0;
    for (int i = n - 1; i >= 0; i--)
        x = x << 1 | (u128)(bits[bits.size() - 1 - (size_t)(lo + i)] == '1');
    return x;
}

// The values of a VCD file's time step, the first 0, by wire name ("\B"
// as "B"), zero-extended to their declared widths: false when it is not
// one. Yosys writes a run's first step after "#0" (the registers, then the
// shown wires), and each later one after its "#n".
static bool vcd_values(const std::string &vcd, int step, std::map<std::string, std::string> *v)
{
    int block = -1;  // the time step being read
    std::map<std::string, std::pair<std::string, int>> ids; // id -> name, width
    std::istringstream in(vcd);
    std::string line;
    bool dumping = false;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string w0, w1, w2, w3, w4;
        f >> w0;
        if (w0 == "$var") {
            f >> w1 >> w2 >> w3 >> w4;
            int bits = atoi(w2.c_str());
            if (bits < 1 || bits > 4096 || w4.empty())
                return false;
            ids[w3] = { w4[0] == '\\' ? w4.substr(1) : w4, bits };
        } else if (w0 == "$dumpvars") {
            dumping = true;
        } else if (dumping && !w0.empty() && w0[0] == '#') {
            if (++block > step)
                break;
        } else if (dumping && !w0.empty() && (w0[0] == 'b' || w0[0] == '0' || w0[0] == '1')) {
            if (block != step && !(block < 0 && step == 0))
                continue;
            std::string bits = w0[0] == 'b' ? w0.substr(1) : w0.substr(0, 1);
            std::string id = w0[0] == 'b' ? (f >> w1, w1) : w0.substr(1);
            auto it = ids.find(id);
            if (it == ids.end() || bits.empty() || bits.find_first_not_of("01") != std::string::npos ||
                (int)bits.size() > it->second.second)
                return false;
            (*v)[it->second.first] = std::string((size_t)it->second.second - bits.size(), '0') + bits;
        }
    }
    return dumping && block >= step;
}

proof_verdict read_verdict(const divider &d, proof_part part, const std::string &log, const std::string &vcd)
{
    proof_verdict p{ proof_end::no_verdict, {}, {} };
    const std::string proof = proof_lines(log);
    if (proof.find(proof_holds) != std::string::npos) {
        p.end = witnesses_found(log, part_premises(part), &p.why);
        p.cx.part = part;
        return p;
    }
    // The clocked parts: a clock, its second step too.
    const int steps = clock_flags(part).empty() ? 1 : 2;
    std::map<std::string, std::string> v, after;
    if (proof.find("SAT proof finished - model found: FAIL!") == std::string::npos || !vcd_values(vcd, 0, &v) ||
        (steps == 2 && !vcd_values(vcd, 1, &after))) {
        p.why = "no verdict in Yosys's log";
        return p;
    }
    for (int i = 0; i < steps; i++)
        for (const wire_width &w : shown_wires(d, part)) {
            auto &at = i ? after : v;
            auto it = at.find(w.name);
            // A copy of the design may declare a register narrower than
            // the design's (a slip the whole part refuses): its value is
            // read as it is.
            if (part == proof_part::whole && it != at.end() && (int)it->second.size() < w.bits)
                it->second.insert(0, (size_t)w.bits - it->second.size(), '0');
            if (it == at.end() || (int)it->second.size() != w.bits) {
                p.why = std::string("Yosys's counterexample holds no ") + std::to_string(w.bits) + "-bit value of " +
                        w.name + (steps == 2 ? i ? " after the clock" : " before the clock" : "");
                return p;
            }
        }
    const int W = d.width, X = d.xlen, key_w = d.t.m.dbits + d.t.m.wbits;
    counterexample &c = p.cx;
    c = counterexample{};
    c.part = part;
    c.divisor = (uint64_t)slice(v["B"], 0, X);
    if (part == proof_part::whole) {
        for (int i = 0; i < 2; i++)
            for (const wire_width &w : shown_wires(d, part))
                c.clock[i][w.name] = slice((i ? after : v)[w.name], 0, w.bits);
    } else if (part == proof_part::step) {
        iteration_words s;
        s.sum = slice(v["S"], 0, W);
        s.carry = slice(v["C"], 0, W);
        s.next_sum = slice(v["S_n"], 0, W);
        s.next_carry = slice(v["C_n"], 0, W);
        s.quot = (uint64_t)slice(v["Q"], 0, X);
        s.quot_m = (uint64_t)slice(v["QM"], 0, X);
        s.next_quot = (uint64_t)slice(v["Q_n"], 0, X);
        s.next_quot_m = (uint64_t)slice(v["QM_n"], 0, X);
        s.key = (int)slice(v["key"], 0, key_w);
        int digit = (int)slice(v["digit"], 0, 4);
        s.digit = digit >= 8 ? digit - 16 : digit;
        c.steps.push_back(s);
    } else if (part == proof_part::registers) {
        const int odd_bits = X + 3;
        for (int i = 0; i < 2; i++) {
            auto &at = i ? after : v;
            counterexample::registers &r = i ? c.after : c.before;
            r.reset = at["rst"] == "1";
            r.state = (int)slice(at["state"], 0, 2);
            r.divisor = (uint64_t)slice(at["B"], 0, X);
            r.carry = slice(at["C"], 0, W);
            for (int m = 3; m <= d.t.m.a; m += 2)
                r.odd.push_back(slice(at["odd"], (m - 3) / 2 * odd_bits, odd_bits));
        }
        c.b = (uint64_t)slice(v["b_r"], 0, X);
        c.is_signed = v["sign_r"] == "1";
        c.first_divisor = (uint64_t)slice(v["B_p"], 0, X);
    } else {
        for (int i = 0; i < d.t.m.a; i++)
            c.multiples.push_back(slice(v["mult"], i * W, W));
        c.base = v["formal_base"] == "1";
        c.a = (uint64_t)slice(v["a_r"], 0, X);
        c.b = (uint64_t)slice(v["b_r"], 0, X);
        c.is_signed = v["sign_r"] == "1";
        c.first = slice(v["S_p"], 0, W);
        c.first_divisor = (uint64_t)slice(v["B_p"], 0, X);
    }
    p.end = proof_end::disproven;
    return p;
}

static long long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// One run of a part, its verdict; dir removed again.
static proof_verdict run_part(const divider &d, int k, const std::vector<work_file> &files, proof_part part,
                              bool short_words, int seconds, int jobs, job_groups *groups, work_dir *dir,
                              proof_engine engine, bool const_time = false)
{
    // The short run only looks for a counterexample: Yosys's sat finds one fast.
    const bool solver = engine == proof_engine::cadical && !short_words;
    if (solver) {
        proof_verdict c = cadical_part(d, k, files, part, seconds, jobs, groups, dir, const_time);
        if (c.end != proof_end::disproven)
            return c;
    }
    yosys_run y =
        run_yosys(files, proof_script(d, k, part, short_words, const_time), { "cx.vcd" }, seconds,
                  &groups->group[0], dir);
    remove_work_dir(dir);
    std::string why = run_failure(y);
    if (!why.empty())
        return { proof_end::no_verdict, {}, why };
    proof_verdict v = read_verdict(d, part, y.log, y.outputs[0]);
    // The two solvers disagree: neither is taken.
    if (solver && v.end != proof_end::disproven)
        return { proof_end::no_verdict, {},
                 "cadical found a counterexample, Yosys's sat " +
                     (v.end == proof_end::no_verdict ? "none (" + v.why + ")" : std::string("none")) };
    return v;
}

proof_verdict prove_design(const divider &d, int k, const std::vector<work_file> &rtl, int seconds, int jobs,
                           job_groups *groups, work_dir *dir, proof_engine engine, bool const_time)
{
    const std::vector<work_file> files = design_files(d, rtl);
    // The step first: a table's fault shows there, without waiting for the design's part.
    long long start = now_ms();
    proof_verdict v = run_part(d, k, files, proof_part::step, false, seconds, jobs, groups, dir, engine);
    if (v.end == proof_end::proven) {
        // What the step assumes, then what its inputs are given. The
        // registers' part spans two clocks: Yosys's sat proves it. Then
        // the whole divider, which assumes only what the step proves.
        for (proof_part part : { proof_part::registers, proof_part::design, proof_part::whole }) {
            v = run_part(d, k, files, part, false, seconds, jobs, groups, dir,
                         part == proof_part::registers ? proof_engine::yosys : engine, const_time);
            if (v.end != proof_end::proven)
                break;
        }
        return v;
    }
    if (v.end != proof_end::disproven || explain(d, v.cx).empty())
        return v;
    // The short run gets little time: it only rounds the numbers.
    int spent = (int)((now_ms() - start) / 1000);
    proof_verdict s = run_part(d, k, files, proof_part::step, true, std::min(seconds, 2 * spent + 5), jobs, groups, dir,
                                 engine);
    return s.end == proof_end::disproven && !explain(d, s.cx).empty() ? s : v;
}

// The exact bound as the design states it: (r - 1) |w| <= a (B << G).
static bool bounded(const divider &d, s128 w, uint64_t B)
{
    return (s128)(d.t.m.radix - 1) * (w < 0 ? -w : w) <= (s128)d.t.m.a * ((s128)B << d.align);
}

static std::string decimal(s128 x)
{
    u128 m = x < 0 ? -(u128)x : (u128)x;
    std::string s;
    do {
        s.insert(s.begin(), (char)('0' + (int)(m % 10)));
        m /= 10;
    } while (m);
    return x < 0 ? "-" + s : s;
}

// num / den in lowest terms, den > 0: "-3/4", or "2".
static std::string fraction(s128 num, s128 den)
{
    s128 g = gcd_of(num, den);
    num /= g;
    den /= g;
    return den == 1 ? decimal(num) : decimal(num) + "/" + decimal(den);
}

std::string hex(u128 x, int bits)
{
    std::string s;
    for (int i = (bits + 3) / 4 - 1; i >= 0; i--)
        s += "0123456789abcdef"[(int)(x >> (4 * i) & 15)];
    return "0x" + s;
}

// A residual w (units 2^-F) in units of 1.
static std::string residual_text(const divider &d, s128 w)
{
    return fraction(w, (s128)1 << d.frac_bits);
}

// How w leaves rho d: "above rho d = 7/12 by 1/6", or "below -rho d = ...".
static std::string beyond(const divider &d, s128 w, uint64_t B)
{
    const s128 r1 = d.t.m.radix - 1, ad = (s128)d.t.m.a * ((s128)B << d.align);
    const s128 den = r1 << d.frac_bits;
    bool above = w > 0;
    std::string bound = fraction(ad, den);
    return std::string(above ? "above rho d = " : "below -rho d = -") + bound + " by " +
           fraction(r1 * (above ? w : -w) - ad, den);
}

static std::string model_says(const divider &d, const srt_step &s)
{
    return "key " + key_name(d.t.m, s.key) + ", digit " + signed_digit(s.digit) + ", next residual " +
           residual_text(d, residual_value(d, s.next_sum, s.next_carry));
}

// The bound broken by one iteration, and the model's iteration from the same words.
static std::vector<std::string> left_bound(const divider &d, const iteration_words &s, uint64_t B)
{
    const srt_model &m = d.t.m;
    s128 w = residual_value(d, s.sum, s.carry), next = residual_value(d, s.next_sum, s.next_carry);
    std::string first = key_name(m, s.key) + ": digit " + signed_digit(s.digit) + " at d = " +
                        fraction((s128)B, (s128)1 << d.xlen) + ", y = " + residual_text(d, w * m.radix) +
                        ": the next residual " + residual_text(d, next) + " is " + beyond(d, next, B);
    srt_step ms = srt_step_from(d, s.sum, s.carry, B, s.quot, s.quot_m);
    std::string second;
    if (bounded(d, residual_value(d, ms.next_sum, ms.next_carry), B))
        second = "the model's iteration from the same words stays within it (" + model_says(d, ms) +
                 "): the design differs from the model";
    else
        second = "the model's iteration from the same words leaves the bound too" +
                 (ms.key == s.key && ms.digit == s.digit ? std::string() : " (" + model_says(d, ms) + ")") +
                 ": the table is at fault, and srtcheck " +
                 (digit_admissible(m, ms.key, ms.digit, nullptr) ? "admits" : "rejects") + " digit " +
                 signed_digit(ms.digit) + " at " + key_name(m, ms.key);
    return { first, second };
}

// The first residual out of the bound or a divisor not normalised, and the model's.
static std::vector<std::string> bad_base(const divider &d, const counterexample &c)
{
    const int X = d.xlen;
    std::string ops = "first residual: a = " + hex(c.a, X) + ", b = " + hex(c.b, X) +
                      (c.is_signed ? " signed" : " unsigned") + ": ";
    s128 w = residual_value(d, c.first, 0);
    std::string first = c.first_divisor >> (X - 1)
                            ? ops + "w = " + residual_text(d, w) + " at d = " +
                                  fraction((s128)c.first_divisor, (s128)1 << X) + " is " +
                                  beyond(d, w, c.first_divisor)
                            : ops + "the divisor " + hex(c.first_divisor, X) + " is not normalised";
    srt_step s0{};
    int steps = 0;
    struct seen {
        srt_step *s;
        int *n;
    } at{ &s0, &steps };
    srt_divide(c.a, c.b, c.is_signed, d,
               [](const srt_step &s, void *ctx) {
                   seen &x = *static_cast<seen *>(ctx);
                   if ((*x.n)++ == 0)
                       *x.s = s;
               },
               &at);
    std::string second =
        steps == 0 ? "the model divides these operands as a special case, with no iteration"
                   : "the model's first residual is " + residual_text(d, residual_value(d, s0.sum, 0)) +
                         " at d = " + fraction((s128)s0.divisor, (s128)1 << X) +
                         (s0.sum == c.first && s0.divisor == c.first_divisor
                              ? ", the same" : ": the design differs from the model");
    return { first, second };
}

// A property that one step breaks, or nothing.
static std::vector<std::string> broken_step(const divider &d, const iteration_words &s, uint64_t B)
{
    const int X = d.xlen;
    const uint64_t xmask = X == 64 ? ~(uint64_t)0 : ((uint64_t)1 << X) - 1;
    const s128 r = d.t.m.radix, w = residual_value(d, s.sum, s.carry);
    const bool within = bounded(d, w, B);
    if (within && !bounded(d, residual_value(d, s.next_sum, s.next_carry), B))
        return left_bound(d, s, B);
    const std::string at = key_name(d.t.m, s.key) + ": digit " + signed_digit(s.digit) + ": ";
    const srt_step ms = srt_step_from(d, s.sum, s.carry, B, s.quot, s.quot_m);
    // With rho = 1 the bound admits w = d, from which every later residual
    // is d and the remainder |b|: no step may reach it from below.
    const s128 dd = (s128)B << d.align;
    if (within && w != dd && residual_value(d, s.next_sum, s.next_carry) == dd) {
        const bool model_too = residual_value(d, ms.next_sum, ms.next_carry) == dd;
        return { key_name(d.t.m, s.key) + ": digit " + signed_digit(s.digit) + " at d = " +
                     fraction((s128)B, (s128)1 << X) + ", y = " + residual_text(d, r * w) +
                     ": the next residual is d, which a residual below d may not reach (it ends in a remainder "
                     "of |b|)",
                 model_too ? "the model's iteration from the same words reaches d too: the table is at fault"
                           : "the model's iteration from the same words gives " + model_says(d, ms) +
                                 ": the design differs from the model" };
    }
    const u128 want = (u128)(r * w - s.digit * ((s128)B << d.align)) & d.mask;
    if (within && ((s.next_sum + s.next_carry) & d.mask) != want)
        return { at + "at d = " + fraction((s128)B, (s128)1 << X) + ", y = " + residual_text(d, r * w) +
                     ": the next residual is " + residual_text(d, residual_value(d, s.next_sum, s.next_carry)) +
                     ", not y - q d = " + residual_text(d, residual_value(d, want, 0)),
                 "the model's iteration from the same words gives " + model_says(d, ms) +
                     ": the design differs from the model" };
    if (!d.t.m.carry_save && s.next_carry != 0)
        return { at + "the carry word is " + hex(s.next_carry, d.width) + " after the step, not zero",
                 "the model's iteration keeps it zero: the design differs from the model" };
    const uint64_t appended = ((s.quot << d.log_radix) + (uint64_t)(int64_t)s.digit) & xmask;
    if (s.quot_m == ((s.quot - 1) & xmask) &&
        (s.next_quot != appended || s.next_quot_m != ((s.next_quot - 1) & xmask)))
        return { at + "from Q = " + hex(s.quot, X) + " and QM = Q - 1 the step gives Q = " + hex(s.next_quot, X) +
                     ", QM = " + hex(s.next_quot_m, X) +
                     (s.next_quot != appended ? ", not Q = r Q + q = " + hex(appended, X) : ", not QM = Q - 1"),
                 "the model's iteration gives Q = " + hex(ms.quot, X) + ", QM = " + hex(ms.quot_m, X) +
                     ": the design differs from the model" };
    return {};
}

// A slot of the multiples that does not hold k d, or nothing.
static std::vector<std::string> bad_multiple(const divider &d, const counterexample &c)
{
    const u128 one = (u128)c.divisor << d.align;
    for (size_t i = 0; i < c.multiples.size(); i++) {
        const u128 want = one * (i + 1) & d.mask;
        if (c.multiples[i] != want)
            return { "multiples: at d = " + fraction((s128)c.divisor, (s128)1 << d.xlen) + " the slot of " +
                         std::to_string(i + 1) + " d holds " + hex(c.multiples[i], d.width) + ", not " +
                         hex(want, d.width),
                     "the model forms " + std::to_string(i + 1) + " d = " + residual_text(d, (s128)want) +
                         ": the design differs from the model" };
    }
    return {};
}

// The register or step of the state that a clock breaks, or nothing.
static std::vector<std::string> bad_registers(const divider &d, const counterexample &c)
{
    static const char *const names[] = { "IDLE", "PREP", "ITER", "FINISH" };
    const int X = d.xlen;
    const counterexample::registers &was = c.before, &is = c.after;
    const char *from = names[was.state & 3], *to = names[is.state & 3];
    if (was.reset && is.state != 0)
        return { std::string("reset: the state is ") + to + " after a reset, not IDLE" };
    if (was.reset)
        return {};
    if (was.state == 0 && is.state > 1)
        return { std::string("IDLE: the state goes from IDLE to ") + to + ", not to PREP" };
    if (is.state < 2)
        return {};
    const std::string at = std::string("after ") + from + ", in " + to + ": ";
    // From PREP, what it prepared from; from ITER or FINISH, which write
    // neither B nor the odd multiples, what changed.
    const bool kept = was.state >= 2;
    const std::string prepared = was.state == 1 ? std::string(" (b = ") + hex(c.b, X) +
                                                      (c.is_signed ? " signed" : " unsigned") + ", B_p = " +
                                                      hex(c.first_divisor, X) + ")"
                                                : "";
    const std::string b_changed = kept && was.divisor != is.divisor
                                      ? std::string(": it was ") + hex(was.divisor, X) + " in " + from +
                                            ", which writes no B"
                                      : prepared;
    if (!(is.divisor >> (X - 1)))
        return { at + "B = " + hex(is.divisor, X) + " is not normalised" + b_changed };
    for (size_t i = 0; i < is.odd.size(); i++) {
        const int m = 2 * (int)i + 3;
        const std::string reg = "the " + std::to_string(m) + " B register";
        const u128 want = (u128)is.divisor * (unsigned)m;
        if (is.odd[i] == want)
            continue;
        std::string line = at + reg + " holds " + hex(is.odd[i], X + 3) + ", not " + std::to_string(m) +
                           " B = " + hex(want, X + 3) + " for B = " + hex(is.divisor, X);
        if (kept && was.divisor != is.divisor)
            line += ": B was " + hex(was.divisor, X) + " in " + from + ", which writes no B";
        else if (kept && i < was.odd.size() && was.odd[i] != is.odd[i])
            line += ": it held " + hex(was.odd[i], X + 3) + " in " + from + ", which writes no odd multiple";
        else
            line += prepared;
        return { line };
    }
    if (!d.t.m.carry_save && is.carry != 0)
        return { at + "the carry word C is " + hex(is.carry, d.width) + ", not zero without carry-save" };
    return {};
}

std::vector<std::string> explain(const divider &d, const counterexample &c)
{
    const int X = d.xlen;
    if (c.part == proof_part::whole)
        return explain_whole(d, c);
    if (c.part == proof_part::registers)
        return bad_registers(d, c);
    if (c.base && (!(c.first_divisor >> (X - 1)) || !bounded(d, residual_value(d, c.first, 0), c.first_divisor)))
        return bad_base(d, c);
    std::vector<std::string> lines = bad_multiple(d, c);
    for (size_t i = 0; i < c.steps.size() && lines.empty(); i++)
        lines = broken_step(d, c.steps[i], c.divisor);
    return lines;
}

std::vector<std::string> proven_claim(const divider &d, int k, bool const_time)
{
    const srt_model &m = d.t.m;
    const std::string bound = "|w| <= " + (m.a == m.radix - 1 ? "" : fraction(m.a, m.radix - 1) + " ") + "d";
    // With rho = 1 the bound lets w reach d, a remainder of |b|: the step keeps w below d too.
    const std::string kept = bound + (m.a == m.radix - 1 ? " and w < d" : "");
    const std::string when = const_time ? std::to_string(constant_clocks(d, k)) +
                                              " cycles after every start (constant time), the results changing "
                                              "only as done rises"
                                        : "ceil(n/K) + 2 cycles after the start (1 for a special case), held "
                                          "until the next start";
    return { "iteration (XLEN " + std::to_string(d.xlen) + ", K " + std::to_string(k) + "): " + kept +
                 " kept, w' = r w - q d, Q' = r Q + q, QM' = Q' - 1",
             "first residual: " + bound + " for every operand",
             "whole divider (XLEN " + std::to_string(d.xlen) + ", K " + std::to_string(k) +
                 "): from a reset, for every sequence of starts and every operand pair, signed and unsigned, "
                 "each start in a cycle not busy is taken and gives RISC-V's quotient and remainder when done "
                 "rises, " + when };
}
