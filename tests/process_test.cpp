// The process runner on its own: how a run ends, the bound on what is kept of
// its output, the bound on its memory, and nothing of it left behind.
#include "process.h"
#include "run.h"
#include "scratch.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

static volatile sig_atomic_t group = -1;

// /bin/sh -c script, for at most seconds, under max_memory bytes (0: none),
// in dir (nullptr: here).
static program_run sh(const std::string &script, int seconds = 20, unsigned long long max_memory = 0,
                      const char *dir = nullptr)
{
    std::string s = script;
    char *argv[] = { const_cast<char *>("sh"), const_cast<char *>("-c"), &s[0], nullptr };
    group = -1;
    program_setup setup;
    setup.max_memory = max_memory;
    setup.dir = dir;
    program_run r = run_program(argv, seconds, &group, setup);
    EXPECT_EQ(group, 0) << script; // no group left for a handler to kill
    return r;
}

TEST(Process, HowARunEnds)
{
    static const struct {
        const char *script;
        run_end end;
        int code;
        const char *out;
    } cases[] = {
        { "echo 5", run_end::exited, 0, "5\n" },
        { "printf x; exit 3", run_end::exited, 3, "x" },
        { "kill -TERM $$", run_end::signalled, SIGTERM, "" },
        // standard input is /dev/null, not the test's
        { "cat; echo done", run_end::exited, 0, "done\n" },
        // its own group: the group id is its process id
        { "test \"$(ps -o pgid= -p $$ | tr -d ' ')\" = $$ && echo own", run_end::exited, 0, "own\n" },
    };
    for (const auto &c : cases) {
        program_run r = sh(c.script);
        EXPECT_EQ(r.end, c.end) << c.script;
        EXPECT_EQ(r.code, c.code) << c.script;
        EXPECT_EQ(r.out, c.out) << c.script;
    }
    // its own working directory, this one's unchanged
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    EXPECT_EQ(sh("pwd", 20, 0, "/").out, "/\n");
    char now[4096];
    ASSERT_TRUE(getcwd(now, sizeof now));
    EXPECT_STREQ(now, here);
    program_run gone = sh("echo ran", 20, 0, "/nonexistent");
    EXPECT_EQ(gone.end, run_end::cannot_run);
    EXPECT_EQ(gone.code, ENOENT);
    EXPECT_EQ(gone.out, "");

    // what cannot run, found on PATH or named by its path; a file without
    // "#!" is not handed to a shell
    char tmpl[] = "/tmp/process_test.XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string dir = tmpl;
    FILE *f = fopen((dir + "/bare").c_str(), "w");
    ASSERT_TRUE(f);
    fputs("echo ran\n", f);
    fclose(f);
    ASSERT_EQ(system(("cp " + dir + "/bare " + dir + "/closed && chmod +x " + dir + "/bare").c_str()), 0);
    std::string old_path = getenv("PATH");
    setenv("PATH", (dir + "::/bin:/usr/bin").c_str(), 1);
    static const struct {
        const char *program;
        int err;
    } refused[] = {
        { "/nonexistent/program", ENOENT },
        { "no-such-program-here", ENOENT },
        { "", ENOENT },
        { "bare", ENOEXEC },
        { "closed", EACCES },
    };
    for (const auto &c : refused) {
        std::string program = c.program;
        char *argv[] = { &program[0], nullptr };
        program_run r = run_program(argv, 5, &group);
        EXPECT_EQ(r.end, run_end::cannot_run) << c.program;
        EXPECT_EQ(r.code, c.err) << c.program;
        EXPECT_EQ(r.out, "") << c.program;
        EXPECT_EQ(group, 0);
    }
    char echo[] = "echo", word[] = "found";
    char *argv[] = { echo, word, nullptr };
    EXPECT_EQ(run_program(argv, 5, &group).out, "found\n");
    setenv("PATH", old_path.c_str(), 1);
    ASSERT_EQ(system(("rm -r " + dir).c_str()), 0);
}

