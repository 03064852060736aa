// One run of an outside program: no shell, a process group of its own, a time limit, a memory bound.
#ifndef CLI_PROCESS_H
#define CLI_PROCESS_H
#include <csignal>
#include <string>

// How a run ended.
enum class run_end { exited, signalled, timed_out, cannot_run, failed };

// What is kept of the program's standard output: a cost is a short line.
enum { MAX_RUN_OUTPUT = 4096 };

struct program_run {
    run_end end;
    int code;         // exit status, signal, or errno (cannot_run, failed)
    std::string out;  // the first MAX_RUN_OUTPUT bytes of its standard output
};

// What a run takes beyond its arguments and its time. max_memory, when not
// 0, bounds the program's address space (RLIMIT_AS, and below any bound
// already in force) to that many bytes: past it the program's allocations
// fail, and it ends as it handles that, often by a signal (SIGABRT,
// SIGSEGV). dir, when given, is its working directory, this process's
// staying as it is; one that cannot be entered is cannot_run with its errno.
struct program_setup {
    unsigned long long max_memory = 0;
    const char *dir = nullptr;
};

// Runs argv[0], found on PATH, with argv (null-terminated), its standard
// input /dev/null and its standard output read here, for at most seconds
// (1 or more), in a process group of its own that is killed whole
// (SIGKILL) once the program has exited or the time has passed, so that a
// child it left in the background ends too. *group holds the group's id
// while it may run, 0 otherwise, for a handler of SIGINT, SIGTERM or SIGHUP
// to kill: they are blocked from the start until *group is set, and the
// program starts with them at their defaults.
program_run run_program(char *const argv[], int seconds, volatile sig_atomic_t *group,
                        const program_setup &setup = {});

#endif
