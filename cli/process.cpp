// One run of an outside program with a deadline, in a process group of its own, its memory bounded.
#include "process.h"
#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// What the pipe holds now, without waiting; at most 64 KiB a call, so that
// a program that writes without end still meets its deadline. *open turns
// false at the end of the file.
static void drain(int fd, std::string *out, bool *open)
{
    char buf[4096];
    for (int i = 0; i < 16; i++) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            out->append(buf, std::min((size_t)n, MAX_RUN_OUTPUT - out->size()));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN)
            *open = false;
        return;
    }
}

// A descriptor numbered 3 or more for fd, so that placing the program's
// standard input and output cannot overwrite it: -1 when none is left.
static int above_std(int fd)
{
    return fd > 2 ? fd : fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

// In the child, between fork and exec, only calls that are safe there: its
// own group, the ending signals at their defaults and unblocked, /dev/null
// in and the pipe out, the folder, the memory bound, then the program. A
// failure's errno goes to report, whose end at exec tells the parent that
// the program runs.
[[noreturn]] static void become(const char *path, char *const argv[], int out, int report,
                                const program_setup &setup, const sigset_t *ends)
{
    unsigned long long max_memory = setup.max_memory;
    int err = 0;
    setpgid(0, 0);
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    for (int sig : { SIGINT, SIGTERM, SIGHUP })
        sigaction(sig, &dfl, nullptr);
    out = above_std(out);
    report = above_std(report);
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || report < 0 || in < 0 || dup2(out, 1) < 0 || dup2(in, 0) < 0)
        err = errno;
    if (!err && setup.dir && chdir(setup.dir) != 0)
        err = errno;
    if (!err && max_memory) {
        rlimit r;
        if (getrlimit(RLIMIT_AS, &r) != 0)
            err = errno;
        rlim_t bound = (rlim_t)max_memory;
        if (!err && (r.rlim_max == RLIM_INFINITY || bound < r.rlim_max))
            r.rlim_max = bound;
        if (!err && (r.rlim_cur == RLIM_INFINITY || r.rlim_cur > r.rlim_max))
            r.rlim_cur = r.rlim_max;
        if (!err && setrlimit(RLIMIT_AS, &r) != 0)
            err = errno;
    }
    if (!err) {
        sigprocmask(SIG_UNBLOCK, ends, nullptr);
        execv(path, argv);
        err = errno;
    }
    if (report >= 0)
        while (write(report, &err, sizeof err) < 0 && errno == EINTR) {
        }
    _exit(127);
}

// The file that runs for name: name itself when it holds a slash, else the
// first executable file of that name in a folder of PATH (the current one
// for an empty entry). Found here, before fork, and run with execv: execvp
// would hand a file it cannot run to the shell.
static bool find_program(const char *name, std::string *path, int *err)
{
    *err = ENOENT;
    if (!*name)
        return false;
    if (strchr(name, '/')) {
        *path = name;
        return true;
    }
    const char *dirs = getenv("PATH");
    std::string all = dirs ? dirs : "/usr/local/bin:/usr/bin:/bin";
    for (size_t from = 0; from <= all.size();) {
        size_t end = all.find(':', from);
        if (end == std::string::npos)
            end = all.size();
        std::string dir = all.substr(from, end - from);
        std::string p = (dir.empty() ? "." : dir) + "/" + name;
        struct stat st;
        if (stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (access(p.c_str(), X_OK) == 0) {
                *path = p;
                return true;
            }
            *err = EACCES;
        }
        from = end + 1;
    }
    return false;
}

// Starts the program with its output on fd: the process id, or -1 with *err.
static pid_t start(char *const argv[], int fd, volatile sig_atomic_t *group, const program_setup &setup,
                   int *err)
{
    std::string path;
    if (!find_program(argv[0], &path, err))
        return -1;
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        *err = errno;
        return -1;
    }
    sigset_t ends, old;
    sigemptyset(&ends);
    sigaddset(&ends, SIGINT);
    sigaddset(&ends, SIGTERM);
    sigaddset(&ends, SIGHUP);
    // Blocked until the group is known, so that a handler cannot miss it.
    sigprocmask(SIG_BLOCK, &ends, &old);
    pid_t pid = fork();
    if (pid == 0)
        become(path.c_str(), argv, fd, report[1], setup, &ends);
    *err = pid < 0 ? errno : 0;
    if (pid > 0) {
        // Set on both sides: whichever runs first, the group exists before
        // anyone signals it. The child may have run exec already (EACCES).
        setpgid(pid, pid);
        *group = pid;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    close(report[1]);
    if (pid > 0) {
        int child_err;
        ssize_t n;
        while ((n = read(report[0], &child_err, sizeof child_err)) < 0 && errno == EINTR) {
        }
        if (n == (ssize_t)sizeof child_err) {
            *err = child_err;
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            *group = 0;
            pid = -1;
        }
    }
    close(report[0]);
    return pid;
}