// Of a program that writes without end, the first MAX_RUN_OUTPUT bytes are
// kept; it is ended when the time is up, and the run says so.
TEST(Process, OutputIsBounded)
{
    program_run r = sh("head -c 1000000 /dev/zero | tr '\\0' a; echo; echo end");
    EXPECT_EQ(r.end, run_end::exited);
    ASSERT_EQ(r.out.size(), (size_t)MAX_RUN_OUTPUT); // before a diff of megabytes
    EXPECT_EQ(r.out, std::string(MAX_RUN_OUTPUT, 'a'));
    r = sh("exec yes", 1);
    EXPECT_EQ(r.end, run_end::timed_out);
    EXPECT_EQ(r.code, 1);
    ASSERT_EQ(r.out.size(), (size_t)MAX_RUN_OUTPUT);
    std::string lines;
    while (lines.size() < MAX_RUN_OUTPUT)
        lines += "y\n";
    EXPECT_EQ(r.out, lines.substr(0, MAX_RUN_OUTPUT));
}

// The bound holds in the program, not here, and never above a bound already
// in force; without one the program has this process's.
TEST(Process, MemoryIsBounded)
{
    rlimit mine;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &mine), 0);
    std::string unbounded = mine.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(mine.rlim_cur / 1024);
    EXPECT_EQ(sh("ulimit -v").out, unbounded + "\n");
    EXPECT_EQ(sh("ulimit -v; ulimit -H -v", 20, 64ull << 20).out, "65536\n65536\n");
    rlimit after;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &after), 0);
    EXPECT_EQ(after.rlim_cur, mine.rlim_cur);
    EXPECT_EQ(after.rlim_max, mine.rlim_max);
    // a program that needs more than the bound cannot have it
    program_run r = sh("x=$(head -c 100000000 /dev/zero | tr '\\0' a); echo ${#x}", 20, 64ull << 20);
    EXPECT_NE(r.out, "100000000\n");
    EXPECT_EQ(sh("x=$(head -c 100000 /dev/zero | tr '\\0' a); echo ${#x}", 20, 64ull << 20).out, "100000\n");
}

// A child that the program leaves in the background, holding its output,
// ends with it; the run ends when the program does.
TEST(Process, NothingIsLeftBehind)
{
    program_run r = sh("sleep 30 & echo $!; exit 4");
    EXPECT_EQ(r.end, run_end::exited);
    EXPECT_EQ(r.code, 4);
    pid_t child = atoi(r.out.c_str());
    ASSERT_GT(child, 0) << r.out;
    EXPECT_TRUE(ended(child, 2));
    r = sh("sleep 30 & echo $!; exec sleep 30", 1);
    EXPECT_EQ(r.end, run_end::timed_out);
    child = atoi(r.out.c_str());
    ASSERT_GT(child, 0) << r.out;
    EXPECT_TRUE(ended(child, 2));
}

// Whether every process of group g has ended (zombies count), within two
// seconds: from each process's stat in /proc, its group and state.
static bool group_ended(pid_t g)
{
    for (int i = 0; i < 200; i++) {
        bool left = false;
        DIR *d = opendir("/proc");
        for (dirent *e; d && !left && (e = readdir(d));) {
            FILE *f = fopen(("/proc/" + std::string(e->d_name) + "/stat").c_str(), "r");
            std::string stat;
            for (int ch; f && (ch = fgetc(f)) != EOF;)
                stat += (char)ch;
            if (f)
                fclose(f);
            size_t paren = stat.rfind(')');
            char state = 0;
            int ppid = 0, pgrp = 0;
            if (paren != std::string::npos && sscanf(stat.c_str() + paren + 1, " %c %d %d", &state, &ppid, &pgrp) == 3)
                left = pgrp == g && state != 'Z';
        }
        if (d)
            closedir(d);
        if (!left)
            return true;
        usleep(10000);
    }
    return false;
}

// Seconds since start, on the monotonic clock.
static double since(const timespec &start)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - start.tv_sec) + (double)(now.tv_nsec - start.tv_nsec) / 1e9;
}

