// The start-up benchmark's timing driver: runs verit and the baselines
// interleaved in one loop of posix_spawn and waitpid and prints medians.
#include <errno.h>
#include <linux/perf_event.h>
#include <sched.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

struct settings {
    const char *verit = nullptr;
    const char *floor = nullptr;
    const char *baseline = nullptr;
    const char *file = nullptr;
    int runs = 2000;
    int warmup = 200;
    int chain_runs = 800;
    int cpu = -1;
    bool typical = true;
    bool chains = true;
    bool callgrind = false;
};

[[noreturn]] static void
fail(const char *what, const char *detail)
{
    fprintf(stderr, "driver: %s: %s\n", what, detail);
    exit(2);
}

static double
now_us()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e6 + (double)ts.tv_nsec / 1e3;
}

// One start of PATH with ARGV: microseconds from the spawn call to the
// reaped exit. Any exit status but WANT means the run measured something
// else: a diagnostic path, or a program that did not start.
static double
time_one_run(const char *path, char *const *argv, int want)
{
    double start = now_us();
    pid_t pid;
    // The driver's own environment, which the bench script fixes: the C
    // library's locale lookup reads it, and its cost grows with it.
    int rc = posix_spawn(&pid, path, nullptr, nullptr, argv, environ);
    if (rc != 0)
        fail(path, strerror(rc));
    int status;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            fail("waitpid", strerror(errno));
    double elapsed = now_us() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != want) {
        fprintf(stderr, "driver: %s %s ... ended with status %#x, not %d\n",
                path, argv[1] ? argv[1] : "", (unsigned)status, want);
        exit(2);
    }
    return elapsed;
}

static double
median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct contender {
    const char *path;
    char *const *argv;
    std::vector<double> times;
};

// Runs every contender once in each round; the first of a round moves on by
// one each time, so that no program always follows the same one.
static void
interleave(std::vector<contender> &cs, int warmup, int runs)
{
    for (int i = 0; i < warmup; ++i)
        for (const contender &c : cs)
            time_one_run(c.path, c.argv, 0);
    for (contender &c : cs)
        c.times.clear();
    size_t n = cs.size();
    for (int i = 0; i < runs; ++i)
        for (size_t k = 0; k < n; ++k) {
            contender &c = cs[((size_t)i + k) % n];
            c.times.push_back(time_one_run(c.path, c.argv, 0));
        }
}

static std::vector<char *>
to_argv(const std::vector<std::string> &args)
{
    std::vector<char *> argv(args.size() + 1, nullptr);
    std::transform(args.begin(), args.end(), argv.begin(),
                   [](const std::string &a) {
                       return const_cast<char *>(a.c_str());
                   });
    return argv;
}

struct expression {
    const char *name;
    std::vector<std::string> args;  // argv[0] first
};

// Each expression is true, so every program exits 0; the baselines get the
// same vector as verit.
static std::vector<expression>
typical_expressions(const settings &s)
{
    std::string f = s.file;
    return {
        {"string test", {"verit", "abc", "=", "abc"}},
        {"integer comparison", {"verit", "3", "-lt", "5"}},
        {"-f FILE", {"verit", "-f", f}},
        {"9-operand grammar",
         {"verit", "!", "-d", f, "-a", "3", "-lt", "5", "-o", "x"}},
        {"[ abc = abc ]", {"[", "abc", "=", "abc", "]"}},
    };
}

// User-space instructions of one run, on the counter that "perf stat -e
// instructions:u" reads. A counter opened on the driver is inherited by the
// child and enabled only when the child execs, so it counts the started
// program and nothing of the driver or of the spawn; the reaped child's
// count is added to it. (Inherited once only: a counter per run.)
static int
open_instruction_counter()
{
    struct perf_event_attr a;
    memset(&a, 0, sizeof a);
    a.size = sizeof a;
    a.type = PERF_TYPE_HARDWARE;
    a.config = PERF_COUNT_HW_INSTRUCTIONS;
    a.disabled = 1;
    a.inherit = 1;
    a.enable_on_exec = 1;
    a.exclude_kernel = 1;
    a.exclude_hv = 1;
    return (int)syscall(SYS_perf_event_open, &a, 0, -1, -1,
                        PERF_FLAG_FD_CLOEXEC);
}

