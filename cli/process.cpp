// One run of an outside program with a deadline, in a process group of its own.
#include "process.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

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

// Starts the program with its output on fd: the process id, or -1 with *err.
static pid_t start(char *const argv[], int fd, volatile sig_atomic_t *group, int *err)
{
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t at;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&at);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fd, 1);
    sigset_t none, ends, old;
    sigemptyset(&none);
    sigemptyset(&ends);
    sigaddset(&ends, SIGINT);
    sigaddset(&ends, SIGTERM);
    sigaddset(&ends, SIGHUP);
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&at, 0);
    posix_spawnattr_setsigmask(&at, &none);
    posix_spawnattr_setsigdefault(&at, &ends);
    // Blocked until the group is known, so that a handler cannot miss it.
    sigprocmask(SIG_BLOCK, &ends, &old);
    pid_t pid;
    *err = posix_spawnp(&pid, argv[0], &fa, &at, argv, environ);
    if (*err == 0)
        *group = pid;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    posix_spawnattr_destroy(&at);
    posix_spawn_file_actions_destroy(&fa);
    return *err == 0 ? pid : -1;
}

program_run run_program(char *const argv[], int seconds, volatile sig_atomic_t *group)
{
    program_run r{ run_end::failed, 0, {} };
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        r.code = errno;
        return r;
    }
    int err;
    pid_t pid = start(argv, fds[1], group, &err);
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
    kill(-pid, SIGKILL);
    *group = 0;
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (late) {
        r.end = run_end::timed_out;
        r.code = seconds;
    } else if (WIFEXITED(status)) {
        r.end = run_end::exited;
        r.code = WEXITSTATUS(status);
    } else {
        r.end = run_end::signalled;
        r.code = WTERMSIG(status);
    }
    return r;
}
