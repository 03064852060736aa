// One run of an outside program: no shell, a process group of its own, a time limit, a memory bound.
#ifndef CLI_PROCESS_H
#define CLI_PROCESS_H
#include <csignal>
#include <functional>
#include <string>
#include <vector>

// How a run ended.
enum class run_end { exited, signalled, timed_out, cannot_run, failed, cancelled };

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
// (1 or more), in a process group of its own. Once the program has exited
// the group is killed whole (SIGKILL), so that a child it left in the
// background ends too; once the time has passed the group is ended as
// end_program_group ends it, the program given its grace to clean up
// (its output from then on is not read). *group holds the group's id
// while it may run, 0 otherwise, for a handler of SIGINT, SIGTERM or SIGHUP
// to end with end_program_group: they are blocked from the start until
// *group is set, and the program starts with them at their defaults.
program_run run_program(char *const argv[], int seconds, volatile sig_atomic_t *group,
                        const program_setup &setup = {});

// Several runs at once, each as run_program makes it, at most jobs (1 to
// MAX_JOBS) at a time, in runs' order: group[s] holds the id of the group
// that runs in slot s (jobs slots, each 0 when idle), for a handler to end
// with end_program_groups. As each run ends, enough(i, run) may say that
// the rest are not needed: those running are ended as a timeout ends one,
// and they and those not started are cancelled (code 0).
enum { MAX_JOBS = 64 };
struct job_groups {
    volatile sig_atomic_t group[MAX_JOBS] = {};
};
std::vector<program_run> run_programs(const std::vector<std::vector<std::string>> &runs, int jobs, int seconds,
                                      job_groups *groups, const program_setup &setup = {},
                                      const std::function<bool(size_t, const program_run &)> &enough = nullptr);

// -j's value into *jobs, a whole number from 1 to MAX_JOBS: true, or
// false with the usage error's text in *why.
bool parse_jobs(const char *arg, int *jobs, std::string *why);

// The processors this process may run on, as nproc counts them (a taskset
// or a container's share), else those online; 1 to MAX_JOBS: the default
// of the programs' -j.
int processors();

// What a program is given to clean up (remove its own temporary files, end
// its own children) between SIGTERM and SIGKILL.
enum { END_GRACE_MS = 2000 };

// What went wrong with a run of the program named name that ended as end
// with code (as program_run holds them), for a message: "cannot run yosys:
// ...", "yosys: no answer in 60 s", "yosys failed (exit 3)"; "" for an exit
// with status 0.
std::string run_failure(const char *name, run_end end, int code);

// Ends the group whose id *group holds (run_program's, its leader a child
// of this process not yet reaped; nothing when 0): SIGTERM to the whole
// group, up to END_GRACE_MS for the leader to exit, then SIGKILL to
// whatever of the group is left, *group 0, the leader reaped and at most
// 100 ms more for the rest of the group to go. Only calls that a signal
// handler may make: a handler of SIGINT, SIGTERM or SIGHUP ends a run as
// a timeout does.
void end_program_group(volatile sig_atomic_t *group);

// Ends every group of groups as end_program_group ends one, all given
// their grace at once; only calls that a signal handler may make.
void end_program_groups(job_groups *groups);

#endif
