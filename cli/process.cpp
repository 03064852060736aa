// One run of an outside program with a deadline, in a process group of its own, its memory bounded.
#include "process.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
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

void end_program_group(volatile sig_atomic_t *group)
{
    pid_t g = *group;
    if (g <= 0)
        return;
    kill(-g, SIGTERM);
    long long until = now_ms() + END_GRACE_MS;
    for (;;) {
        // Its end seen without reaping it: the id is not free for another group.
        siginfo_t si;
        si.si_pid = 0;
        int seen = waitid(P_PID, (id_t)g, &si, WEXITED | WNOHANG | WNOWAIT);
        if ((seen != 0 && errno != EINTR) || si.si_pid == g)
            break;
        long long left = until - now_ms();
        if (left <= 0)
            break;
        timespec t = { 0, (long)std::min<long long>(left, 10) * 1000000 };
        nanosleep(&t, nullptr);
    }
    kill(-g, SIGKILL);
    // A handler that comes now has nothing left to end.
    *group = 0;
    while (waitpid(g, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The rest of the group gone too, so that none still writes into a
    // folder that the caller removes next; a zombie that no one reaps
    // keeps it at most 100 ms.
    for (int ms = 0; ms < 100 && kill(-g, 0) == 0; ms++) {
        timespec t = { 0, 1000000L };
        nanosleep(&t, nullptr);
    }
}

program_run run_program(char *const argv[], int seconds, volatile sig_atomic_t *group,
                        const program_setup &setup)
{
    program_run r{ run_end::failed, 0, {} };
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        r.code = errno;
        return r;
    }
    int err;
    pid_t pid = start(argv, fds[1], group, setup, &err);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        r.end = run_end::cannot_run;
        r.code = err;
        return r;
    }
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    long long deadline = now_ms() + (long long)seconds * 1000;
    bool open = true, exited = false, late = false;
    int nap = 1;  // ms between looks once the output is closed, doubling to 16
    while (!exited && !late) {
        // Its end seen without reaping it, so that the group's id stays its own.
        siginfo_t si;
        si.si_pid = 0;
        exited = waitid(P_PID, (id_t)pid, &si, WEXITED | WNOHANG | WNOWAIT) == 0 && si.si_pid == pid;
        if (open)
            drain(fds[0], &r.out, &open);
        long long left = deadline - now_ms();
        late = !exited && left <= 0;
        if (exited || late)
            break;
        // A background child may hold the output open after the program
        // has exited: look at the program at least every 16 ms.
        if (open) {
            pollfd p = { fds[0], POLLIN, 0 };
            poll(&p, 1, (int)std::min<long long>(left, 16));
        } else {
            timespec t = { 0, (long)std::min<long long>(left, nap) * 1000000 };
            nanosleep(&t, nullptr);
            nap = std::min(nap * 2, 16);
        }
    }
    close(fds[0]);
    if (late) {
        // given its grace, and reaped
        end_program_group(group);
        r.end = run_end::timed_out;
        r.code = seconds;
        return r;
    }
    // Exited: what it left in the background has no grace.
    kill(-pid, SIGKILL);
    *group = 0;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        r.end = run_end::exited;
        r.code = WEXITSTATUS(status);
    } else {
        r.end = run_end::signalled;
        r.code = WTERMSIG(status);
    }
    return r;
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
    case run_end::exited:
        break;
    }
    return code == 0 ? "" : n + " failed (exit " + std::to_string(code) + ")";
}
