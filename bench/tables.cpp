// The start-up benchmark's tables: the typical expressions in each
// environment, their instructions, the summary, the file query's share, and
// the growth with the operand count.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver.h"

// ---- The typical expressions ----

struct expression {
    const char *name;
    // The pointers that to_vector makes point into these strings, so an expression must outlive
    // every argument vector built from it.
    std::vector<std::string> args;  // argv[0] first
    // The summary subtracts this from verit's extra calls, so a stat that the expression itself
    // asks for does not count against the goal of 0.
    int file_queries;               // the system calls its operators make
};

// Each expression is true, so every program exits 0; the baselines get the
// same vector as verit.
static std::vector<expression>
typical_expressions(const settings &s)
{
    // FILE has to be a regular file: "-f" must find it true, and the grammar's "! -d" is true only
    // when it is no folder. Otherwise verit's exit status is not 0 and reap ends the driver.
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

// The results of one expression in one environment, each array indexed by the program enum. Not
// every cell is filled: the floor's instructions stay 0, and the baseline's are set only in an
// environment's first row.
struct row {
    double instructions[programs] = {};
    double wall[programs] = {};
    double faults[programs] = {};         // mean
    // The summary judges this one; the mean above also shows faults that only some runs take. Runs
    // of 20, 20 and 21 faults give a median of 20 and a mean of 20.33.
    double median_faults[programs] = {};
    // -1 where no tracepoint counter is available, which print_count shows as a dash.
    double calls[programs] = {};
};

static void
print_environments(const std::vector<environment> &envs)
{
    printf("Environments: each program of a run is started with exactly "
           "this environment\n\n");
    for (const environment &e : envs) {
        // Up to two variables fit on the name's own line with their values; a larger environment
        // is listed by name only, with its size.
        if (e.vars.size() <= 2) {
            std::string list;
            for (const std::string &v : e.vars)
                list.append(" ").append(v);
            printf("  %-12s%s\n", e.name.c_str(),
                   list.empty() ? " no variables" : list.c_str());
            continue;
        }
        std::string names;
        // Takes the text before the "=". Each name gets a space in front, so the list starts with
        // one, and the wrapping below relies on that.
        for (const std::string &v : e.vars)
            names.append(" ").append(v, 0, v.find('='));
        printf("  %-12s %zu variables, %zu bytes:\n", e.name.c_str(),
               e.vars.size(), environment_bytes(e));
        // The names, wrapped at 78 columns.
        size_t from = 0;
        while (from < names.size()) {
            // FROM is at a space that is not printed, so a full line holds at most 63 characters;
            // with the indent of 15 that makes the 78 columns. When more names follow, the cut
            // moves back to a space so that no name is split.
            size_t end = std::min(names.size(), from + 64);
            if (end < names.size())
                end = names.rfind(' ', end);
            printf("               %s\n",
                   names.substr(from + 1, end - from - 1).c_str());
            // The space that ended this line is the one the next line skips.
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
    // An array and not a pointer to a literal, since mkstemp writes the chosen name over the X's.
    char log[] = "/tmp/verit-bench-strace-XXXXXX";
    int fd = mkstemp(log);
    if (fd < 0)
        fail("mkstemp", strerror(errno));
    // Only the name is needed: strace opens the file itself through -o.
    close(fd);
    // The program is given by its path, so the loop below starts after argv[0]; the traced program
    // sees its path there and not the vector's name.
    std::vector<std::string> args = {"strace", "-qq", "-o", log, s.path};
    for (char *const *a = s.argv + 1; *a; ++a)
        args.emplace_back(*a);
    std::vector<char *> argv = to_vector(args);
    pid_t pid;
    std::string names;
    // strace is looked up through the driver's own PATH, but it and the program it traces get the
    // environment being measured. If the spawn fails, the names stay empty and the caller prints a
    // note instead.
    if (posix_spawnp(&pid, "strace", nullptr, nullptr, argv.data(), s.envp)
        == 0) {
        int status;
        while (waitpid(pid, &status, 0) < 0)
            if (errno != EINTR)
                fail("waitpid", strerror(errno));
        FILE *f = fopen(log, "r");
        char line[4096];
        while (f && fgets(line, sizeof line, f)) {
            // A line such as "execve(...) = 0" gives "execve". A line without a bracket makes n
            // the whole length and is passed over.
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
    // In the order of the enum, as the same index picks the path here and the result in the row.
    const char *paths[programs] = {s.verit, s.floor, s.baseline};
    for (const expression &e : typical_expressions(s)) {
        // The three programs share this vector and the environment, so the kernel has the same
        // strings to copy for each and only the program differs.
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
            // One value per counted run. parse_args insists on at least one run, which median
            // needs, as it indexes its values without asking whether there are any.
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
        // The timed runs come after the counted ones and carry no counter, so the cost of counting
        // stays out of the wall times.
        interleave(cs, s.warmup, s.runs);
        for (int p = 0; p < programs; ++p)
            r.wall[p] = median(cs[(size_t)p].times);
        // Rows keep the order of typical_expressions; the tables find an expression's name and its
        // file queries by the same index.
        rows.push_back(r);
    }
    return rows;
}

// Prints one column with a space before it. A negative count means nothing could count it, and its
// dash takes the same width so that the columns stay in line.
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
    // Built again only for the names; it must give the same order as the call that measured the
    // rows.
    std::vector<expression> es = typical_expressions(s);
    for (size_t i = 0; i < rows.size(); ++i) {
        const row &r = rows[i];
        // A ratio of the two medians, not a median of ratios taken round by round as the growth
        // table's differences are.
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
    // Each column's worst is found by itself, so the two figures may come from different
    // expressions.
    printf("%-19s %6s %6s %8s %7.3f %9.3f\n\n", "worst", "", "", "",
           worst_floor, worst_base);
    // Output to a pipe or a file is held in a buffer; flushing shows this table before the next
    // environment's long measurement starts.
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
    // FILE has to stay last: the query floor makes its stat on whatever argument comes last.
    std::vector<std::string> args = {"verit", "-f", s.file};
    std::vector<char *> argv = to_vector(args);
    double worst[3] = {};
    for (const environment &e : envs) {
        std::vector<char *> envp = to_vector(e.vars);
        // The medians below are read by position: verit, floor, floor with the stat.
        std::vector<contender> cs = {
            {{s.verit, argv.data(), envp.data()}, {}},
            {{s.floor, argv.data(), envp.data()}, {}},
            {{s.query_floor, argv.data(), envp.data()}, {}}};
        interleave(cs, s.warmup, s.runs);
        double v = median(cs[0].times), f = median(cs[1].times),
               q = median(cs[2].times);
        // The first ratio is the product of the other two, which splits verit's cost into its own
        // part and the stat's. With times of 110, 100 and 105 they are 1.100, 1.048 and 1.050.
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

void
bench_typical(const settings &s)
{
    // The first environment is the base of the "/empty" column further down, so the order of this
    // list matters.
    std::vector<environment> envs = environments();
    print_environments(envs);
    // Asked once, so every table rests on the same kind of counter and the headings can say which
    // it was.
    counters c = available_counters(s.callgrind);

    std::vector<expression> es = typical_expressions(s);
    printf("System calls of 'verit %s %s %s' (strace)\n\n",
           es[0].args[1].c_str(), es[0].args[2].c_str(),
           es[0].args[3].c_str());
    // Points into es, which therefore has to live as long as the traces run.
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
    // Indexed by environment and then by expression. The instruction table and the summary are
    // both drawn from it without running anything again.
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
    // Goes one step past the expressions: the last pass prints the start-up baseline's line.
    for (size_t i = 0; i <= es.size(); ++i) {
        bool base = i == es.size();
        int p = base ? baseline_prog : verit_prog;
        // The baseline's instructions were counted with the first expression only, so its line has
        // to read row 0.
        size_t k = base ? 0 : i;
        printf("%-19s", base ? "start-up baseline" : es[i].name);
        double high = 0;
        for (size_t n = 0; n < envs.size(); ++n) {
            double count = all[n][k].instructions[p];
            // The first environment is compared with itself, which gives 1, so the column shows
            // how far the costliest environment rises above the empty one.
            high = std::max(high, count / all[0][k].instructions[p]);
            printf(" %11.0f", count);
        }
        printf(" %7.3f\n", high);
        // The baseline's growth is shown for comparison but is not part of what verit is judged
        // by.
        if (!base)
            worst = std::max(worst, high);
    }
    // Every environment's column is 12 wide with its space, and the format already prints one
    // space before the filler. Five environments need 12 * 5 - 1 = 59 blanks to bring the ratio
    // under its heading.
    printf("%-19s %*s %7.3f   goal <= 1.2: %s\n", "worst of verit",
           (int)(12 * envs.size() - 1), "", worst,
           worst <= 1.2 ? "met" : "missed");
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
    // Each goal is judged in the run itself: the faults against the
    // floor's, as the kernel and the machine set the floor.
    double worst_floor = 0, worst_extra_faults = -1e9, worst_own = 0;
    for (size_t n = 0; n < envs.size(); ++n) {
        // Since each maximum starts at 0, an expression with fewer calls than the baseline shows
        // as 0 own calls and never as a negative number.
        double wf = 0, wb = 0, fv = 0, fvm = 0, ff = 0, ffm = 0, own = 0;
        for (size_t i = 0; i < all[n].size(); ++i) {
            const row &r = all[n][i];
            wf = std::max(wf, r.wall[verit_prog] / r.wall[floor_prog]);
            wb = std::max(wb, r.wall[verit_prog] / r.wall[baseline_prog]);
            // verit's and the floor's maxima are taken separately, so they need not belong to the
            // same expression.
            fv = std::max(fv, r.median_faults[verit_prog]);
            fvm = std::max(fvm, r.faults[verit_prog]);
            ff = std::max(ff, r.median_faults[floor_prog]);
            ffm = std::max(ffm, r.faults[floor_prog]);
            // Start-up, exit and the execve are in both counts and cancel out. With 7 calls for
            // verit, 6 for the baseline and one file query, 7 - 6 - 1 leaves 0.
            own = std::max(own, r.calls[verit_prog] - r.calls[baseline_prog]
                                    - es[i].file_queries);
        }
        printf("%-12s %7.3f %10.3f %6.0f (%5.2f) %6.0f (%5.2f)",
               envs[n].name.c_str(), wf, wb, fv, fvm, ff, ffm);
        // Without a tracepoint both counts are -1 and their difference would look like a real 0,
        // so the dash is asked for explicitly.
        print_count(c.calls_id >= 0 ? own : -1, 10);
        printf("\n");
        worst_floor = std::max(worst_floor, wf);
        // The difference may be below 0, hence the very low starting value. Medians of 21 for
        // verit and 20 for the floor give 1, which still meets the goal.
        worst_extra_faults = std::max(worst_extra_faults, fv - ff);
        worst_own = std::max(worst_own, own);
    }
    printf("%-12s %7s %10s %14s %14s %10s\n", "goal", "<= 1.08", "",
           "<= floor + 1", "", "0");
    // One writable page is what any program on a C library touches.
    printf("%-12s %7s %10s %14s %14s %10s\n\n", "", 
           worst_floor <= 1.08 ? "met" : "missed", "",
           worst_extra_faults <= 1 ? "met" : "missed", "",
           c.calls_id < 0 ? "-" : worst_own <= 0 ? "met" : "missed");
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
    // The program's name is not counted. For n = 10 the operands go 1, 3, 5, 7, 9, 11 and stop at
    // 11; in the same way 200000 gives 200001.
    while ((long)args.size() - 1 < n) {
        args.push_back("-a");
        args.push_back("x");
    }
    return args;
}

// The chains go in two groups, the short and the long ones, each measured
// in one interleaved loop, so that a change in the machine's load touches
// both sizes of a group alike.
void
bench_chains(const settings &s)
{
    printf("Growth with the operand count: a flat chain \"x -a x -a ... x\", "
           "verit and the\nfloor with the same vector, interleaved, in the "
           "empty environment; medians in\nmicroseconds; own work = verit's "
           "time minus the floor's in the same round\n(median)\n\n");
    printf("%-9s %6s %10s %10s %10s %12s\n", "operands", "runs", "verit",
           "floor", "own work", "ns/operand");
    // The sizes asked for; chain makes each one larger, and the table prints the real number.
    const long groups[2][2] = {{10, 1000}, {100000, 200000}};
    // Indexed by group and then by size within the group.
    double own[2][2] = {};
    char *no_env[] = {nullptr};
    for (int g = 0; g < 2; ++g) {
        // The long chains cost far more per run, so they have their own number of runs and at most
        // 10 rounds of warm-up.
        int runs = g == 0 ? s.runs : s.chain_runs;
        int warmup = g == 0 ? s.warmup : std::min(s.warmup, 10);
        // The strings have to outlive the pointers taken below. The longest vector needs about 2.1
        // million bytes with 8-byte pointers, which is why main raises the stack limit before this
        // is called.
        std::vector<std::string> args[2] = {chain(groups[g][0]),
                                            chain(groups[g][1])};
        std::vector<char *> argv[2] = {to_vector(args[0]),
                                       to_vector(args[1])};
        // The floor gets the same vector, so the kernel's work of passing the arguments is in both
        // times and drops out of their difference. The loop below counts on each verit being
        // followed by its floor.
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
            // interleave adds one time per contender in each round, so equal indexes are the same
            // round.
            for (size_t i = 0; i < v.times.size(); ++i)
                diff.push_back(v.times[i] - f.times[i]);
            // The median of the differences, not the difference of the medians: 120, 150, 121
            // against 100, 130, 102 gives 20, 20, 19 and so 20, where the medians alone would give
            // 121 - 102 = 19.
            own[g][k] = median(diff);
            // Leaves out argv[0], as chain does when it counts.
            long operands = (long)args[k].size() - 1;
            printf("%-9ld %6d %10.1f %10.1f %10.1f %12.1f\n", operands, runs,
                   median(v.times), median(f.times), own[g][k],
                   own[g][k] * 1000 / (double)operands);
            fflush(stdout);
        }
    }
    // Only the long group is judged. Its operand count doubles, so work that grows in proportion
    // gives about 2 and work that grows with the square about 4; the goal of 2.2 lies just above
    // the first.
    double growth = own[1][1] / own[1][0];
    // Microseconds times 1000 are nanoseconds. The divisor is written out and must follow the
    // largest chain if the groups change; at that size 50 ns per operand is about 10,000
    // microseconds of own work.
    double per_operand = own[1][1] * 1000 / 200001;
    printf("own work, 200,001 operands / 100,001: %.3f   goal <= 2.2, and "
           "<= 50 ns/operand: %s\n", growth,
           growth <= 2.2 && per_operand <= 50 ? "met" : "missed");
}
