// What the files of the start-up benchmark's driver share: its settings,
// the environments the programs are started in, a start and its timed runs,
// and the counters of a run.
// SPDX-License-Identifier: ISC
#pragma once

#include <stddef.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

// What the command line asks for (driver.cpp).
struct settings {
    const char *verit = nullptr;
    const char *floor = nullptr;
    const char *baseline = nullptr;
    const char *query_floor = nullptr;
    const char *file = nullptr;
    int runs = 2000;
    int warmup = 200;
    int chain_runs = 800;
    int counted_runs = 200;
    int cpu = -1;
    bool typical = true;
    bool chains = true;
    bool callgrind = false;
};

/// Report WHAT and DETAIL and exit with status 2.
[[noreturn]] void fail(const char *what, const char *detail);
/// A path's last component, and the folder before it ("." for none).
std::string base_name(const char *path);
std::string folder_of(const char *path);

// ---- Environments (environments.cpp) ----

struct environment {
    std::string name;
    std::vector<std::string> vars;
};

/// The environments every typical expression is measured in: none, three
/// locales, and a login shell's.
std::vector<environment> environments();
/// The bytes of ENV's variables, each with its NUL.
size_t environment_bytes(const environment &env);
/// A vector of C strings that ends in a null, pointing into ITEMS.
std::vector<char *> to_vector(const std::vector<std::string> &items);

// ---- Runs (runs.cpp) ----

// What one started program is given: its path, argument vector and
// environment, the last two ending in a null.
struct start {
    const char *path;
    char *const *argv;
    char *const *envp;
};

/// Wait for PID, with its resource use in USAGE when that is not null; any
/// status but 0 ends the driver.
void reap(pid_t pid, const start &s, struct rusage *usage);
double median(std::vector<double> v);
double mean(const std::vector<double> &v);

struct contender {
    start what;
    std::vector<double> times;
};

/// WARMUP uncounted rounds, then RUNS timed ones of every contender in turn.
void interleave(std::vector<contender> &cs, int warmup, int runs);

// ---- Counters (counters.cpp) ----

// What the counters can see here, asked once.
struct counters {
    bool faults = false;     // page faults, user and kernel mode, from exec
    long calls_id = -1;      // the system-call tracepoint, when it counts
    bool instructions = false;
};

/// Ask the counters once; instructions are left to callgrind when CALLGRIND,
/// or when no counter sees them.
counters available_counters(bool callgrind);
/// Page faults, system calls (-1 where none can be counted) and user-space
/// instructions of a run of S.
double faults_of_run(const start &s, const counters &c);
double calls_of_run(const start &s, const counters &c);
double instructions_of(const start &s, const counters &c);

// ---- The tables (tables.cpp) ----

/// The typical expressions in every environment, and the file query's share.
void bench_typical(const settings &s);
/// How verit's own work grows with the operand count.
void bench_chains(const settings &s);
