// The DOS start-up benchmark's driver: in one DOSBox session, the tests'
// launcher runs blocks of runs of verit.exe, of an empty program of the
// same MZ layout, of verit.exe itself with an entry that ends at once (the
// same load, none of the work) and of the runtime's start-up alone, in
// turn, for each typical expression. DOSBox's clock stands still while DOS serves a
// call, so only the host can time a run: the launcher closes a marker
// file after each block, inotify reports it, and a block's time is the
// gap between two markers.
//
//   driver [--rounds N] [--runs N] [--cpu N] [--core dynamic|normal]
//          VERIT EMPTY START LAUNCH DOSBOX
//
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "session.h"

namespace {

struct settings {
    int rounds = 31;
    int runs = 500;
    int cpu = -1;
    std::string core = "dynamic";
    const char *verit = nullptr;
    const char *empty = nullptr;
    const char *start = nullptr;
    const char *launch = nullptr;
    const char *dosbox = nullptr;
};

// The programs, as the session holds them, and the expressions, as a
// batch file passes them: in the command tail.
struct program {
    const char *label;
    const char *path;
};
const program programs[] = {
    {"verit", dos_verit_path},
    {"empty", "C:\\HOST\\EMPTY.EXE"},
    {"same size", "C:\\HOST\\LOADONLY.EXE"},
    {"start-up", "C:\\HOST\\START.EXE"},
};
constexpr size_t program_count = sizeof programs / sizeof programs[0];

// Each with the most a run may cost against the same image doing nothing
// (0: reported, with no goal).
struct expression {
    const char *label;
    const char *tail;
    double goal;
};
const expression expressions[] = {
    {"3 -eq 3", " 3 -eq 3", 1.25},
    {"-f FILE", " -f C:\\X.TXT", 1.35},
    {"9-operand grammar", " ! -d C:\\X.TXT -a 3 -lt 5 -o x", 0},
};
constexpr size_t expression_count = sizeof expressions / sizeof expressions[0];

[[noreturn]] void
fail(const std::string &what)
{
    fprintf(stderr, "driver: %s\n", what.c_str());
    exit(2);
}

double
now_us()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

double
median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

settings
parse(int argc, char **argv)
{
    settings s;
    std::vector<const char *> names;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        int *value = a == "--rounds" ? &s.rounds
                     : a == "--runs" ? &s.runs
                     : a == "--cpu"  ? &s.cpu
                                     : nullptr;
        if (a == "--core" && i + 1 < argc)
            s.core = argv[++i];
        else if (value != nullptr && i + 1 < argc)
            *value = atoi(argv[++i]);
        else if (value != nullptr || a.rfind("--", 0) == 0)
            fail("unknown or incomplete option " + a);
        else
            names.push_back(argv[i]);
    }
    if (names.size() != 5 || s.rounds < 1 || s.runs < 1)
        fail("usage: driver [--rounds N] [--runs N] [--cpu N] [--core "
             "dynamic|normal] VERIT EMPTY START LAUNCH DOSBOX");
    s.verit = names[0];
    s.empty = names[1];
    s.start = names[2];
    s.launch = names[3];
    s.dosbox = names[4];
    return s;
}

dos_case
block(const char *path, const char *tail, int runs)
{
    dos_case c;
    c.program = path;
    c.cwd = dos_empty_folder;
    c.tail = tail;
    // What DOSBox's shell gives a program, and a PATH with verit on it.
    c.env = std::string("PATH=Z:\\;C:\\BIN") + '\0' + "COMSPEC=Z:\\COMMAND.COM"
            + '\0' + "PROMPT=$P$G" + '\0';
    c.out = dos_stream::nul;
    c.err = dos_stream::nul;
    c.repeat = runs;
    c.marker = true;
    return c;
}

// verit.exe with its entry replaced by "mov ax, 4C00h; int 21h": the same
// header, size and bytes to load, and no work.
void
write_load_only(const char *verit, const std::string &path)
{
    std::string image = read_file(verit);
    if (image.empty())
        fail(std::string("cannot read ") + verit);
    if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z')
        fail(std::string(verit) + " is no MZ program");
    size_t code = (size_t)((unsigned char)image[8]
                           | (unsigned char)image[9] << 8) * 16;
    static const char exit_now[] = {'\xb8', '\x00', '\x4c', '\xcd', '\x21'};
    if (code + sizeof exit_now > image.size())
        fail(std::string(verit) + " has no code");
    image.replace(code, sizeof exit_now, exit_now, sizeof exit_now);
    image[0x14] = image[0x15] = image[0x16] = image[0x17] = 0;  // CS:IP
    write_file(path, image);
}

// The order of the programs in round R: turned about every other round,
// so that a drift of the machine's speed weighs on each alike.
size_t
nth_program(int round, size_t k)
{
    return round % 2 ? program_count - 1 - k : k;
}

} // namespace