static double
counted_run(const char *path, char *const *argv)
{
    int counter = open_instruction_counter();
    if (counter < 0)
        fail("instruction counter", strerror(errno));
    time_one_run(path, argv, 0);
    unsigned long long n = 0;
    if (read(counter, &n, sizeof n) != (ssize_t)sizeof n)
        fail("instruction counter", strerror(errno));
    close(counter);
    return (double)n;
}

// Where the counter is refused (no performance counters in the machine, or
// not for this user), callgrind counts instead. It names the program by its
// path, except that verit's bracket form is found as "[" in PATH, so that
// it keeps that name.
static double
callgrind_run(const char *path, const std::vector<std::string> &args,
              bool by_name)
{
    std::vector<std::string> vg = {"valgrind", "--tool=callgrind",
                                   "--callgrind-out-file=/dev/null"};
    vg.push_back(by_name ? args[0] : std::string(path));
    vg.insert(vg.end(), args.begin() + 1, args.end());
    std::vector<char *> argv = to_argv(vg);
    FILE *log = tmpfile();
    if (!log)
        fail("tmpfile", strerror(errno));
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fileno(log), 2);
    pid_t pid;
    int rc = posix_spawnp(&pid, "valgrind", &fa, nullptr, argv.data(),
                          environ);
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
        fail("callgrind run failed", path);
    return count;
}

static void
count_instructions(const settings &s)
{
    const size_t runs = 21;
    int counter = s.callgrind ? -1 : open_instruction_counter();
    const char *how = "the instructions:u counter, median of 21 runs";
    if (counter < 0)
        how = "callgrind, one run";
    else
        close(counter);
    printf("User-space instructions per run (%s)\n\n", how);
    printf("%-20s %8s %9s %8s %11s\n", "expression", "verit", "start-up",
           "floor", "/start-up");
    double worst = 0;
    for (const expression &e : typical_expressions(s)) {
        std::vector<char *> argv = to_argv(e.args);
        double n[3];
        const char *paths[3] = {s.verit, s.baseline, s.floor};
        for (int p = 0; p < 3; ++p) {
            if (counter < 0) {
                n[p] = callgrind_run(paths[p], e.args,
                                     p == 0 && e.args[0] == "[");
                continue;
            }
            std::vector<double> v;
            v.reserve(runs);
            for (size_t i = 0; i < runs; ++i)
                v.push_back(counted_run(paths[p], argv.data()));
            n[p] = median(v);
        }
        worst = std::max(worst, n[0] / n[1]);
        printf("%-20s %8.0f %9.0f %8.0f %11.3f\n", e.name, n[0], n[1], n[2],
               n[0] / n[1]);
    }
    printf("%-20s %8s %9s %8s %11.3f   goal <= 1.2\n\n", "worst", "", "", "",
           worst);
    fflush(stdout);
}

static void
bench_typical(const settings &s)
{
    printf("Wall time per run, median of %d runs of each program after %d "
           "warm-up runs,\ninterleaved; microseconds from spawn to reaped "
           "exit\n\n", s.runs, s.warmup);
    printf("%-20s %8s %8s %9s %8s %11s\n", "expression", "verit", "floor",
           "start-up", "/floor", "/start-up");
    double worst_floor = 0;
    double worst_base = 0;
    for (const expression &e : typical_expressions(s)) {
        std::vector<char *> argv = to_argv(e.args);
        std::vector<contender> cs = {{s.verit, argv.data(), {}},
                                     {s.floor, argv.data(), {}},
                                     {s.baseline, argv.data(), {}}};
        interleave(cs, s.warmup, s.runs);
        double v = median(cs[0].times);
        double fl = median(cs[1].times);
        double b = median(cs[2].times);
        worst_floor = std::max(worst_floor, v / fl);
        worst_base = std::max(worst_base, v / b);
        printf("%-20s %8.1f %8.1f %9.1f %8.3f %11.3f\n", e.name, v, fl, b,
               v / fl, v / b);
        fflush(stdout);
    }
    printf("%-20s %8s %8s %9s %8.3f %11.3f   goal <= 1.15, 1.05\n\n",
           "worst", "", "", "", worst_floor, worst_base);
}

