// Runs a built program as a user at a shell would and collects what it did.
#ifndef TESTS_RUN_H
#define TESTS_RUN_H

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct run_result {
    std::string out, err;
    int status = -1; // exit status; -1 when a signal ended the program
    int signal = 0;  // the signal that ended it, if any
};

// Where the child's standard output goes.
enum class out_to { pipe, dev_full, closed };

struct run_options {
    const char *dir = nullptr;  // working directory of the child
    out_to out = out_to::pipe;
    size_t hang_up_after = 0;   // close the pipe after this many bytes, as `| head -c` does
};

// argv[0] is the path that is run and the name the program sees.
inline run_result run(const std::vector<std::string> &argv, run_options opt = {})
{
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        if (opt.out == out_to::pipe) {
            dup2(out_pipe[1], 1);
        } else if (opt.out == out_to::dev_full) {
            int fd = open("/dev/full", O_WRONLY);
            dup2(fd, 1);
            close(fd);
        } else {
            close(1);
        }
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(out_pipe[1]);
        close(err_pipe[0]);
        close(err_pipe[1]);
        if (opt.dir && chdir(opt.dir) != 0)
            _exit(127);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    run_result r;
    char buf[65536];
    // stdout first, then stderr: the programs write little to stderr, well
    // below what a pipe holds, so the child never blocks on it meanwhile.
    ssize_t n;
    while ((opt.hang_up_after == 0 || r.out.size() < opt.hang_up_after) &&
           (n = read(out_pipe[0], buf, sizeof buf)) > 0)
        r.out.append(buf, n);
    close(out_pipe[0]);
    while ((n = read(err_pipe[0], buf, sizeof buf)) > 0)
        r.err.append(buf, n);
    close(err_pipe[0]);
    int ws = 0;
    waitpid(pid, &ws, 0);
    if (WIFEXITED(ws))
        r.status = WEXITSTATUS(ws);
    else if (WIFSIGNALED(ws))
        r.signal = WTERMSIG(ws);
    return r;
}

// Whether process pid has ended (a zombie that no one reaps counts),
// within seconds: what the tests of the process runner's callers ask of
// the children they leave.
inline bool ended(pid_t pid, int seconds = 5)
{
    for (int i = 0; i < seconds * 100; i++) {
        if (kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        size_t paren = stat.rfind(')');
        if (paren != std::string::npos && stat.compare(paren, 4, ") Z ") == 0)
            return true;
        usleep(10000);
    }
    return false;
}

#endif
