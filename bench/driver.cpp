// The start-up benchmark's timing driver: runs verit and the baselines
// interleaved in one loop of posix_spawn and waitpid, in each of the
// environments people run it in, and prints medians, page faults and
// system calls per run. This file reads the options and runs the tables.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "driver.h"

[[noreturn]] void
fail(const char *what, const char *detail)
{
    fprintf(stderr, "driver: %s: %s\n", what, detail);
    exit(2);
}

std::string
base_name(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

std::string
folder_of(const char *path)
{
    std::string p = path;
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

// The vector of the longest chain exceeds the usual limit on arguments,
// a quarter of the stack limit, which the children inherit.
static void
raise_stack_limit()
{
    struct rlimit rl;
    if (getrlimit(RLIMIT_STACK, &rl) != 0)
        return;
    rlim_t want = (rlim_t)64 << 20;
    if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur >= want)
        return;
    if (rl.rlim_max != RLIM_INFINITY && rl.rlim_max < want)
        want = rl.rlim_max;
    rl.rlim_cur = want;
    setrlimit(RLIMIT_STACK, &rl);
}

[[noreturn]] static void
usage()
{
    fprintf(stderr,
            "usage: driver [--runs N] [--warmup N] [--chain-runs N] "
            "[--counted-runs N]\n"
            "              [--cpu N] [--callgrind] "
            "[--typical-only | --chains-only]\n"
            "              VERIT FLOOR START-UP QUERY-FLOOR FILE\n");
    exit(2);
}

static settings
parse_args(int argc, char **argv)
{
    settings s;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        std::string o = argv[i];
        if (o == "--typical-only") {
            s.chains = false;
            continue;
        }
        if (o == "--chains-only") {
            s.typical = false;
            continue;
        }
        if (o == "--callgrind") {
            s.callgrind = true;
            continue;
        }
        if (i + 1 >= argc)
            usage();
        char *end;
        long value = strtol(argv[++i], &end, 10);
        if (*end != '\0' || value < 0 || value > 1000000)
            usage();
        if (o == "--runs")
            s.runs = (int)value;
        else if (o == "--warmup")
            s.warmup = (int)value;
        else if (o == "--chain-runs")
            s.chain_runs = (int)value;
        else if (o == "--counted-runs")
            s.counted_runs = (int)value;
        else if (o == "--cpu")
            s.cpu = (int)value;
        else
            usage();
    }
    if (argc - i != 5 || s.runs < 1 || s.chain_runs < 1
        || s.counted_runs < 1 || s.warmup < 0)
        usage();
    s.verit = argv[i];
    s.floor = argv[i + 1];
    s.baseline = argv[i + 2];
    s.query_floor = argv[i + 3];
    s.file = argv[i + 4];
    return s;
}

// How a program came into the page cache (written by the linker, copied,
// read from the disk) moves its start-up time by a few percent, so every
// program is written back and dropped from the cache first: its first
// start then reads it from the disk, as a program installed earlier is.
static void
settle(const char *path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(path, strerror(errno));
    if (fsync(fd) != 0)
        fail(path, strerror(errno));
    int rc = posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    if (rc != 0)
        fail(path, strerror(rc));
    close(fd);
}

int
main(int argc, char **argv)
{
    settings s = parse_args(argc, argv);
    for (const char *path : {s.verit, s.floor, s.baseline, s.query_floor})
        settle(path);
    if (s.cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(s.cpu, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0)
            fail("cannot keep to the processor", strerror(errno));
    }
    raise_stack_limit();
    if (s.typical)
        bench_typical(s);
    if (s.chains)
        bench_chains(s);
    return 0;
}
