// Hostile conditions: every byte as an operand, awkward and oversized file
// names, arguments and vectors at the kernel's limits, missing or broken
// standard streams, broken locales and odd environments. Whatever happens,
// verit ends with 0 or 1, writes nothing on stdout but its texts, and at
// most one line on stderr.
// SPDX-License-Identifier: ISC
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "rows.h"
#include "run.h"

namespace {

std::string
byte_text(int b)
{
    return std::string(1, (char)b);
}

int
is_digit(int b)
{
    return b >= '0' && b <= '9';
}

// What every run must show, whatever its answer.
void
expect_sane(const run_result &r)
{
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.empty()
                || (r.err.back() == '\n'
                    && std::count(r.err.begin(), r.err.end(), '\n') == 1))
        << show_args({r.err});
}

// The exact answer, with err given without the "verit: " prefix.
void
expect_answer(const run_result &r, int status, const std::string &err)
{
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, err.empty() ? "" : "verit: " + err);
}

// A help or version text lost on its way to stdout: status 1 and the one
// line that says so, with the system's text for ERRNUM.
void
expect_lost_text(const run_result &r, int errnum)
{
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(is_write_error(r.err, "verit", errnum)) << r.err;
}

// A temporary folder, removed with everything in it at the end.
struct scratch_dir {
    std::string path;
    scratch_dir()
    {
        char name[] = "/tmp/verit-hostile-XXXXXX";
        if (mkdtemp(name) == nullptr)
            throw std::runtime_error("mkdtemp");
        path = name;
    }
    ~scratch_dir()
    {
        std::string cmd = "rm -rf '" + path + "'";
        if (system(cmd.c_str()) != 0)
            fprintf(stderr, "cannot remove %s\n", path.c_str());
    }
    std::string
    make_file(const std::string &name, mode_t mode = 0644) const
    {
        std::string full = path + "/" + name;
        int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        if (fd < 0)
            throw std::runtime_error("cannot create " + show_args({name}));
        close(fd);
        chmod(full.c_str(), mode);
        return full;
    }
    void
    make_dir(const std::string &name) const
    {
        if (mkdir((path + "/" + name).c_str(), 0755) != 0)
            throw std::runtime_error("cannot make " + name);
    }
};

run_options
as_bracket()
{
    run_options o;
    o.argv0 = "[";
    return o;
}

run_options
in_dir(const std::string &dir)
{
    run_options o;
    o.cwd = dir;
    return o;
}

// ---- Every byte 0x01-0xFF as an operand ----

TEST(EveryByte, LoneOperandIsANonEmptyString)
{
    for (int b = 1; b <= 0xff; ++b) {
        SCOPED_TRACE(b);
        expect_answer(run({byte_text(b)}), 0, "");
        run_result r = run({byte_text(b), "]"}, as_bracket());
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out + r.err, "");
    }
}

class EveryByteUnary : public testing::TestWithParam<char> {};