// "x -a x -a ... x": a chain has an odd length, so an even N gets one
// operand more.
static std::vector<std::string>
chain(long n)
{
    std::vector<std::string> args = {"verit", "x"};
    while ((long)args.size() - 1 < n) {
        args.push_back("-a");
        args.push_back("x");
    }
    return args;
}

// The chains go in two groups, the short and the long ones, each measured
// in one interleaved loop, so that a change in the machine's load touches
// both sizes of a group alike.
static void
bench_chains(const settings &s)
{
    printf("Growth with the operand count: a flat chain \"x -a x -a ... x\", "
           "verit and the\nfloor with the same vector, interleaved; medians "
           "in microseconds; own work =\nverit's time minus the floor's in "
           "the same round (median)\n\n");
    printf("%-9s %6s %10s %10s %10s %12s\n", "operands", "runs", "verit",
           "floor", "own work", "ns/operand");
    const long groups[2][2] = {{10, 1000}, {100000, 200000}};
    double own[2][2] = {};
    for (int g = 0; g < 2; ++g) {
        int runs = g == 0 ? s.runs : s.chain_runs;
        int warmup = g == 0 ? s.warmup : std::min(s.warmup, 10);
        std::vector<std::string> args[2] = {chain(groups[g][0]),
                                            chain(groups[g][1])};
        std::vector<char *> argv[2] = {to_argv(args[0]), to_argv(args[1])};
        std::vector<contender> cs = {{s.verit, argv[0].data(), {}},
                                     {s.floor, argv[0].data(), {}},
                                     {s.verit, argv[1].data(), {}},
                                     {s.floor, argv[1].data(), {}}};
        interleave(cs, warmup, runs);
        for (size_t k = 0; k < 2; ++k) {
            const contender &v = cs[2 * k];
            const contender &f = cs[2 * k + 1];
            // Runs of one round are neighbours in time: their difference
            // keeps little of the machine's drift.
            std::vector<double> diff;
            for (size_t i = 0; i < v.times.size(); ++i)
                diff.push_back(v.times[i] - f.times[i]);
            own[g][k] = median(diff);
            long operands = (long)args[k].size() - 1;
            printf("%-9ld %6d %10.1f %10.1f %10.1f %12.1f\n", operands, runs,
                   median(v.times), median(f.times), own[g][k],
                   own[g][k] * 1000 / (double)operands);
            fflush(stdout);
        }
    }
    printf("own work, 200,001 operands / 100,001: %.3f   goal <= 2.2, and "
           "<= 50 ns/operand\n", own[1][1] / own[1][0]);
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
            "[--cpu N] [--callgrind]\n"
            "              [--typical-only | --chains-only] "
            "VERIT FLOOR START-UP FILE\n");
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
        else if (o == "--cpu")
            s.cpu = (int)value;
        else
            usage();
    }
    if (argc - i != 4 || s.runs < 1 || s.chain_runs < 1 || s.warmup < 0)
        usage();
    s.verit = argv[i];
    s.floor = argv[i + 1];
    s.baseline = argv[i + 2];
    s.file = argv[i + 3];
    return s;
}

int
main(int argc, char **argv)
{
    settings s = parse_args(argc, argv);
    if (s.cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(s.cpu, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0)
            fail("cannot keep to the processor", strerror(errno));
    }
    raise_stack_limit();
    if (s.typical) {
        count_instructions(s);
        bench_typical(s);
    }
    if (s.chains)
        bench_chains(s);
    return 0;
}
