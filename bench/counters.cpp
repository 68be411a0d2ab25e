// The counters of one run in the start-up benchmark: page faults, system
// calls and user-space instructions from the kernel's performance counters,
// or from callgrind where the machine has no instruction counter.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <linux/perf_event.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver.h"

// A counter that a child inherits and that counts from its exec on, so
// that it counts the started program and nothing of the driver or of the
// spawn. (Inherited once only: a counter per run.)
static int
open_counter(uint32_t type, uint64_t config, bool user_only)
{
    struct perf_event_attr a;
    memset(&a, 0, sizeof a);
    a.size = sizeof a;
    a.type = type;
    a.config = config;
    a.disabled = 1;
    a.inherit = 1;
    a.enable_on_exec = 1;
    a.exclude_kernel = user_only;
    a.exclude_hv = 1;
    return (int)syscall(SYS_perf_event_open, &a, 0, -1, -1,
                        PERF_FLAG_FD_CLOEXEC);
}

// The identifier of the tracepoint at every system call's entry, or -1.
static long
syscall_tracepoint()
{
    for (const char *dir : {"/sys/kernel/tracing", "/sys/kernel/debug/tracing"}) {
        std::string path = std::string(dir) + "/events/raw_syscalls/sys_enter/id";
        FILE *f = fopen(path.c_str(), "r");
        if (!f)
            continue;
        long id = -1;
        if (fscanf(f, "%ld", &id) != 1)
            id = -1;
        fclose(f);
        return id;
    }
    return -1;
}

static double
read_counter(int fd)
{
    unsigned long long n = 0;
    if (read(fd, &n, sizeof n) != (ssize_t)sizeof n)
        fail("counter", strerror(errno));
    close(fd);
    return (double)n;
}

// One start with a counter on it; the spawn's own work before the exec is
// not counted.
static double
counted_run(const start &s, uint32_t type, uint64_t config, bool user_only)
{
    int fd = open_counter(type, config, user_only);
    if (fd < 0)
        return -1;
    pid_t pid;
    int rc = posix_spawn(&pid, s.path, nullptr, nullptr, s.argv, s.envp);
    if (rc != 0)
        fail(s.path, strerror(rc));
    reap(pid, s, nullptr);
    return read_counter(fd);
}

counters
available_counters(bool callgrind)
{
    counters c;
    int fd = open_counter(PERF_TYPE_SOFTWARE, PERF_COUNT_SW_PAGE_FAULTS,
                          false);
    c.faults = fd >= 0;
    if (fd >= 0)
        close(fd);
    long id = syscall_tracepoint();
    fd = id < 0 ? -1 : open_counter(PERF_TYPE_TRACEPOINT, (uint64_t)id,
                                    false);
    if (fd >= 0) {
        c.calls_id = id;
        close(fd);
    }
    fd = callgrind ? -1 : open_counter(PERF_TYPE_HARDWARE,
                                       PERF_COUNT_HW_INSTRUCTIONS, true);
    c.instructions = fd >= 0;
    if (fd >= 0)
        close(fd);
    return c;
}

// Page faults of one run: the counter's, or else the kernel's account of
// the child, which also holds the spawn's faults before the exec.
double
faults_of_run(const start &s, const counters &c)
{
    if (c.faults)
        return counted_run(s, PERF_TYPE_SOFTWARE, PERF_COUNT_SW_PAGE_FAULTS,
                           false);
    pid_t pid;
    int rc = posix_spawn(&pid, s.path, nullptr, nullptr, s.argv, s.envp);
    if (rc != 0)
        fail(s.path, strerror(rc));
    struct rusage account;
    reap(pid, s, &account);
    return (double)account.ru_minflt;
}

// System calls of one run, the execve that started it included (the
// counter starts inside it); -1 where no counter can see them.
double
calls_of_run(const start &s, const counters &c)
{
    if (c.calls_id < 0)
        return -1;
    return counted_run(s, PERF_TYPE_TRACEPOINT, (uint64_t)c.calls_id, false)
           + 1;
}

// Where no instruction counter is given to us (no performance counters in
// the machine, or not for this user), callgrind counts instead. valgrind
// starts a program under the name it is given, so each is found through
// PATH, set to the program's folder: under the name of the vector when the
// folder holds it (verit, and the bracket form's "["), else under its own.
// Started by its path, its count would grow with the path's length.
static double
callgrind_run(const start &s)
{
    std::string folder = folder_of(s.path);
    std::string name = s.argv[0];
    if (name != base_name(s.path) && name != "[")
        name = base_name(s.path);
    std::vector<std::string> vg = {"valgrind", "--tool=callgrind",
                                   "--callgrind-out-file=/dev/null", name};
    for (char *const *a = s.argv + 1; *a; ++a)
        vg.emplace_back(*a);
    std::vector<std::string> env;
    for (char *const *e = s.envp; *e; ++e)
        if (strncmp(*e, "PATH=", 5) != 0)
            env.emplace_back(*e);
    env.push_back("PATH=" + folder);
    std::vector<char *> argv = to_vector(vg);
    std::vector<char *> envp = to_vector(env);
    FILE *log = tmpfile();
    if (!log)
        fail("tmpfile", strerror(errno));
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fileno(log), 2);
    pid_t pid;
    int rc = posix_spawnp(&pid, "valgrind", &fa, nullptr, argv.data(),
                          envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        fail("valgrind", strerror(rc));
    int status;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            fail("waitpid", strerror(errno));
    rewind(log);
    char line[512];
    double count = -1;
    while (fgets(line, sizeof line, log)) {
        const char *c = strstr(line, "Collected : ");
        if (c)
            count = strtod(c + 12, nullptr);
    }
    fclose(log);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || count < 0)
        fail("callgrind run failed", base_name(s.path).c_str());
    return count;
}

// User-space instructions of one start: the median of 21 counted runs, or
// one callgrind run.
double
instructions_of(const start &s, const counters &c)
{
    if (!c.instructions)
        return callgrind_run(s);
    std::vector<double> v;
    for (int i = 0; i < 21; ++i)
        v.push_back(counted_run(s, PERF_TYPE_HARDWARE,
                                PERF_COUNT_HW_INSTRUCTIONS, true));
    return median(v);
}