int
main(int argc, char **argv)
{
    settings s = parse(argc, argv);

    // One warm-up block of each program, then the rounds.
    std::vector<dos_case> cases;
    for (const program &p : programs)
        cases.push_back(block(p.path, expressions[0].tail, s.runs / 5 + 1));
    for (int r = 0; r < s.rounds; ++r)
        for (const expression &e : expressions)
            for (size_t k = 0; k < program_count; ++k)
                cases.push_back(block(programs[nth_program(r, k)].path,
                                      e.tail, s.runs));

    char work_name[] = "/tmp/verit-dosbench-XXXXXX";
    if (mkdtemp(work_name) == nullptr)
        fail(std::string("mkdtemp: ") + strerror(errno));
    const std::string work = work_name;
    const std::string host = work + "/host";
    const std::string drive = work + "/c";
    try {
        make_folder(host);
        make_folder(drive);
        copy_file(s.empty, host + "/EMPTY.EXE");
        copy_file(s.start, host + "/START.EXE");
        write_load_only(s.verit, host + "/LOADONLY.EXE");
    } catch (const std::exception &e) {
        fail(e.what());
    }
    int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, drive.c_str(), IN_CLOSE_WRITE)
                         < 0)
        fail(std::string("inotify: ") + strerror(errno));

    dos_setup setup;
    setup.dosbox = s.dosbox;
    setup.verit_exe = s.verit;
    setup.launch_exe = s.launch;
    setup.host_files = host;
    setup.core = s.core;
    std::string error;
    pid_t pid = start_session(drive, "", setup, cases, &error);
    if (pid < 0)
        fail(error);
    if (s.cpu >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(s.cpu, &one);
        sched_setaffinity(pid, sizeof one, &one);
    }

    // The markers' times, until DOSBox ends.
    std::vector<double> marks;
    char events[4096];
    int ws = 0;
    const double give_up = now_us() + 600e6;
    while (waitpid(pid, &ws, WNOHANG) == 0) {
        if (now_us() > give_up) {
            kill(pid, SIGKILL);
            waitpid(pid, &ws, 0);
            fail("the session has not ended in 10 minutes");
        }
        struct pollfd p = {watch, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        double when = now_us();
        ssize_t n = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            const inotify_event *e = (const inotify_event *)(events + at);
            if (e->len > 0 && strcmp(e->name, "MARK.TXT") == 0)
                marks.push_back(when);
            at += (ssize_t)(sizeof *e + e->len);
        }
    }
    remove_tree(work);
    if (marks.size() != cases.size())
        fail("the session closed " + std::to_string(marks.size())
             + " markers of " + std::to_string(cases.size()));

    // Microseconds per run: each block's time over its runs.
    const size_t first = program_count;  // after the warm-up
    std::vector<double> per_run[expression_count][program_count];
    std::vector<double> ratios[expression_count];       // verit / same size
    std::vector<double> empty_ratios[expression_count]; // verit / empty
    std::vector<double> load_ratios[expression_count];  // same size / empty
    for (int r = 0; r < s.rounds; ++r) {
        for (size_t e = 0; e < expression_count; ++e) {
            double us[program_count];
            for (size_t k = 0; k < program_count; ++k) {
                size_t i = first + ((size_t)r * expression_count + e)
                                       * program_count + k;
                us[nth_program(r, k)] = (marks[i] - marks[i - 1]) / s.runs;
            }
            for (size_t p = 0; p < program_count; ++p)
                per_run[e][p].push_back(us[p]);
            ratios[e].push_back(us[0] / us[2]);
            empty_ratios[e].push_back(us[0] / us[1]);
            load_ratios[e].push_back(us[2] / us[1]);
        }
    }

    printf("Per run, in one DOSBox session (core=%s, cycles=fixed "
           "1000000): %d rounds, each a\nblock of %d runs of every program "
           "for every expression, the programs in turn; the\nblocks timed "
           "on the host from the marker file the launcher closes after "
           "each;\nmicroseconds per run, medians over the rounds\n\n",
           s.core.c_str(), s.rounds, s.runs);
    printf("%-18s %7s %7s %9s %8s %10s %6s %6s %6s %6s %11s %10s\n",
           "expression", "verit", "empty", "same size", "start-up",
           "verit/size", "min", "max", "goal", "", "verit/empty",
           "size/empty");
    for (size_t e = 0; e < expression_count; ++e) {
        auto [lo, hi] = std::minmax_element(ratios[e].begin(),
                                            ratios[e].end());
        double m = median(ratios[e]);
        // The goals are the dynamic core's, the one the tests run on.
        double goal = s.core == "dynamic" ? expressions[e].goal : 0;
        char goal_text[16] = "-";
        if (goal > 0)
            snprintf(goal_text, sizeof goal_text, "<=%.2f", goal);
        printf("%-18s %7.1f %7.1f %9.1f %8.1f %10.3f %6.3f %6.3f %6s %6s "
               "%11.3f %10.3f\n",
               expressions[e].label, median(per_run[e][0]),
               median(per_run[e][1]), median(per_run[e][2]),
               median(per_run[e][3]), m, *lo, *hi, goal_text,
               goal <= 0 ? "" : m <= goal ? "met" : "missed",
               median(empty_ratios[e]), median(load_ratios[e]));
    }
    printf("\n\"same size\" is verit.exe with an entry that ends at once: "
           "the same image to\nload and none of the work; verit/size is "
           "what verit's own work adds to it, the\nratio the goals judge; "
           "size/empty is the load's cost against the empty program's.\n");
    printf("\nThe ratio verit/size in each round\n\nround");
    for (const expression &e : expressions)
        printf(" %20s", e.label);
    printf("\n");
    for (int r = 0; r < s.rounds; ++r) {
        printf("%5d", r + 1);
        for (size_t e = 0; e < expression_count; ++e)
            printf(" %20.3f", ratios[e][(size_t)r]);
        printf("\n");
    }
    return 0;
}
