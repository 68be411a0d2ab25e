// The DOS start-up benchmark's driver: the tests' launcher runs blocks of
// runs of each program in turn, for each typical expression, in two DOSBox
// sessions. The first holds the judged pair alone: verit.exe and verit.exe
// itself with an entry that ends at once (the same load, none of the
// work). The second adds an empty program of the same MZ layout and the
// runtime's start-up alone. DOSBox's clock stands still while DOS serves a
// call, so only the host can time a run: the launcher closes a marker file
// after each block, inotify reports it, and a block's time is the gap
// between two markers.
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

// The order of a session's programs in round R: turned about every other
// round, so that a drift of the machine's speed weighs on each alike.
size_t
nth_program(int round, size_t k, size_t count)
{
    return round % 2 ? count - 1 - k : k;
}

// Microseconds per run of each program for each expression in each round
// of one session: [expression][member][round].
using times = std::vector<std::vector<std::vector<double>>>;

// One DOSBox session that runs the given programs in turn, a block for
// each expression in each round, and the blocks' times.
times
run_session(const settings &s, const std::vector<size_t> &members,
            const std::string &work)
{
    const size_t count = members.size();
    std::vector<dos_case> cases;
    for (size_t k = 0; k < count; ++k)  // one warm-up block each
        cases.push_back(block(programs[members[k]].path,
                              expressions[0].tail, s.runs / 5 + 1));
    for (int r = 0; r < s.rounds; ++r)
        for (const expression &e : expressions)
            for (size_t k = 0; k < count; ++k)
                cases.push_back(block(
                    programs[members[nth_program(r, k, count)]].path, e.tail,
                    s.runs));

    const std::string drive = work + "/c";
    make_folder(drive);
    int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, drive.c_str(), IN_CLOSE_WRITE)
                         < 0)
        fail(std::string("inotify: ") + strerror(errno));

    dos_setup setup;
    setup.dosbox = s.dosbox;
    setup.verit_exe = s.verit;
    setup.launch_exe = s.launch;
    setup.host_files = work + "/host";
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
    close(watch);
    remove_tree(drive);
    if (marks.size() != cases.size())
        fail("the session closed " + std::to_string(marks.size())
             + " markers of " + std::to_string(cases.size()));

    // Each block's time over its runs, after the warm-up.
    times us(expression_count,
             std::vector<std::vector<double>>(count));
    for (int r = 0; r < s.rounds; ++r)
        for (size_t e = 0; e < expression_count; ++e)
            for (size_t k = 0; k < count; ++k) {
                size_t i = count + ((size_t)r * expression_count + e) * count
                           + k;
                us[e][nth_program(r, k, count)].push_back(
                    (marks[i] - marks[i - 1]) / s.runs);
            }
    return us;
}

// The round by round ratio of two members' times.
std::vector<double>
ratios(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> r;
    for (size_t i = 0; i < a.size(); ++i)
        r.push_back(a[i] / b[i]);
    return r;
}

} // namespace

int
main(int argc, char **argv)
{
    settings s = parse(argc, argv);

    char work_name[] = "/tmp/verit-dosbench-XXXXXX";
    if (mkdtemp(work_name) == nullptr)
        fail(std::string("mkdtemp: ") + strerror(errno));
    const std::string work = work_name;
    const std::string host = work + "/host";
    times pair, all;
    try {
        make_folder(host);
        copy_file(s.empty, host + "/EMPTY.EXE");
        copy_file(s.start, host + "/START.EXE");
        write_load_only(s.verit, host + "/LOADONLY.EXE");
        // The judged pair alone: any other program loaded at the same
        // address rewrites verit's code between its runs, and DOSBox's
        // dynamic core stops translating code at an address it has seen
        // rewritten four times and runs it an instruction at a time. That
        // weighs on verit's code and not on an image that runs five bytes.
        pair = run_session(s, {0, 2}, work);
        all = run_session(s, {0, 1, 2, 3}, work);
    } catch (const std::exception &e) {
        fail(e.what());
    }
    remove_tree(work);

    printf("Per run (core=%s, cycles=fixed 1000000): %d rounds, each a "
           "block of %d runs of\nevery program for every expression, the "
           "programs in turn; the blocks timed on\nthe host from the marker "
           "file the launcher closes after each; microseconds per\nrun, "
           "medians over the rounds\n\n",
           s.core.c_str(), s.rounds, s.runs);
    printf("verit and \"same size\" alone in a session:\n");
    printf("%-18s %7s %9s %10s %6s %6s %6s\n", "expression", "verit",
           "same size", "verit/size", "min", "max", "goal");
    // The judged ratio of each round, for the table and the rounds.
    std::vector<double> judged[expression_count];
    for (size_t e = 0; e < expression_count; ++e)
        judged[e] = ratios(pair[e][0], pair[e][1]);
    for (size_t e = 0; e < expression_count; ++e) {
        const std::vector<double> &r = judged[e];
        auto [lo, hi] = std::minmax_element(r.begin(), r.end());
        double m = median(r);
        // The goals are the dynamic core's, the one the tests run on.
        double goal = s.core == "dynamic" ? expressions[e].goal : 0;
        char goal_text[16] = "-";
        if (goal > 0)
            snprintf(goal_text, sizeof goal_text, "<=%.2f", goal);
        printf("%-18s %7.1f %9.1f %10.3f %6.3f %6.3f %6s%s\n",
               expressions[e].label, median(pair[e][0]), median(pair[e][1]),
               m, *lo, *hi, goal_text,
               goal <= 0 ? "" : m <= goal ? " met" : " missed");
    }
    printf("\nAll four programs in turn in a second session:\n");
    printf("%-18s %7s %7s %9s %8s %10s %11s %10s\n", "expression", "verit",
           "empty", "same size", "start-up", "verit/size", "verit/empty",
           "size/empty");
    for (size_t e = 0; e < expression_count; ++e)
        printf("%-18s %7.1f %7.1f %9.1f %8.1f %10.3f %11.3f %10.3f\n",
               expressions[e].label, median(all[e][0]), median(all[e][1]),
               median(all[e][2]), median(all[e][3]),
               median(ratios(all[e][0], all[e][2])),
               median(ratios(all[e][0], all[e][1])),
               median(ratios(all[e][2], all[e][1])));
    printf("\n\"same size\" is verit.exe with an entry that ends at once: "
           "the same image to\nload and none of the work; verit/size is "
           "what verit's own work adds to it,\nthe ratio the goals judge "
           "(from the first session); size/empty is the\nload's cost "
           "against the empty program's. In the second session the other\n"
           "programs, loaded at the same address, rewrite verit's code "
           "between its runs,\nand DOSBox's dynamic core runs code it has "
           "seen rewritten four times an\ninstruction at a time.\n");
    printf("\nThe ratio verit/size in each round of the first session\n"
           "\nround");
    for (const expression &e : expressions)
        printf(" %20s", e.label);
    printf("\n");
    for (int r = 0; r < s.rounds; ++r) {
        printf("%5d", r + 1);
        for (size_t e = 0; e < expression_count; ++e)
            printf(" %20.3f", judged[e][(size_t)r]);
        printf("\n");
    }
    return 0;
}