// Ends the n groups whose ids g holds (0: none): SIGTERM to each, up to
// END_GRACE_MS for their leaders to exit, SIGKILL to what is left, each id
// 0, each leader reaped, at most 100 ms more for the rest. Handler-safe.
static void end_groups(volatile sig_atomic_t *g, int n)
{
    pid_t ids[MAX_JOBS];
    bool any = false;
    for (int i = 0; i < n; i++) {
        ids[i] = g[i];
        if (ids[i] > 0) {
            kill(-ids[i], SIGTERM);
            any = true;
        }
    }
    if (!any)
        return;
    long long until = now_ms() + END_GRACE_MS;
    for (;;) {
        bool all = true;
        for (int i = 0; i < n; i++) {
            if (ids[i] <= 0)
                continue;
            // Its end seen without reaping it: the id is not free for another group.
            siginfo_t si;
            si.si_pid = 0;
            int seen = waitid(P_PID, (id_t)ids[i], &si, WEXITED | WNOHANG | WNOWAIT);
            if (!((seen != 0 && errno != EINTR) || si.si_pid == ids[i]))
                all = false;
        }
        long long left = until - now_ms();
        if (all || left <= 0)
            break;
        timespec t = { 0, (long)std::min<long long>(left, 10) * 1000000 };
        nanosleep(&t, nullptr);
    }
    for (int i = 0; i < n; i++) {
        if (ids[i] <= 0)
            continue;
        kill(-ids[i], SIGKILL);
        // A handler that comes now has nothing left to end.
        g[i] = 0;
        while (waitpid(ids[i], nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // The rest of each group gone too, so that none still writes into a
    // folder that the caller removes next; a zombie that no one reaps
    // keeps it at most 100 ms.
    for (int ms = 0; ms < 100; ms++) {
        bool alive = false;
        for (int i = 0; i < n; i++)
            alive = alive || (ids[i] > 0 && kill(-ids[i], 0) == 0);
        if (!alive)
            break;
        timespec t = { 0, 1000000L };
        nanosleep(&t, nullptr);
    }
}

void end_program_group(volatile sig_atomic_t *group)
{
    end_groups(group, 1);
}

void end_program_groups(job_groups *groups)
{
    end_groups(groups->group, MAX_JOBS);
}

// A program that runs: its id, its output's pipe and what was read of it,
// its deadline, its group's slot.
struct child {
    pid_t pid = -1;
    int fd = -1;
    bool open = true;
    long long deadline = 0;
    volatile sig_atomic_t *group = nullptr;
    program_run r{ run_end::failed, 0, {} };
};

// Starts argv in c: false when it cannot run, c->r saying why.
static bool launch(char *const argv[], int seconds, volatile sig_atomic_t *group, const program_setup &setup,
                   child *c)
{
    c->group = group;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        c->r = { run_end::failed, errno, {} };
        return false;
    }
    int err;
    c->pid = start(argv, fds[1], group, setup, &err);
    close(fds[1]);
    if (c->pid < 0) {
        close(fds[0]);
        c->r = { run_end::cannot_run, err, {} };
        return false;
    }
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    c->fd = fds[0];
    c->deadline = now_ms() + (long long)seconds * 1000;
    return true;
}

// Whether c has exited or is late, its output read so far; either ends it
// (reaped, c->r its end).
static bool over(child *c, int seconds)
{
    // Its end seen without reaping it, so that the group's id stays its own.
    siginfo_t si;
    si.si_pid = 0;
    const bool exited = waitid(P_PID, (id_t)c->pid, &si, WEXITED | WNOHANG | WNOWAIT) == 0 && si.si_pid == c->pid;
    if (c->open)
        drain(c->fd, &c->r.out, &c->open);
    if (!exited && now_ms() < c->deadline)
        return false;
    close(c->fd);
    if (!exited) {
        // given its grace, and reaped
        end_program_group(c->group);
        c->r.end = run_end::timed_out;
        c->r.code = seconds;
        return true;
    }
    // Exited: what it left in the background has no grace.
    kill(-c->pid, SIGKILL);
    *c->group = 0;
    int status = 0;
    while (waitpid(c->pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        c->r.end = run_end::exited;
        c->r.code = WEXITSTATUS(status);
    } else {
        c->r.end = run_end::signalled;
        c->r.code = WTERMSIG(status);
    }
    return true;
}

// Waits up to 16 ms for output from the children that run; with none
// open (a background child may hold an output open after the program has
// exited, or all have closed theirs), naps *nap ms, doubling to 16.
static void wait_a_little(child *const *cs, int n, int *nap)
{
    pollfd p[MAX_JOBS];
    int m = 0;
    long long left = 16;
    for (int i = 0; i < n; i++) {
        left = std::min(left, cs[i]->deadline - now_ms());
        if (cs[i]->open)
            p[m++] = { cs[i]->fd, POLLIN, 0 };
    }
    left = std::max(left, 0LL);
    if (m) {
        poll(p, m, (int)left);
        *nap = 1;
        return;
    }
    timespec t = { 0, (long)std::min<long long>(left, *nap) * 1000000 };
    nanosleep(&t, nullptr);
    *nap = std::min(*nap * 2, 16);
}

program_run run_program(char *const argv[], int seconds, volatile sig_atomic_t *group,
                        const program_setup &setup)
{
    child c;
    if (!launch(argv, seconds, group, setup, &c))
        return c.r;
    child *const cs[] = { &c };
    int nap = 1;
    while (!over(&c, seconds))
        wait_a_little(cs, 1, &nap);
    return c.r;
}

std::vector<program_run> run_programs(const std::vector<std::vector<std::string>> &runs, int jobs, int seconds,
                                      job_groups *groups, const program_setup &setup,
                                      const std::function<bool(size_t, const program_run &)> &enough)
{
    jobs = std::max(1, std::min(jobs, (int)MAX_JOBS));
    std::vector<program_run> out(runs.size(), program_run{ run_end::cancelled, 0, {} });
    std::vector<child> slot(jobs);
    std::vector<size_t> which(jobs);
    std::vector<bool> busy(jobs, false);
    size_t next = 0;
    bool stop = false;
    int nap = 1;
    for (;;) {
        for (int s = 0; s < jobs && !stop && next < runs.size(); s++) {
            if (busy[s])
                continue;
            const size_t i = next++;
            std::vector<char *> argv;
            for (const std::string &a : runs[i])
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            slot[s] = child();
            if (launch(argv.data(), seconds, &groups->group[s], setup, &slot[s])) {
                busy[s] = true;
                which[s] = i;
            } else {
                out[i] = slot[s].r;
                stop = enough && enough(i, out[i]);
                s--;  // the slot is still free
            }
        }
        child *running[MAX_JOBS];
        int n = 0;
        for (int s = 0; s < jobs; s++)
            if (busy[s] && !stop && over(&slot[s], seconds)) {
                busy[s] = false;
                out[which[s]] = slot[s].r;
                stop = enough && enough(which[s], out[which[s]]);
            }
        for (int s = 0; s < jobs; s++)
            if (busy[s])
                running[n++] = &slot[s];
        if (stop) {
            // The rest are not needed: ended at once, all given their grace together.
            for (int s = 0; s < jobs; s++)
                if (busy[s])
                    close(slot[s].fd);
            end_groups(groups->group, jobs);
            return out;
        }
        if (!n && next >= runs.size())
            return out;
        if (n)
            wait_a_little(running, n, &nap);
    }
}

std::string run_failure(const char *name, run_end end, int code)
{
    const std::string n = name;
    switch (end) {
    case run_end::cannot_run:
        return "cannot run " + n + ": " + strerror(code);
    case run_end::failed:
        return n + ": " + strerror(code);
    case run_end::timed_out:
        return n + ": no answer in " + std::to_string(code) + " s";
    case run_end::signalled:
        return n + " ended by signal " + std::to_string(code);
    case run_end::cancelled:
        return n + ": not needed";
    case run_end::exited:
        break;
    }
    return code == 0 ? "" : n + " failed (exit " + std::to_string(code) + ")";
}

int processors()
{
    long online = sysconf(_SC_NPROCESSORS_ONLN);
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        online = CPU_COUNT(&set);
#endif
    return (int)std::max(1L, std::min(online, (long)MAX_JOBS));
}

bool parse_jobs(const char *arg, int *jobs, std::string *why)
{
    uint64_t x;
    if (!parse_count(arg, MAX_JOBS, &x) || x < 1) {
        *why = "-j " + shown(arg) + ": a whole number of solvers from 1 to " + std::to_string(MAX_JOBS);
        return false;
    }
    *jobs = (int)x;
    return true;
}
