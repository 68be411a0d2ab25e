// The timed runs of the start-up benchmark: each start is one posix_spawn
// and its reaped exit, and the programs compared run interleaved.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "driver.h"

static double
now_us()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e6 + (double)ts.tv_nsec / 1e3;
}

// Waits for PID; any exit status but 0 means the run measured something
// else: a diagnostic path, or a program that did not start.
void
reap(pid_t pid, const start &s, struct rusage *usage)
{
    int status;
    while (wait4(pid, &status, 0, usage) < 0)
        if (errno != EINTR)
            fail("wait4", strerror(errno));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "driver: %s %s ... ended with status %#x, not 0\n",
                base_name(s.path).c_str(), s.argv[1] ? s.argv[1] : "",
                (unsigned)status);
        exit(2);
    }
}

// One start: microseconds from the spawn call to the reaped exit.
static double
time_one_run(const start &s)
{
    double begin = now_us();
    pid_t pid;
    int rc = posix_spawn(&pid, s.path, nullptr, nullptr, s.argv, s.envp);
    if (rc != 0)
        fail(s.path, strerror(rc));
    reap(pid, s, nullptr);
    return now_us() - begin;
}

double
median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double
mean(const std::vector<double> &v)
{
    double sum = std::accumulate(v.begin(), v.end(), 0.0);
    return v.empty() ? 0 : sum / (double)v.size();
}

// Runs every contender once in each round; the first of a round moves on by
// one each time, so that no program always follows the same one.
void
interleave(std::vector<contender> &cs, int warmup, int runs)
{
    for (int i = 0; i < warmup; ++i)
        for (const contender &c : cs)
            time_one_run(c.what);
    for (contender &c : cs)
        c.times.clear();
    size_t n = cs.size();
    for (int i = 0; i < runs; ++i)
        for (size_t k = 0; k < n; ++k) {
            contender &c = cs[((size_t)i + k) % n];
            c.times.push_back(time_one_run(c.what));
        }
}
