// The start-up benchmark's timing driver: runs verit and the baselines
// interleaved in one loop of posix_spawn and waitpid, in each of the
// environments people run it in, and prints medians, page faults and
// system calls per run.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <fcntl.h>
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
#include <numeric>
#include <string>
#include <vector>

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

[[noreturn]] static void
fail(const char *what, const char *detail)
{
    fprintf(stderr, "driver: %s: %s\n", what, detail);
    exit(2);
}

static std::string
base_name(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static std::string
folder_of(const char *path)
{
    std::string p = path;
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

// ---- Environments ----

struct environment {
    std::string name;
    std::vector<std::string> vars;
};

// The colours of a listing, as a login shell's start-up files usually set
// them: the longest variable of a typical environment.
static std::string
listing_colours()
{
    std::string s = "rs=0:di=01;34:ln=01;36:mh=00:pi=40;33:so=01;35:do=01;35:"
                    "bd=40;33;01:cd=40;33;01:or=40;31;01:mi=00:su=37;41:"
                    "sg=30;43:ca=00:tw=30;42:ow=34;42:st=37;44:ex=01;32";
    const char *archives[] = {"tar", "tgz", "arc", "arj", "taz", "lha",
                              "lz4", "lzh", "lzma", "tlz", "txz", "tzo",
                              "t7z", "zip", "z", "dz", "gz", "lrz", "lz",
                              "lzo", "xz", "zst", "tzst", "bz2", "bz", "tbz",
                              "tbz2", "tz", "deb", "rpm", "jar", "war",
                              "ear", "sar", "rar", "alz", "ace", "zoo",
                              "cpio", "7z", "rz", "cab", "wim", "swm",
                              "dwm", "esd"};
    const char *media[] = {"avif", "jpg", "jpeg", "mjpg", "mjpeg", "gif",
                           "bmp", "pbm", "pgm", "ppm", "tga", "xbm", "xpm",
                           "tif", "tiff", "png", "svg", "svgz", "mng",
                           "pcx", "mov", "mpg", "mpeg", "m2v", "mkv",
                           "webm", "webp", "ogm", "mp4", "m4v", "mp4v",
                           "vob", "qt", "nuv", "wmv", "asf", "rm", "rmvb",
                           "flc", "avi", "fli", "flv", "gl", "dl", "xcf",
                           "xwd", "yuv", "cgm", "emf", "ogv", "ogx"};
    const char *audio[] = {"aac", "au", "flac", "m4a", "mid", "midi", "mka",
                           "mp3", "mpc", "ogg", "ra", "wav", "oga", "opus",
                           "spx", "xspf"};
    for (const char *e : archives)
        s += std::string(":*.") + e + "=01;31";
    for (const char *e : media)
        s += std::string(":*.") + e + "=01;35";
    const char *leftovers[] = {"~", "#", ".bak", ".crdownload", ".dpkg-dist",
                               ".dpkg-new", ".dpkg-old", ".dpkg-tmp", ".old",
                               ".orig", ".part", ".rej", ".rpmnew",
                               ".rpmorig", ".rpmsave", ".swp", ".tmp",
                               ".ucf-dist", ".ucf-new", ".ucf-old"};
    for (const char *e : audio)
        s += std::string(":*.") + e + "=00;36";
    for (const char *e : leftovers)
        s += std::string(":*") + e + "=00;90";
    return s + ":";
}

// What a shell started by a login on a terminal over the network passes to
// the programs it runs: about forty variables, three kilobytes.
static std::vector<std::string>
login_environment()
{
    std::vector<std::string> v = {
        "SHELL=/bin/bash",
        "TERM=xterm-256color",
        "USER=user",
        "LOGNAME=user",
        "HOME=/home/user",
        "PATH=/home/user/.local/bin:/usr/local/bin:/usr/bin:/bin:"
        "/usr/local/games:/usr/games",
        "LANG=en_US.UTF-8",
        "LANGUAGE=en_US:en",
        "LC_ADDRESS=de_DE.UTF-8",
        "LC_IDENTIFICATION=de_DE.UTF-8",
        "LC_MEASUREMENT=de_DE.UTF-8",
        "LC_MONETARY=de_DE.UTF-8",
        "LC_NAME=de_DE.UTF-8",
        "LC_NUMERIC=de_DE.UTF-8",
        "LC_PAPER=de_DE.UTF-8",
        "LC_TELEPHONE=de_DE.UTF-8",
        "LC_TIME=de_DE.UTF-8",
        "PWD=/home/user/src/project",
        "OLDPWD=/home/user/src",
        "SHLVL=1",
        "HOSTNAME=workstation",
        "MAIL=/var/mail/user",
        "EDITOR=vim",
        "VISUAL=vim",
        "PAGER=less",
        "LESS=-R",
        "LESSOPEN=| /usr/bin/lesspipe %s",
        "LESSCLOSE=/usr/bin/lesspipe %s %s",
        "HISTCONTROL=ignoreboth",
        "MOTD_SHOWN=pam",
        "XDG_RUNTIME_DIR=/run/user/1000",
        "XDG_SESSION_ID=3",
        "XDG_SESSION_TYPE=tty",
        "XDG_SESSION_CLASS=user",
        "XDG_DATA_DIRS=/usr/local/share:/usr/share:/var/lib/flatpak/exports/share",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
        "SSH_AUTH_SOCK=/tmp/ssh-Xk3vQ9pLm2/agent.2817",
        "SSH_CLIENT=192.0.2.10 52814 22",
        "SSH_CONNECTION=192.0.2.10 52814 192.0.2.20 22",
        "SSH_TTY=/dev/pts/0",
        "LS_COLORS=" + listing_colours(),
        "_=/usr/bin/verit",
    };
    return v;
}

static std::vector<environment>
environments()
{
    return {
        {"empty", {}},
        {"C.UTF-8", {"LANG=C.UTF-8"}},
        {"en_US.UTF-8", {"LANG=en_US.UTF-8"}},
        {"de_DE.UTF-8", {"LC_ALL=de_DE.UTF-8"}},
        {"login", login_environment()},
    };
}

static size_t
environment_bytes(const environment &env)
{
    return std::accumulate(env.vars.begin(), env.vars.end(), (size_t)0,
                           [](size_t n, const std::string &v) {
                               return n + v.size() + 1;
                           });
}

// A vector of C strings that ends in a null, pointing into ITEMS.
static std::vector<char *>
to_vector(const std::vector<std::string> &items)
{
    std::vector<char *> v(items.size() + 1, nullptr);
    std::transform(items.begin(), items.end(), v.begin(),
                   [](const std::string &a) {
                       return const_cast<char *>(a.c_str());
                   });
    return v;
}

// ---- Runs ----

// What one started program is given: its path, argument vector and
// environment, the last two ending in a null.
struct start {
    const char *path;
    char *const *argv;
    char *const *envp;
};

static double
now_us()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e6 + (double)ts.tv_nsec / 1e3;
}

// Waits for PID; any exit status but 0 means the run measured something
// else: a diagnostic path, or a program that did not start.
static void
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

static double
median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

static double
mean(const std::vector<double> &v)
{
    double sum = std::accumulate(v.begin(), v.end(), 0.0);
    return v.empty() ? 0 : sum / (double)v.size();
}

struct contender {
    start what;
    std::vector<double> times;
};

// Runs every contender once in each round; the first of a round moves on by
// one each time, so that no program always follows the same one.
static void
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

// ---- Counters ----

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

// What the counters can see here, asked once.
struct counters {
    bool faults = false;     // page faults, user and kernel mode, from exec
    long calls_id = -1;      // the system-call tracepoint, when it counts
    bool instructions = false;
};

static counters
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
static double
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
static double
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
static double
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

// ---- The typical expressions ----

struct expression {
    const char *name;
    std::vector<std::string> args;  // argv[0] first
    int file_queries;               // the system calls its operators make
};

// Each expression is true, so every program exits 0; the baselines get the
// same vector as verit.
static std::vector<expression>
typical_expressions(const settings &s)
{
    std::string f = s.file;
    return {
        {"string test", {"verit", "abc", "=", "abc"}, 0},
        {"integer comparison", {"verit", "3", "-lt", "5"}, 0},
        {"-f FILE", {"verit", "-f", f}, 1},
        {"9-operand grammar",
         {"verit", "!", "-d", f, "-a", "3", "-lt", "5", "-o", "x"}, 1},
        {"[ abc = abc ]", {"[", "abc", "=", "abc", "]"}, 0},
    };
}

// The programs measured: verit, the floor and the start-up baseline.
enum { verit_prog, floor_prog, baseline_prog, programs };

struct row {
    double instructions[programs] = {};
    double wall[programs] = {};
    double faults[programs] = {};         // mean
    double median_faults[programs] = {};
    double calls[programs] = {};
};

static void
print_environments(const std::vector<environment> &envs)
{
    printf("Environments: each program of a run is started with exactly "
           "this environment\n\n");
    for (const environment &e : envs) {
        if (e.vars.size() <= 2) {
            std::string list;
            for (const std::string &v : e.vars)
                list.append(" ").append(v);
            printf("  %-12s%s\n", e.name.c_str(),
                   list.empty() ? " no variables" : list.c_str());
            continue;
        }
        std::string names;
        for (const std::string &v : e.vars)
            names.append(" ").append(v, 0, v.find('='));
        printf("  %-12s %zu variables, %zu bytes:\n", e.name.c_str(),
               e.vars.size(), environment_bytes(e));
        // The names, wrapped at 78 columns.
        size_t from = 0;
        while (from < names.size()) {
            size_t end = std::min(names.size(), from + 64);
            if (end < names.size())
                end = names.rfind(' ', end);
            printf("               %s\n",
                   names.substr(from + 1, end - from - 1).c_str());
            from = end;
        }
    }
    printf("\n");
}

// The names of the system calls of one run, as strace reports them; empty
// where strace cannot be started.
static std::string
traced_calls(const start &s)
{
    char log[] = "/tmp/verit-bench-strace-XXXXXX";
    int fd = mkstemp(log);
    if (fd < 0)
        fail("mkstemp", strerror(errno));
    close(fd);
    std::vector<std::string> args = {"strace", "-qq", "-o", log, s.path};
    for (char *const *a = s.argv + 1; *a; ++a)
        args.emplace_back(*a);
    std::vector<char *> argv = to_vector(args);
    pid_t pid;
    std::string names;
    if (posix_spawnp(&pid, "strace", nullptr, nullptr, argv.data(), s.envp)
        == 0) {
        int status;
        while (waitpid(pid, &status, 0) < 0)
            if (errno != EINTR)
                fail("waitpid", strerror(errno));
        FILE *f = fopen(log, "r");
        char line[4096];
        while (f && fgets(line, sizeof line, f)) {
            size_t n = strcspn(line, "(");
            if (n < strlen(line))
                names.append(names.empty() ? "" : " ").append(line, n);
        }
        if (f)
            fclose(f);
    }
    unlink(log);
    return names;
}

// Measures every typical expression in one environment: instructions,
// page faults and system calls in counted runs of their own, then the
// wall time in one interleaved loop per expression.
static std::vector<row>
measure_environment(const settings &s, const environment &env,
                    const counters &c)
{
    std::vector<char *> envp = to_vector(env.vars);
    std::vector<row> rows;
    const char *paths[programs] = {s.verit, s.floor, s.baseline};
    for (const expression &e : typical_expressions(s)) {
        std::vector<char *> argv = to_vector(e.args);
        row r;
        start st[programs];
        for (int p = 0; p < programs; ++p)
            st[p] = {paths[p], argv.data(), envp.data()};
        for (int p = 0; p < programs; ++p) {
            // The floor runs one instruction and the baseline's count
            // does not depend on the vector: counted once.
            if (p == verit_prog || (p == baseline_prog && rows.empty()))
                r.instructions[p] = instructions_of(st[p], c);
            std::vector<double> f;
            for (int i = 0; i < s.counted_runs; ++i)
                f.push_back(faults_of_run(st[p], c));
            r.faults[p] = mean(f);
            r.median_faults[p] = median(f);
            // The same every time: one counted run.
            r.calls[p] = calls_of_run(st[p], c);
        }
        std::vector<contender> cs;
        for (int p = 0; p < programs; ++p)
            cs.push_back({st[p], {}});
        interleave(cs, s.warmup, s.runs);
        for (int p = 0; p < programs; ++p)
            r.wall[p] = median(cs[(size_t)p].times);
        rows.push_back(r);
    }
    return rows;
}

static void
print_count(double n, int width)
{
    if (n < 0)
        printf(" %*s", width, "-");
    else
        printf(" %*.0f", width, n);
}

static void
print_environment_table(const settings &s, const environment &env,
                        const std::vector<row> &rows)
{
    printf("%s\n", env.name.c_str());
    printf("%-19s %6s %6s %8s %7s %9s %6s %6s %6s %6s\n", "expression",
           "verit", "floor", "start-up", "/floor", "/start-up", "faults",
           "floor", "calls", "floor");
    double worst_floor = 0;
    double worst_base = 0;
    std::vector<expression> es = typical_expressions(s);
    for (size_t i = 0; i < rows.size(); ++i) {
        const row &r = rows[i];
        double vf = r.wall[verit_prog] / r.wall[floor_prog];
        double vb = r.wall[verit_prog] / r.wall[baseline_prog];
        worst_floor = std::max(worst_floor, vf);
        worst_base = std::max(worst_base, vb);
        printf("%-19s %6.1f %6.1f %8.1f %7.3f %9.3f %6.2f %6.2f", es[i].name,
               r.wall[verit_prog], r.wall[floor_prog], r.wall[baseline_prog],
               vf, vb, r.faults[verit_prog], r.faults[floor_prog]);
        print_count(r.calls[verit_prog], 6);
        print_count(r.calls[floor_prog], 6);
        printf("\n");
    }
    printf("%-19s %6s %6s %8s %7.3f %9.3f\n\n", "worst", "", "", "",
           worst_floor, worst_base);
    fflush(stdout);
}

// What the file query itself costs: "-f FILE" against the floor and
// against a floor that makes the same stat, interleaved, in each
// environment.
static void
bench_file_query(const settings &s, const std::vector<environment> &envs)
{
    printf("The file query's share: verit -f FILE, the floor, and the floor "
           "with verit's one\nstat of FILE (no C library either), interleaved; "
           "medians of %d runs in\nmicroseconds\n\n", s.runs);
    printf("%-12s %7s %7s %11s %7s %12s %11s\n", "environment", "verit",
           "floor", "floor+stat", "/floor", "/floor+stat", "stat/floor");
    std::vector<std::string> args = {"verit", "-f", s.file};
    std::vector<char *> argv = to_vector(args);
    double worst[3] = {};
    for (const environment &e : envs) {
        std::vector<char *> envp = to_vector(e.vars);
        std::vector<contender> cs = {
            {{s.verit, argv.data(), envp.data()}, {}},
            {{s.floor, argv.data(), envp.data()}, {}},
            {{s.query_floor, argv.data(), envp.data()}, {}}};
        interleave(cs, s.warmup, s.runs);
        double v = median(cs[0].times), f = median(cs[1].times),
               q = median(cs[2].times);
        double ratios[3] = {v / f, v / q, q / f};
        for (int k = 0; k < 3; ++k)
            worst[k] = std::max(worst[k], ratios[k]);
        printf("%-12s %7.1f %7.1f %11.1f %7.3f %12.3f %11.3f\n",
               e.name.c_str(), v, f, q, ratios[0], ratios[1], ratios[2]);
        fflush(stdout);
    }
    printf("%-12s %7s %7s %11s %7.3f %12.3f %11.3f\n\n", "worst", "", "", "",
           worst[0], worst[1], worst[2]);
    fflush(stdout);
}

static void
bench_typical(const settings &s)
{
    std::vector<environment> envs = environments();
    print_environments(envs);
    counters c = available_counters(s.callgrind);

    std::vector<expression> es = typical_expressions(s);
    printf("System calls of 'verit %s %s %s' (strace)\n\n",
           es[0].args[1].c_str(), es[0].args[2].c_str(),
           es[0].args[3].c_str());
    std::vector<char *> argv0 = to_vector(es[0].args);
    for (const environment &e : envs) {
        std::vector<char *> envp = to_vector(e.vars);
        std::string names = traced_calls({s.verit, argv0.data(),
                                          envp.data()});
        printf("  %-12s %s\n", e.name.c_str(),
               names.empty() ? "(no strace here)" : names.c_str());
    }

    printf("\nPer run of each typical expression, in each environment: the "
           "median wall time\nof %d runs of each program after %d warm-up "
           "runs, interleaved, in microseconds\nfrom spawn to reaped exit, "
           "and its ratios; page faults, the mean of %d\ncounted runs "
           "(%s); system calls, execve included%s.\n-f FILE and the "
           "grammar's -d FILE make one stat each.\n\n",
           s.runs, s.warmup, s.counted_runs,
           c.faults ? "from the exec on"
                    : "from wait4, with the spawn's own before the exec",
           c.calls_id >= 0 ? "" : " (no tracepoint counter here: -)");
    fflush(stdout);
    std::vector<std::vector<row>> all;
    for (const environment &e : envs) {
        all.push_back(measure_environment(s, e, c));
        print_environment_table(s, e, all.back());
    }

    // Instructions, against the empty environment's count.
    printf("User-space instructions per run (%s)\n\n",
           c.instructions ? "the instructions:u counter, median of 21 runs"
                          : "callgrind, one run");
    printf("%-19s", "expression");
    for (const environment &e : envs)
        printf(" %11s", e.name.c_str());
    printf(" %7s\n", "/empty");
    double worst = 0;
    for (size_t i = 0; i <= es.size(); ++i) {
        bool base = i == es.size();
        int p = base ? baseline_prog : verit_prog;
        size_t k = base ? 0 : i;
        printf("%-19s", base ? "start-up baseline" : es[i].name);
        double high = 0;
        for (size_t n = 0; n < envs.size(); ++n) {
            double count = all[n][k].instructions[p];
            high = std::max(high, count / all[0][k].instructions[p]);
            printf(" %11.0f", count);
        }
        printf(" %7.3f\n", high);
        if (!base)
            worst = std::max(worst, high);
    }
    printf("%-19s %*s %7.3f   goal <= 1.2\n", "worst of verit",
           (int)(12 * envs.size() - 1), "", worst);
    if (!c.instructions)
        printf("(valgrind finds each program through PATH, set to its folder "
               "in place of the\nenvironment's own PATH.)\n");

    // One line per environment: the figures the goals are stated in.
    printf("\nSummary: the worst of the typical expressions in each "
           "environment; page\nfaults as median (mean); verit's own system "
           "calls beside the C library's\nstart-up and exit (those of the "
           "start-up baseline) and the file queries\n\n");
    printf("%-12s %7s %10s %14s %14s %10s\n", "environment", "/floor",
           "/start-up", "verit faults", "floor faults", "own calls");
    for (size_t n = 0; n < envs.size(); ++n) {
        double wf = 0, wb = 0, fv = 0, fvm = 0, ff = 0, ffm = 0, own = 0;
        for (size_t i = 0; i < all[n].size(); ++i) {
            const row &r = all[n][i];
            wf = std::max(wf, r.wall[verit_prog] / r.wall[floor_prog]);
            wb = std::max(wb, r.wall[verit_prog] / r.wall[baseline_prog]);
            fv = std::max(fv, r.median_faults[verit_prog]);
            fvm = std::max(fvm, r.faults[verit_prog]);
            ff = std::max(ff, r.median_faults[floor_prog]);
            ffm = std::max(ffm, r.faults[floor_prog]);
            own = std::max(own, r.calls[verit_prog] - r.calls[baseline_prog]
                                    - es[i].file_queries);
        }
        printf("%-12s %7.3f %10.3f %6.0f (%5.2f) %6.0f (%5.2f)", 
               envs[n].name.c_str(), wf, wb, fv, fvm, ff, ffm);
        print_count(c.calls_id >= 0 ? own : -1, 10);
        printf("\n");
    }
    printf("%-12s %7s %10s %14s %14s %10s\n\n", "goal", "<= 1.08", "",
           "<= 3", "", "0");
    fflush(stdout);
    bench_file_query(s, envs);
}

// ---- Growth ----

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
           "verit and the\nfloor with the same vector, interleaved, in the "
           "empty environment; medians in\nmicroseconds; own work = verit's "
           "time minus the floor's in the same round\n(median)\n\n");
    printf("%-9s %6s %10s %10s %10s %12s\n", "operands", "runs", "verit",
           "floor", "own work", "ns/operand");
    const long groups[2][2] = {{10, 1000}, {100000, 200000}};
    double own[2][2] = {};
    char *no_env[] = {nullptr};
    for (int g = 0; g < 2; ++g) {
        int runs = g == 0 ? s.runs : s.chain_runs;
        int warmup = g == 0 ? s.warmup : std::min(s.warmup, 10);
        std::vector<std::string> args[2] = {chain(groups[g][0]),
                                            chain(groups[g][1])};
        std::vector<char *> argv[2] = {to_vector(args[0]),
                                       to_vector(args[1])};
        std::vector<contender> cs = {{{s.verit, argv[0].data(), no_env}, {}},
                                     {{s.floor, argv[0].data(), no_env}, {}},
                                     {{s.verit, argv[1].data(), no_env}, {}},
                                     {{s.floor, argv[1].data(), no_env}, {}}};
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