// In an empty folder no one-byte name but "." and "/" is a file (and "\",
// the root, on Windows and DOS), so every file predicate is false for the
// others; those are only required to be answered sanely.
TEST_P(EveryByteUnary, AsOperand)
{
    const char letter = GetParam();
    const std::string op = std::string("-") + letter;
    scratch_dir dir;
    for (int b = 1; b <= 0xff; ++b) {
        SCOPED_TRACE(show_args({op, byte_text(b)}));
        run_result r = run({op, byte_text(b)}, in_dir(dir.path));
        expect_sane(r);
        switch (letter) {
        case 'n':
            expect_answer(r, 0, "");
            break;
        case 'z':
            expect_answer(r, 1, "");
            break;
        case 't':
            // Descriptors 0 to 9 are no terminals here; anything else is no
            // integer.
            expect_answer(r, 1, is_digit(b)
                                    ? ""
                                    : "integer expression expected after -t\n");
            break;
        default:
            if (b != '.' && b != '/'
                && !(b == '\\' && (target_is_windows() || target_is_dos())))
                expect_answer(r, 1, "");
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Letters, EveryByteUnary,
    testing::ValuesIn(std::vector<char>{
        'a', 'b', 'c', 'd', 'e', 'f', 'g', 'k', 'L', 'h', 'p', 'r', 's', 'S',
        't', 'u', 'w', 'x', 'O', 'G', 'n', 'z'}),
    [](const testing::TestParamInfo<char> &param) {
        // GoogleTest names are case-insensitive in filters: mark capitals.
        char c = param.param;
        return c >= 'A' && c <= 'Z' ? std::string("upper_") + (char)(c + 32)
                                    : std::string(1, c);
    });

TEST(EveryByte, EachSideOfStringEquality)
{
    for (int b = 1; b <= 0xff; ++b) {
        std::string s = byte_text(b);
        SCOPED_TRACE(show_args({s}));
        // Three operands led by "!" are the negation of the two after it,
        // and "=" followed by one operand is no unary form.
        if (b == '!')
            expect_answer(run({s, "=", "x"}), 1, "argument expected\n");
        else
            expect_answer(run({s, "=", "x"}), b == 'x' ? 0 : 1, "");
        expect_answer(run({"x", "=", s}), b == 'x' ? 0 : 1, "");
    }
}

TEST(EveryByte, EachSideOfIntegerEquality)
{
    for (int b = 1; b <= 0xff; ++b) {
        std::string s = byte_text(b);
        SCOPED_TRACE(show_args({s}));
        if (b == '!')
            expect_answer(run({s, "-eq", "0"}), 1, "argument expected\n");
        else if (is_digit(b))
            expect_answer(run({s, "-eq", "0"}), b == '0' ? 0 : 1, "");
        else
            expect_answer(run({s, "-eq", "0"}), 1,
                          "integer expression expected before -eq\n");
        if (is_digit(b))
            expect_answer(run({"0", "-eq", s}), b == '0' ? 0 : 1, "");
        else
            expect_answer(run({"0", "-eq", s}), 1,
                          "integer expression expected after -eq\n");
    }
}

// ---- File names ----

constexpr const char *file_letters = "abcdefgkLhprsSuwxOG";

TEST(FileNames, LongerThanPathMaxAreNoFiles)
{
    if (target_is_dos())
        GTEST_SKIP() << "DOS: the folder and the file it names are on this "
                        "machine, out of DOS's reach";
    scratch_dir dir;
    dir.make_file("f");
    // "././.../f" names an existing file, but the kernel refuses the name.
    std::string existing;
    while (existing.size() <= PATH_MAX)
        existing += "./";
    existing += "f";
    const std::string missing(PATH_MAX + 100, 'x');
    const std::string component(NAME_MAX + 1, 'c');
    std::vector<std::string> refused = {missing, component};
    // Windows takes names of up to 32,767 characters: there it is f.
    if (target_is_windows())
        expect_answer(run({"-f", existing}, in_dir(dir.path)), 0, "");
    else
        refused.push_back(existing);
    for (const std::string &name : refused) {
        for (const char *l = file_letters; *l; ++l) {
            std::string op = std::string("-") + *l;
            SCOPED_TRACE(op + " of a name of " + std::to_string(name.size()));
            expect_answer(run({op, name}, in_dir(dir.path)), 1, "");
        }
        expect_answer(run({name, "-ef", name}, in_dir(dir.path)), 1, "");
        expect_answer(run({name, "-nt", "f"}, in_dir(dir.path)), 1, "");
        expect_answer(run({"f", "-ot", name}, in_dir(dir.path)), 1, "");
    }
    // The same file under a name the kernel takes.
    expect_answer(run({"-f", "./f"}, in_dir(dir.path)), 0, "");
}

// The executable lookup takes names of up to 259 bytes; a name as such is
// checked at any length.
TEST(FileNames, ExecutableLookupAt259And260Bytes)
{
    if (target_is_dos())
        GTEST_SKIP() << "POSIX only: a DOS path holds at most 64 bytes, and "
                        "the folder is on this machine";
    scratch_dir dir;
    dir.make_dir("ddddddd");
    dir.make_dir("dddddddd");
    const std::string stem(251, 'n');
    const std::string name259 = "ddddddd/" + stem;
    const std::string name260 = "dddddddd/" + stem;
    ASSERT_EQ(name259.size(), 259u);
    ASSERT_EQ(name260.size(), 260u);
    dir.make_file(name259 + ".exe", 0755);
    dir.make_file(name260 + ".exe", 0755);
    const std::string plain260 = "dddddddd/" + std::string(251, 'm');
    dir.make_file(plain260, 0755);

    expect_answer(run({"-x", name259}, in_dir(dir.path)), 0, "");
    expect_answer(run({"-x", name260}, in_dir(dir.path)), 1, "");
    expect_answer(run({"-x", name260 + ".exe"}, in_dir(dir.path)), 0, "");
    // On Windows only a program's or a batch file's name can be run.
    expect_answer(run({"-x", plain260}, in_dir(dir.path)),
                  target_is_windows() ? 1 : 0, "");
}

struct name_case {
    std::vector<std::string> args;
    int status;
    std::string err;
};

TEST(FileNames, NewlinesInvalidUtf8AndLeadingDashes)
{
    if (target_is_windows() || target_is_dos())
        GTEST_SKIP() << "POSIX only: a Windows or DOS file name holds no "
                        "newline, and these bytes name other files there";
    scratch_dir dir;
    for (const char *name : {"a\nb", "\n", "\xff\xfe\xfd", "\xc3\x28", "-f",
                             "-", "--help", "-a", "!"})
        dir.make_file(name);
    const name_case cases[] = {
        {{"-f", "a\nb"}, 0, ""},
        {{"-f", "\n"}, 0, ""},
        {{"-e", "a\nc"}, 1, ""},
        {{"-f", "\xff\xfe\xfd"}, 0, ""},
        {{"-s", "\xc3\x28"}, 1, ""},
        {{"-f", "-f"}, 0, ""},
        {{"-e", "-"}, 0, ""},
        {{"-f", "--help"}, 0, ""},
        {{"-f", "-a"}, 0, ""},
        {{"-f", "!"}, 0, ""},
        {{"-x", "-f"}, 1, ""},
        {{"-f", "-f", "-a", "-f", "--help"}, 0, ""},
        {{"a\nb", "-ef", "a\nb"}, 0, ""},
        {{"-f", "-ef", "-"}, 1, ""},
        {{"-a", "-ef", "-a"}, 0, ""},
        {{"-l", "\xff\xfe\xfd", "-eq", "3"}, 0, ""},
        {{"-l", "\xc3\xa9", "-eq", "2"}, 0, ""},
        // A diagnostic names the element as it is, newline and all.
        {{"x", "a\nb", "z"}, 1, "a\nb: binary operator expected\n"},
        {{"\xff", "\xc3\x28", "z"}, 1, "\xc3\x28: binary operator expected\n"},
    };
    for (const name_case &c : cases) {
        SCOPED_TRACE(show_args(c.args));
        expect_answer(run(c.args, in_dir(dir.path)), c.status, c.err);
    }
}

// ---- Sizes at the kernel's limits ----

// The longest single argument the kernel passes: found by trying, since
// the limit per string (MAX_ARG_STRLEN, 32 pages on Linux) is nowhere
// published to programs.
size_t
largest_single_argument()
{
    static size_t found = 0;
    if (found)
        return found;
    size_t good = 1;
    size_t bad = 1 << 20;
    while (bad - good > 1) {
        size_t mid = good + (bad - good) / 2;
        try {
            run({std::string(mid, 'x')});
            good = mid;
        } catch (const std::runtime_error &) {
            bad = mid;
        }
    }
    found = good;
    return found;
}

// 10^n - 1 modulo 2^32, read as a signed 32-bit number.
int32_t
nines_wrapped(size_t n)
{
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = v * 10u + 9u;
    return (int32_t)v;
}

TEST(Sizes, LargestSingleArgument)
{
    if (target_is_windows())
        GTEST_SKIP() << "POSIX only: a Windows command line holds at most "
                        "32,767 characters";
    if (target_is_dos())
        GTEST_SKIP() << "POSIX only: DOS passes a long vector in an "
                        "environment of at most 32 KiB";
    // A whole mebibyte is more than the kernel takes for one argument.
    EXPECT_THROW(run({std::string(1 << 20, 'x')}), std::runtime_error);
    const size_t n = largest_single_argument();
    RecordProperty("largest_single_argument", (int)n);
    printf("largest single argument the kernel accepts: %zu bytes\n", n);
    ASSERT_GE(n, 4096u);

    const std::string big(n, 'x');
    const std::string nines(n, '9');
    const std::string one = std::string(n - 1, '0') + "1";
    const name_case cases[] = {
        {{big}, 0, ""},
        {{"-n", big}, 0, ""},
        {{"-z", big}, 1, ""},
        {{big, "=", big}, 0, ""},
        {{big, "!=", big}, 1, ""},
        {{"-l", big, "-eq", std::to_string(n)}, 0, ""},
        {{"-l", big, "=", std::to_string(n)}, 0, ""},
        {{one, "-eq", "1"}, 0, ""},
        {{nines, "-eq", std::to_string(nines_wrapped(n))}, 0, ""},
        {{big, "-eq", "0"}, 1, "integer expression expected before -eq\n"},
        {{"-e", big}, 1, ""},
        {{"-x", big}, 1, ""},
        {{big, "-nt", big}, 1, ""},
        {{"x", big, "z"}, 1, big + ": binary operator expected\n"},
    };
    for (const name_case &c : cases) {
        SCOPED_TRACE(c.args[0].substr(0, 8) + "... of "
                     + std::to_string(c.args.size()));
        expect_answer(run(c.args), c.status, c.err);
    }
}

// Bytes the kernel counts for a vector: each string with its NUL and one
// pointer for it, the program's path too.
size_t
vector_cost(const std::vector<std::string> &args, const run_options &o)
{
    size_t cost = strlen(verit_path()) + 1;
    for (const std::string &s : args)
        cost += s.size() + 1 + sizeof(char *);
    for (const std::string &s : o.env)
        cost += s.size() + 1 + sizeof(char *);
    return cost + o.argv0.size() + 1 + sizeof(char *);
}

// Appends "x -a x -a ..." (or another connective) until the vector with
// TAIL after it comes within SLACK bytes of the limit; the chain always
// ends in an operand.
void
fill_with_chain(std::vector<std::string> &args, size_t limit, size_t slack,
                const std::vector<std::string> &tail = {},
                const std::string &connective = "-a")
{
    run_options o;
    size_t cost = vector_cost(args, o) + vector_cost(tail, o)
                  - vector_cost({}, o);
    const size_t pair = (connective.size() + 1 + sizeof(char *))
                        + (2 + sizeof(char *));
    args.push_back("x");
    cost += 2 + sizeof(char *);
    while (cost + pair + slack <= limit) {
        args.push_back(connective);
        args.push_back("x");
        cost += pair;
    }
    args.insert(args.end(), tail.begin(), tail.end());
}

TEST(Sizes, VectorCloseToArgMax)
{
    if (target_is_windows())
        GTEST_SKIP() << "POSIX only: a Windows command line holds at most "
                        "32,767 characters";
    if (target_is_dos())
        GTEST_SKIP() << "POSIX only: DOS passes a long vector in an "
                        "environment of at most 32 KiB (Dos.NestingBound)";
    const size_t limit = (size_t)sysconf(_SC_ARG_MAX);
    const size_t slack = 4096;

    // A flat chain: true, and just over the limit it cannot be started.
    std::vector<std::string> chain;
    fill_with_chain(chain, limit, slack);
    EXPECT_GT(chain.size(), limit / 20);
    expect_answer(run(chain), 0, "");
    std::vector<std::string> over = chain;
    over.insert(over.end(), 2 * slack / 10, "-a");
    EXPECT_THROW(run(over), std::runtime_error);

    // 1000 groups open at once around the rest of the vector.
    std::vector<std::string> deep(1000, "(");
    fill_with_chain(deep, limit, slack, std::vector<std::string>(1000, ")"));
    expect_answer(run(deep), 0, "");
    deep.push_back("]");
    run_result r = run(deep, as_bracket());
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");

    // "!" before each of the 1000 groups: an even number of negations.
    std::vector<std::string> negated;
    for (int i = 0; i < 1000; ++i) {
        negated.push_back("!");
        negated.push_back("(");
    }
    fill_with_chain(negated, limit, slack,
                    std::vector<std::string>(1000, ")"));
    expect_answer(run(negated), 0, "");

    // Nothing but "(" up to the limit ends in the nesting diagnostic.
    const size_t n = (limit - slack) / (2 + sizeof(char *));
    expect_answer(run(std::vector<std::string>(n, "(")), 1,
                  "expression nested too deeply\n");
    // A "!" run of the same length: n "!" and one operand.
    std::vector<std::string> bangs(n - 1, "!");
    bangs.push_back("x");
    expect_answer(run(bangs), (n - 1) % 2 == 0 ? 0 : 1, "");
    // No short-circuit: the last element of a long "-o" chain is evaluated.
    std::vector<std::string> ored;
    fill_with_chain(ored, limit, slack, {"-o", "5", "-eq", "y"}, "-o");
    expect_answer(run(ored), 1, "integer expression expected after -eq\n");
}

// Open groups cost no stack, so a small stack limit, set by whoever started
// verit, still evaluates all 1000 of them. Only limits of at least four times the vector are judged:
// that is what the kernel keeps for a program beside its arguments at the
// usual sizes, while under 512 KiB it passes 128 KiB of arguments anyway
// and leaves no program a safe start.
TEST(Sizes, DeepNestingUnderSmallStackLimits)
{
    if (under_launcher())
        GTEST_SKIP() << stack_limit_unjudged;
    std::vector<std::string> deep(1000, "(");
    deep.push_back("x");
    deep.insert(deep.end(), 1000, ")");
    std::vector<std::string> negated;
    for (int i = 0; i < 1000; ++i) {
        negated.push_back("!");
        negated.push_back("(");
    }
    negated.push_back("x");
    negated.insert(negated.end(), 1000, ")");
    int judged = 0;
    for (size_t kib : {64, 96, 128, 160, 192, 256, 384, 512}) {
        SCOPED_TRACE(std::to_string(kib) + " KiB of stack");
        run_options o;
        o.stack_limit = kib * 1024;
        for (const auto *args : {&deep, &negated}) {
            if (4 * vector_cost(*args, o) > o.stack_limit)
                continue;
            ++judged;
            run_result r = run(*args, o);
            expect_sane(r);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
        }
        expect_answer(run({"(", "(", "x", ")", ")"}, o), 0, "");
    }
    EXPECT_GE(judged, 8);
}

// ---- Standard streams ----

std::string
baseline_out(const std::vector<std::string> &args,
             const std::string &argv0 = "verit")
{
    run_options o;
    o.argv0 = argv0;
    run_result r = run(args, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out, "");
    return r.out;
}

TEST(Streams, StdoutClosed)
{
    run_options o;
    o.close_stdout = true;
    expect_answer(run({"x"}, o), 0, "");
    expect_answer(run({"x", "=", "y"}, o), 1, "");
    expect_answer(run({"x", "y", "z"}, o), 1, "y: binary operator expected\n");
    for (const char *opt : {"--help", "--version"}) {
        SCOPED_TRACE(opt);
        run_result r = run({opt}, o);
        expect_sane(r);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("verit: write error", 0), 0u) << r.err;
    }
}

TEST(Streams, StderrClosed)
{
    run_options o;
    o.close_stderr = true;
    const std::string help = baseline_out({"--help"});
    run_result r = run({"x", "y", "z"}, o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    r = run({"--help"}, o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, help);
    // Nowhere to report the lost help text, but the status still says so.
    o.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(o.stdout_fd, 0);
    r = run({"--help"}, o);
    close(o.stdout_fd);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    // Wine, started with stdout and stderr both closed, now and then takes
    // the number of one for a file of its own, which verit then writes to.
    if (target_is_windows())
        return;
    o.stdout_fd = -1;
    o.close_stdout = true;
    r = run({"--version"}, o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
}

TEST(Streams, StdinClosed)
{
    run_options o;
    o.close_stdin = true;
    expect_answer(run({"x"}, o), 0, "");
    expect_answer(run({"-t", "0"}, o), 1, "");
    expect_answer(run({"-t", "0", "-o", "5", "-gt", "x"}, o), 1,
                  "integer expression expected after -gt\n");
    run_result r = run({"--help"}, o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, baseline_out({"--help"}));
}

TEST(Streams, StdoutOnDevFull)
{
    run_options o;
    o.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(o.stdout_fd, 0);
    expect_answer(run({"x"}, o), 0, "");
    expect_answer(run({"x", "y", "z"}, o), 1, "y: binary operator expected\n");
    for (const char *opt : {"--help", "--version", "--h", "--v"}) {
        SCOPED_TRACE(opt);
        expect_lost_text(run({opt}, o), ENOSPC);
    }
    close(o.stdout_fd);
}

TEST(Streams, StdoutOnPipeWithoutReader)
{
    if (target_is_windows())
        GTEST_SKIP() << "POSIX only: Windows has no SIGPIPE "
                        "(Windows.WriteErrorAtExit has the pipe)";
    if (target_is_dos())
        GTEST_SKIP() << "POSIX only: DOS has no pipes";
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    run_options o;
    o.stdout_fd = fds[1];
    expect_answer(run({"x"}, o), 0, "");
    // Writing the text ends the process by the signal, as in any pipeline.
    for (const char *opt : {"--help", "--version"}) {
        SCOPED_TRACE(opt);
        run_result r = run({opt}, o);
        EXPECT_EQ(r.signal, SIGPIPE);
        EXPECT_EQ(r.out + r.err, "");
    }
    // With the signal ignored by whoever started it, the write fails.
    o.ignore_sigpipe = true;
    expect_answer(run({"x"}, o), 0, "");
    for (const char *opt : {"--help", "--version"}) {
        SCOPED_TRACE(opt);
        expect_answer(run({opt}, o), 1, "write error: Broken pipe\n");
    }
    close(fds[1]);
}

// ---- Environment ----

// The rows whose answers no environment may change.
void
expect_unaffected(const std::vector<std::string> &env)
{
    SCOPED_TRACE(show_args(env));
    run_options o;
    o.env = env;
    expect_answer(run({"x"}, o), 0, "");
    expect_answer(run({"x", "=", "X"}, o), 1, "");
    expect_answer(run({"-l", "\xc3\xa9", "-eq", "2"}, o), 0, "");
    expect_answer(run({"x", "y", "z"}, o), 1, "y: binary operator expected\n");
    expect_answer(run({"a", "-lt", "1"}, o), 1,
                  "integer expression expected before -lt\n");
    for (const char *opt : {"--help", "--version"}) {
        run_result r = run({opt}, o);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, baseline_out({opt}));
        EXPECT_EQ(r.err, "");
    }
    o.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    expect_lost_text(run({"--help"}, o), ENOSPC);
    close(o.stdout_fd);
}

TEST(Environment, UnknownAndMalformedLocales)
{
    expect_unaffected({"LANG=xx_XX.UTF-8"});
    expect_unaffected({"LC_ALL=xx_XX.ISO-8859-99"});
    expect_unaffected({"LC_ALL=de_DE.UTF-8@@@", "LANG=C"});
    expect_unaffected({"LC_ALL=../../../../../../etc/passwd"});
    expect_unaffected({"LANG=/", "LC_MESSAGES=\xff\xfe", "LC_CTYPE=="});
    // A DOS environment holds at most 32 KiB.
    expect_unaffected(
        {"LC_ALL=" + std::string(target_is_dos() ? 30000 : 100000, 'e')});
    expect_unaffected({"LC_ALL=C.UTF-8"});
}

TEST(Environment, PosixlyCorrectEmptyAndHuge)
{
    const std::string help = baseline_out({"--help"});
    const std::string bracket_help = baseline_out({"--help"}, "[");
    const std::string version = baseline_out({"--version"});
    const std::string name = "POSIXLY_CORRECT=";
    std::vector<std::string> values = {name};
    // A Windows environment variable holds at most 32,767 characters, a
    // DOS environment 32 KiB in all.
    if (!target_is_windows() && !target_is_dos())
        values.push_back(name + std::string(largest_single_argument()
                                            - name.size(), 'y'));
    for (const std::string &var : values) {
        SCOPED_TRACE(var.size());
        run_options o;
        o.env = {"LC_ALL=C", var};
        run_options b = o;
        b.argv0 = "[";
        // Present, whatever its value: the unclosed bracketed option is
        // just an operand short of its "]".
        run_result r = run({"--help"}, b);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out + r.err, "");
        r = run({"--help", "]"}, b);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, bracket_help);
        r = run({"x", "]"}, b);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out + r.err, "");
        r = run({"--help"}, o);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, help);
        r = run({"--v"}, o);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, version);
        expect_answer(run({"--help", "x"}, o), 1, "argument expected\n");
    }
}

TEST(Environment, Empty)
{
    run_options o;
    o.env = {};
    expect_answer(run({"x"}, o), 0, "");
    expect_answer(run({"x", "y", "z"}, o), 1, "y: binary operator expected\n");
    expect_answer(run({"-x", "sh"}, o), 1, "");
    run_result r = run({"--version"}, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, baseline_out({"--version"}));
    run_options b = o;
    b.argv0 = "[";
    r = run({"--help"}, b);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, baseline_out({"--help"}, "["));
    EXPECT_EQ(r.err, "");
}

} // namespace