// A program whose time is up gets SIGTERM first: one that traps it cleans
// up, even when that takes a while, and the run ends when it has; one that
// ignores it is killed once the grace is over, with what it started; one
// that just ends costs no grace.
TEST(Process, TimeUpGivesAGrace)
{
    char tmpl[] = "/tmp/process_grace.XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::string dir = tmpl, temp = dir + "/temp";
    const double grace = END_GRACE_MS / 1000.0;
    static const struct {
        const char *script;
        double least, most;  // of the run's seconds, beyond its 1 s
    } cases[] = {
        // the cleanup takes a second of the grace
        { "trap 'sleep 1; rm -f temp; exit 9' TERM; touch temp; sleep 30 & wait", 0.9, grace - 0.3 },
        { "trap 'rm -f temp; exit 9' TERM; touch temp; sleep 30 & wait", 0, 0.7 },
        { "trap '' TERM; touch temp; rm temp; sleep 30", grace - 0.1, grace + 1.5 },
        { "exec sleep 30", 0, 0.7 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        // its pid first, so that what it started can be looked for after
        std::string script = std::string("echo $$; ") + c.script;
        timespec start;
        clock_gettime(CLOCK_MONOTONIC, &start);
        program_run r = sh(script, 1, 0, dir.c_str());
        double took = since(start) - 1;
        EXPECT_EQ(r.end, run_end::timed_out);
        EXPECT_GE(took, c.least);
        EXPECT_LE(took, c.most);
        EXPECT_NE(access(temp.c_str(), F_OK), 0) << "left behind";
        pid_t program = atoi(r.out.c_str());
        ASSERT_GT(program, 0) << r.out;
        EXPECT_TRUE(ended(program, 2));
        // nor any of its group
        EXPECT_TRUE(group_ended(program));
    }
    ASSERT_EQ(rmdir(dir.c_str()), 0);
}

// With this process's standard input and output closed, the pipe and
// /dev/null take their places in the program all the same.
TEST(Process, ClosedStandardDescriptors)
{
    int saved_in = dup(0), saved_out = dup(1);
    ASSERT_GE(saved_in, 0);
    ASSERT_GE(saved_out, 0);
    close(0);
    close(1);
    program_run r = sh("cat; echo here");
    dup2(saved_in, 0);
    dup2(saved_out, 1);
    close(saved_in);
    close(saved_out);
    EXPECT_EQ(r.end, run_end::exited);
    EXPECT_EQ(r.out, "here\n");
}

// Several runs at once: never more than the jobs asked for, each run's end
// and output at its own index, one that cannot run not stopping the
// others; and once enough says so, the rest ended and cancelled, nothing
// of theirs left, no group left for a handler.
TEST(Process, SeveralAtOnce)
{
    char tmpl[] = "/tmp/process_jobs.XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::string dir = tmpl;
    program_setup setup;
    setup.dir = tmpl;
    job_groups groups;
    std::vector<std::vector<std::string>> runs;
    for (int i = 0; i < 7; i++)
        runs.push_back({ "sh", "-c", "touch run.$$; ls run.* | wc -l >> peak; sleep 0.5; rm run.$$; echo " +
                                         std::to_string(i) });
    runs.insert(runs.begin() + 2, { "no-such-program-here" });
    std::vector<program_run> r = run_programs(runs, 3, 20, &groups, setup);
    ASSERT_EQ(r.size(), runs.size());
    for (size_t i = 0; i < r.size(); i++) {
        if (i == 2) {
            EXPECT_EQ(r[i].end, run_end::cannot_run);
            EXPECT_EQ(r[i].code, ENOENT);
            continue;
        }
        EXPECT_EQ(r[i].end, run_end::exited) << i;
        EXPECT_EQ(r[i].out, std::to_string(i < 2 ? i : i - 1) + "\n");
    }
    int most = 0;
    std::istringstream peak(file_text(dir + "/peak"));
    for (int n; peak >> n;)
        most = std::max(most, n);
    EXPECT_LE(most, 3);
    EXPECT_GE(most, 2);  // side by side, not one after another
    for (sig_atomic_t g : groups.group)
        EXPECT_EQ(g, 0);

    // The second says enough: the two others that run are ended, the last
    // never starts.
    runs = { { "sh", "-c", "echo $$ > pid0; exec sleep 30" },
             { "sh", "-c", "sleep 0.5; exit 7" },
             { "sh", "-c", "echo $$ > pid2; exec sleep 30" },
             { "sh", "-c", "touch never" } };
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    r = run_programs(runs, 3, 60, &groups, setup, [](size_t i, const program_run &p) { return i == 1 && p.code == 7; });
    EXPECT_LT(since(start), 10);
    EXPECT_EQ(r[1].end, run_end::exited);
    for (size_t i : { 0, 2, 3 })
        EXPECT_EQ(r[i].end, run_end::cancelled) << i;
    EXPECT_NE(access((dir + "/never").c_str(), F_OK), 0);
    for (const char *f : { "/pid0", "/pid2" }) {
        pid_t p = atoi(file_text(dir + f).c_str());
        ASSERT_GT(p, 0) << f;
        EXPECT_TRUE(group_ended(p)) << f;
    }
    for (sig_atomic_t g : groups.group)
        EXPECT_EQ(g, 0);
    std::filesystem::remove_all(dir);
}
