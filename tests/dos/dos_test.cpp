// What verit.exe answers as a DOS program, run in DOSBox: the command tail
// as the runtime splits it (quotes, @FILE words, wildcards, element 0 from
// the environment block), a vector passed whole in CMDLINE, the bracket
// name, devices, the console check, DOS's rules for -w and -x and the
// names the -x lookup asks DOS about (from a trace of the run's DOS
// calls), times in two-second steps and file identity by full names on a
// FAT image, text-mode output, a full disk, a batch file reading the
// answers, critical errors, a DOS too old, a run that never ends, the
// stack's depth over every run, and the two packages. A: is the fixture
// image (tests/dos/session/fixture.h), B: a full disk, C: the session's own folder.
// SPDX-License-Identifier: ISC
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

#include "rows.h"
#include "session/fixture.h"
#include "pred_fixture.h"
#include "run_dos.h"
#include "session/session.h"

#ifndef VERIT_PACKAGE_VERSION
#error "VERIT_PACKAGE_VERSION must give the version being packaged"
#endif
#ifndef VERIT_PACKAGE_MANUAL
#error "VERIT_PACKAGE_MANUAL must say whether the .zip holds the manual"
#endif

namespace {

// The name of a run given no CMDLINE: the program's path from the
// environment block, lower-cased, with slashes.
const std::string program_name = "c:/bin/verit.exe";

class Dos : public testing::Test {
  protected:
    void
    SetUp() override
    {
        if (!target_is_dos())
            GTEST_SKIP() << "the binary under test is no DOS program";
    }
};

// A command tail as typed, run in a DOS folder.
struct tail_case {
    std::string tail;
    int status;
    std::string err;  // without the "NAME: " prefix
};

void
check_tails(const std::string &cwd, const std::vector<tail_case> &rows)
{
    for (const tail_case &c : rows) {
        SCOPED_TRACE("the tail " + show_args({c.tail}) + " in " + cwd);
        run_options o;
        o.dos.tail = c.tail;
        o.dos.cwd = cwd;
        run_result r = run({}, o);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err.empty() ? "" : program_name + ": " + c.err);
        EXPECT_EQ(r.out, "");
    }
}

// Vectors passed in CMDLINE under "verit", run in a DOS folder; on A:,
// again with A: a long-name volume, where each answer is the same.
void
check_in(const std::string &cwd, const std::vector<cli_case> &rows)
{
    run_options o;
    o.dos.cwd = cwd;
    for (const cli_case &c : rows)
        check("verit", c, o, show_args(c.args) + " in " + cwd);
    if (cwd.rfind("A:", 0) != 0)
        return;
    o.dos.long_names = true;
    for (const cli_case &c : rows)
        check("verit", c, o,
              show_args(c.args) + " in " + cwd + ", a long-name volume");
}

// Blanks and tabs split; quotes group and go; \" is a quote; other
// backslashes stay.
TEST_F(Dos, CommandTail)
{
    check_tails("C:\\", {
        {"", 1, ""},
        {" x", 0, ""},
        {" \"\"", 1, ""},
        {" x y z", 1, "y: binary operator expected\n"},
        {" x \"a b\" z", 1, "a b: binary operator expected\n"},
        {" x \"\" z", 1, ": binary operator expected\n"},
        {" x a\"b c\"d z", 1, "ab cd: binary operator expected\n"},
        {" x a\\\"b z", 1, "a\"b: binary operator expected\n"},
        {" x \"a\\\" b\" z", 1, "a\" b: binary operator expected\n"},
        {" x a\\b\\ z", 1, "a\\b\\: binary operator expected\n"},
        {" x \"a b\"\\ z", 1, "a b\\: binary operator expected\n"},
        {"\tx\t=\tx\t", 0, ""},
        {"   x   =   x   ", 0, ""},
        {" \"a b\" = \"a b\"", 0, ""},
        {" -l \"a  b\" -eq 4", 0, ""},
        {" -n \"\"", 1, ""},
    });
}

// @FILE stands for the file's words, split alike (CR and LF are blanks
// there), files naming files; a word whose file does not open, or whose
// "@" is quoted, stays as typed.
TEST_F(Dos, ResponseFiles)
{
    check_tails("A:\\", {
        {" @ARGS.RSP", 1, "a b: binary operator expected\n"},
        {" @args.rsp", 1, "a b: binary operator expected\n"},
        {" @NEST.RSP", 1, "a b: binary operator expected\n"},
        {" @LINES.RSP", 0, ""},
        {" @LINES.RSP -a @LINES.RSP", 0, ""},
        {" x @NOFILE z", 1, "@NOFILE: binary operator expected\n"},
        {" x \"@ARGS.RSP\" z", 1, "@ARGS.RSP: binary operator expected\n"},
        {" x y@ARGS.RSP z", 1, "y@ARGS.RSP: binary operator expected\n"},
        {" x @ z", 1, "@: binary operator expected\n"},
        {" @NOFILE = @NOFILE", 0, ""},
        // Text ends at its first Ctrl-Z, as COPY CON and EDLIN leave it.
        {" @CTRLZ.RSP", 0, ""},
        // A device is no response file, in any folder, with any extension.
        {" x @NUL z", 1, "@NUL: binary operator expected\n"},
        {" x @nul.txt z", 1, "@nul.txt: binary operator expected\n"},
        {" x @PRN z", 1, "@PRN: binary operator expected\n"},
        {" x @AUX z", 1, "@AUX: binary operator expected\n"},
        {" x @CLOCK$ z", 1, "@CLOCK$: binary operator expected\n"},
        {" x @A:\\SUB\\NUL.RSP z", 1,
         "@A:\\SUB\\NUL.RSP: binary operator expected\n"},
        // A name with a wildcard is never read: the word is a pattern.
        {" x @*.RSP z", 1, "@*.RSP: binary operator expected\n"},
        {" x @ARGS.RS? z", 1, "@ARGS.RS?: binary operator expected\n"},
        {" x @\"ARGS.RS?\" z", 1, "@ARGS.RS?: binary operator expected\n"},
        // Last: read as a file, CON would wait for the keyboard.
        {" x @CON z", 1, "@CON: binary operator expected\n"},
    });
    // A path to the file, from another drive.
    check_tails("C:\\EMPTY", {
        {" @A:\\ARGS.RSP", 1, "a b: binary operator expected\n"},
        {" @a:args.rsp", 1, "a b: binary operator expected\n"},
    });
}

// An unquoted * or ? stands for the names that match, in the directory's
// order, after the directory part as typed; as typed when none does.
TEST_F(Dos, Wildcards)
{
    check_tails("A:\\WILD", {
        {" x B?.TXT z", 1, "B1.TXT: binary operator expected\n"},
        {" x b*.txt z", 1, "B1.TXT: binary operator expected\n"},
        {" -n A*.TXT", 1, "A1.TXT: binary operator expected\n"},
        {" A?.TXT = A2.TXT", 1, "too many arguments\n"},
        {" x Q*.TXT z", 1, "Q*.TXT: binary operator expected\n"},
        {" x \"B?.TXT\" z", 1, "B?.TXT: binary operator expected\n"},
        {" x ..\\WILD\\B*.TXT z", 1,
         "..\\WILD\\B1.TXT: binary operator expected\n"},
        {" x a:b?.* z", 1, "a:B1.TXT: binary operator expected\n"},
    });
    check_tails("A:\\", {
        {" x wild/b*.txt z", 1, "wild/B1.TXT: binary operator expected\n"},
        // Wildcards in the last component only.
        {" x W?LD\\B*.TXT z", 1, "W?LD\\B*.TXT: binary operator expected\n"},
        {" x SU?\\*.EXE z", 1, "SU?\\*.EXE: binary operator expected\n"},
    });
    check_tails("A:\\WILD", {
        // A name without an extension has no final dot.
        {" x NOE* z", 1, "NOEXT: binary operator expected\n"},
        {" x NOEXT.* z", 1, "NOEXT: binary operator expected\n"},
        // A quoted "*" or "?" matches nothing: the word stays, unquoted.
        {" x B\"?\".* z", 1, "B?.*: binary operator expected\n"},
    });
}

// Element 0: the path from the environment block, converted; or, from
// CMDLINE, its first word as given.
TEST_F(Dos, ElementZero)
{
    check_tails("C:\\EMPTY", {{" x y z", 1, "y: binary operator expected\n"}});
    for (std::string name : {"verit", "C:\\TOOLS\\VERIT.EXE", "a b", ""})
        check(name, {{"x", "y", "z"}, 1, "y: binary operator expected\n"});
    run_options o;
    o.dos.tail = " --version";
    run_result r = run({}, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("verit (Pellmark) ", 0), 0u) << r.out;
    o.dos.tail = " --help";
    r = run({}, o);
    EXPECT_EQ(r.out.rfind("Usage: " + program_name + " EXPRESSION\n", 0),
              0u) << r.out;
}

// A run started as DOS programs start it: a command tail with its length
// byte, and the environment block's strings as given.
struct start_case {
    const char *label;
    std::string tail;
    int tail_length;  // -1: the text's length
    std::vector<std::string> env;
    int status;
    std::string err;  // whole
};

void
check_starts(const std::vector<start_case> &rows, bool close_stdin = false)
{
    for (const start_case &c : rows) {
        SCOPED_TRACE(c.label);
        run_options o;
        o.dos.tail = c.tail;
        o.dos.tail_length = c.tail_length;
        o.dos.cwd = "A:\\";
        o.env = c.env;
        o.close_stdin = close_stdin;
        run_result r = run({}, o);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

// The block's variables end at its first pair of NULs, whatever comes
// first; the program's path follows its count of strings. The tail is the
// line unless its length byte is 7Fh and CMDLINE is set.
TEST_F(Dos, EnvironmentBlock)
{
    const std::string y = ": y: binary operator expected\n";
    // 126 bytes: with its CR the tail fills the PSP's 127.
    std::string full_tail = " x" + std::string(120, ' ') + " y z";
    ASSERT_EQ(full_tail.size(), 126u);
    check_starts({
        {"no variables", " x y z", -1, {}, 1, program_name + y},
        {"an empty string first", " x y z", -1, {"", "A=1"}, 1,
         program_name + y},
        {"CMDLINE after an empty string", " a", 0x7f,
         {"", "CMDLINE=V x y z"}, 1, "V" + y},
        {"CMDLINE=", " a", 0x7f, {"CMDLINE="}, 1, ""},
        {"7Fh, no CMDLINE", full_tail, 0x7f, {"LC_ALL=C"}, 1,
         program_name + y},
        {"7Fh, a short tail, no CMDLINE", " x y z", 0x7f, {"LC_ALL=C"}, 1,
         program_name + y},
        {"7Fh, XCMDLINE", full_tail, 0x7f, {"XCMDLINE=V a"}, 1,
         program_name + y},
        {"a short tail, CMDLINE left over", " x y z", -1,
         {"CMDLINE=V a b c"}, 1, program_name + y},
    });
}

// The runtime's own failures begin with element 0, as every diagnostic
// does: CMDLINE's first word, or the converted path.
TEST_F(Dos, RuntimeFailures)
{
    const std::string deep = ": @FILE words nested too deeply\n";
    const std::string big = ": Argument list too long\n";
    check_starts({
        {"nested, from the tail", " @SELF.RSP", -1, {"LC_ALL=C"}, 1,
         program_name + deep},
        {"nested, from CMDLINE", " a", 0x7f,
         {"CMDLINE=C:\\X\\V.EXE @A:\\SELF.RSP"}, 1, "C:\\X\\V.EXE" + deep},
        {"too long, from the tail", " @MANY.RSP", -1, {"LC_ALL=C"}, 1,
         program_name + big},
        {"too long, from CMDLINE", " a", 0x7f,
         {"CMDLINE=\"A B\" @A:\\MANY.RSP"}, 1, "A B" + big},
    });
}

// The vector's pointers and the text it is split from share the free
// space: 8,000 one-letter words fit (6 bytes each), 12,000 do not, nor
// does a file longer than the space.
TEST_F(Dos, VectorSize)
{
    check_starts({
        {"8,000 words", " @FITS.RSP", -1, {"LC_ALL=C"}, 1,
         program_name + ": too many arguments\n"},
        {"12,000 words", " @MANY.RSP", -1, {"LC_ALL=C"}, 1,
         program_name + ": Argument list too long\n"},
        {"a file larger than the space", " @HUGE.RSP", -1, {"LC_ALL=C"}, 1,
         program_name + ": Argument list too long\n"},
    });
}

// The stack keeps a share of the data segment below SP; the argument
// vector is built below it, so a stack that went deeper would overwrite
// the vector. Every run of the suite, measured by the launcher, leaves
// room in the share for the interrupts that come while verit.exe runs.
TEST_F(Dos, StackStaysInItsShare)
{
    if (dos_recording())
        GTEST_SKIP() << "the runs are still being collected";
    const int share = dos_stack_share;  // STACK_SIZE in crt/dos/mz.ld
    const int interrupts = 1024;
    std::vector<dos_stack_run> runs = dos_stack_runs();
    ASSERT_FALSE(runs.empty());
    std::sort(runs.begin(), runs.end(),
              [](const dos_stack_run &a, const dos_stack_run &b) {
                  return a.depth > b.depth;
              });
    size_t unknown = 0;
    for (const dos_stack_run &r : runs)
        if (r.depth < 0 && ++unknown <= 3)
            ADD_FAILURE() << "no depth measured for " << r.shown;
    EXPECT_EQ(unknown, 0u) << "runs without a depth, of " << runs.size();
    for (size_t i = 0; i < runs.size() && i < 5; ++i)
        printf("stack: %d bytes: %s\n", runs[i].depth, runs[i].shown.c_str());
    printf("stack: the deepest of %zu runs, of a share of %d bytes\n",
           runs.size(), share);
    EXPECT_LE(runs[0].depth, share - interrupts) << runs[0].shown;
    // A measure that saw no stack would guard nothing: a diagnostic's
    // line buffer of 4 KiB alone lies on it.
    EXPECT_GT(runs[0].depth, 4096);
}

// An MZ program whose stack goes DEPTH bytes deep (DEPTH / 2 pushes of a
// zero word below SP FFF0h), then ends: an image of 16 bytes and a data
// segment of 64 KiB, as verit.exe's.
std::string
pushing_program(unsigned depth)
{
    const unsigned words[16] = {0x5a4d, 48, 1, 0, 2, 0x1000, 0x1000, 1,
                                0xfff0, 0, 0, 0, 0x1c, 0, 0, 0};
    std::string image;
    for (unsigned w : words)
        image += {(char)(w & 0xff), (char)(w >> 8)};
    const unsigned n = depth / 2;
    // xor ax, ax; mov cx, N; push ax; loop back; mov sp, FFF0h;
    // mov ax, 4C00h; int 21h
    image += {'\x31', '\xc0', '\xb9', (char)(n & 0xff), (char)(n >> 8),
              '\x50', '\xe2', '\xfd', '\xbc', '\xf0', '\xff',
              '\xb8', '\x00', '\x4c', '\xcd', '\x21'};
    return image;
}

// The launcher's measure, on programs whose stacks go known depths: to the
// byte, one that is no multiple of 4 among them; the whole share for a
// stack that reached the share's low end or went past it.
TEST_F(Dos, StackDepthIsMeasured)
{
    const std::string dir = pred_fixture::make_temp_dir("dos-stack");
    ASSERT_FALSE(dir.empty()) << strerror(errno);
    struct depth_case {
        unsigned pushed;
        int measured;
    };
    const depth_case cases[] = {
        {64, 64},
        {1026, 1026},
        {4098, 4098},
        {dos_stack_share, dos_stack_share},
        {dos_stack_share + 256, dos_stack_share},
    };
    for (const depth_case &c : cases) {
        SCOPED_TRACE("a stack of " + std::to_string(c.pushed) + " bytes");
        run_options o;
        o.bin = dir + "/PUSH" + std::to_string(c.pushed) + ".EXE";
        write_file(o.bin, pushing_program(c.pushed));
        EXPECT_EQ(run({}, o).status, 0);
        EXPECT_EQ(dos_stack_depth({}, o), c.measured);
    }
    remove_tree(dir);
}

// Stdin closed: the response file or device opened takes handle 0.
TEST_F(Dos, StdinClosed)
{
    check_starts({
        {"a file", " @ARGS.RSP", -1, {"LC_ALL=C"}, 1,
         program_name + ": a b: binary operator expected\n"},
        {"a device", " x @NUL z", -1, {"LC_ALL=C"}, 1,
         program_name + ": @NUL: binary operator expected\n"},
        {"a device, twice", " @NUL = @NUL", -1, {"LC_ALL=C"}, 0, ""},
    }, true);
}

// Lines of every length are written whole, a buffer after another:
// diagnostics as long as a response file's word, the usage line as long
// as CMDLINE's first word. The 40,000-byte file, larger than 32 KiB and
// than half the free space, is read in two and moved over itself.
TEST_F(Dos, LongLines)
{
    for (const dos_fixture::made_entry &e : dos_fixture::made_image) {
        if (strcmp(e.unit, "w") != 0)
            continue;
        SCOPED_TRACE(e.path);
        run_options o;
        o.dos.tail = std::string(" @") + e.path;
        o.dos.cwd = "A:\\";
        run_result r = run({}, o);
        const std::string line = program_name + ": "
                                 + std::string(e.count, 'w')
                                 + ": binary operator expected";
        EXPECT_EQ(line.size(), e.count + dos_fixture::long_line_word);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, line + "\n");
    }
    for (size_t n : {4094u, 4095u, 9000u}) {
        SCOPED_TRACE("a usage line of " + std::to_string(n));
        run_options o;
        o.argv0 = "C:\\" + std::string(n - 21, 'V');
        const std::string line = "Usage: " + o.argv0 + " EXPRESSION";
        EXPECT_EQ(line.size(), n);
        run_result r = run({"--help"}, o);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(line + "\n", 0), 0u);
        EXPECT_EQ(r.err, "");
    }
    const std::string word(9000, 'w');
    check("verit", {{"(", "x", "=", "x", word}, 1,
                    "')' expected, found " + word + "\n"});
}

// Only POSIXLY_CORRECT counts, with any value; whether it is set does not
// depend on the room its value would take (the response file's blanks
// leave less than the value's 24,000 bytes).
TEST_F(Dos, PosixlyCorrect)
{
    struct env_case {
        std::string label;
        std::vector<std::string> env;
        std::string cmdline;
        bool help;
    };
    const std::string long_value(24000, 'p');
    const env_case cases[] = {
        {"POSIXLY_CORRECT=1", {"POSIXLY_CORRECT=1"}, "[ --help", false},
        {"POSIXLY_CORRECT=", {"POSIXLY_CORRECT="}, "[ --help", false},
        {"after an empty string", {"", "POSIXLY_CORRECT=1"}, "[ --help",
         false},
        {"POSIXLY_CORRECTLY=1", {"POSIXLY_CORRECTLY=1"}, "[ --help", true},
        {"POSIXLY_CORREC=1", {"POSIXLY_CORREC=1"}, "[ --help", true},
        {"XPOSIXLY_CORRECT=1", {"XPOSIXLY_CORRECT=1"}, "[ --help", true},
        {"unset, a full space", {}, "[ @A:\\PAD.RSP --help", true},
        {"a long value, a full space", {"POSIXLY_CORRECT=" + long_value},
         "[ @A:\\PAD.RSP --help", false},
    };
    for (const env_case &c : cases) {
        SCOPED_TRACE(c.label + ", CMDLINE=" + c.cmdline);
        run_options o;
        o.dos.tail = " a";
        o.dos.tail_length = 0x7f;
        o.env = c.env;
        o.env.push_back("CMDLINE=" + c.cmdline);
        run_result r = run({}, o);
        EXPECT_EQ(r.status, c.help ? 0 : 1);
        EXPECT_EQ(r.out.rfind("Usage: [ EXPRESSION", 0) == 0, c.help)
            << r.out.substr(0, 80);
        EXPECT_EQ(r.err, "");
    }
}

// "[" is the last component after "\", "/" or ":", less a final ".exe" in
// any case. DOS names cannot hold "[", so only CMDLINE brings it.
TEST_F(Dos, BracketForm)
{
    for (std::string name :
         {"[", "[.exe", "[.EXE", "C:\\TOOLS\\[.EXE", "c:/bin/[.exe", "A:["}) {
        check(name, {{"x", "]"}, 0, ""});
        check(name, {{"x", "y"}, 1, "missing `]'\n"});
    }
    for (std::string name : {"[[", "[.com", "[.exe.exe", "x[", "VERIT.EXE"}) {
        check(name, {{"x", "]"}, 1, "argument expected\n"});
        check(name, {{"]"}, 0, ""});
    }
}

std::vector<std::string>
nested(size_t n)
{
    std::vector<std::string> v(n, "(");
    v.push_back("x");
    v.insert(v.end(), n, ")");
    return v;
}

struct long_case {
    const char *label;
    std::string argv0;
    std::vector<std::string> args;
    int status;
    std::string err;
};

void
check_long(const long_case &c)
{
    check(c.argv0, {c.args, c.status, c.err}, {},
          std::string(c.label) + " (" + std::to_string(c.args.size())
              + " elements)");
}

// Vectors far beyond the tail's 126 bytes, through CMDLINE: chains of
// 2000 operands.
TEST_F(Dos, ChainThroughCmdline)
{
    std::vector<std::string> last_empty = chain(2000, "-a", "x");
    last_empty.back() = "";
    std::vector<std::string> last_bad = chain(2000, "-a", "x");
    last_bad.back() = "-q";
    const long_case cases[] = {
        {"-a chain of 2000 x", "verit", chain(2000, "-a", "x"), 0, ""},
        {"-a chain of 2000, the last empty", "verit", last_empty, 1, ""},
        {"-a chain of 2000 ending in -q", "verit", last_bad, 1,
         "-q: unary operator expected\n"},
        {"-o chain of 2000 x", "verit", chain(2000, "-o", "x"), 0, ""},
        {"-o chain of 2000 empty", "verit", chain(2000, "-o", ""), 1, ""},
    };
    for (const long_case &c : cases)
        check_long(c);
}

// The nesting bound, through CMDLINE.
TEST_F(Dos, NestingBound)
{
    std::vector<std::string> bracketed = nested(1000);
    bracketed.push_back("]");
    std::vector<std::string> open_groups(1000, "(");
    open_groups.push_back("x");
    const long_case cases[] = {
        {"1000 nested groups", "verit", nested(1000), 0, ""},
        {"1001 nested groups", "verit", nested(1001), 1,
         "expression nested too deeply\n"},
        {"1000 groups left open", "verit", open_groups, 1, "')' expected\n"},
        {"1000 nested groups, bracketed", "[", bracketed, 0, ""},
    };
    for (const long_case &c : cases)
        check_long(c);
}

// Devices are character devices, in any folder and any case; NUL is no
// file and no folder.
TEST_F(Dos, Devices)
{
    check_in("A:\\", {
        {{"-c", "NUL"}, 0, ""},
        {{"-c", "nul"}, 0, ""},
        {{"-c", "CON"}, 0, ""},
        {{"-c", "A:\\SUB\\NUL"}, 0, ""},
        {{"-c", "nul.txt"}, 0, ""},
        {{"-c", "A:\\SUB\\Con.X"}, 0, ""},
        {{"-e", "NUL"}, 0, ""},
        {{"-f", "NUL"}, 1, ""},
        {{"-d", "NUL"}, 1, ""},
        {{"-s", "NUL"}, 1, ""},
        {{"-c", "X.TXT"}, 1, ""},
        {{"-c", "SUB"}, 1, ""},
        {{"-c", "missing"}, 1, ""},
        {{"-c", ""}, 1, ""},
    });
    // Each look at a device gives back its handle: a run has 20.
    std::vector<std::string> twenty = {"-c", "NUL"};
    for (int i = 1; i < 20; ++i)
        twenty.insert(twenty.end(), {"-a", "-c", "NUL"});
    check_in("A:\\", {{twenty, 0, ""}});
}

// Only the console is a terminal: NUL is a character device, not one.
TEST_F(Dos, TerminalIsTheConsole)
{
    run_options to_file;
    to_file.dos.stdout_file = "C:\\T1.OUT";
    check("verit", {{"-t", "1"}, 1, ""}, to_file, "-t 1 > C:\\T1.OUT");
    check("verit", {{"-t"}, 1, ""}, to_file, "-t > C:\\T1.OUT");
    run_options to_nul;
    to_nul.stdout_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(to_nul.stdout_fd, 0);
    check("verit", {{"-t", "1"}, 1, ""}, to_nul, "-t 1 > NUL");
    check("verit", {{"-c", "NUL", "-a", "!", "-t"}, 0, ""}, to_nul,
          "-c NUL -a ! -t > NUL");
    close(to_nul.stdout_fd);

    pred_fixture::pty_pair pty;
    ASSERT_TRUE(pty.open_pair()) << strerror(errno);
    run_options on_console;
    on_console.stdout_fd = pty.slave;  // CON, under DOS
    check("verit", {{"-t", "1"}, 0, ""}, on_console, "-t 1 on CON");
    check("verit", {{"-t", "0"}, 1, ""}, on_console, "-t 0, stdin NUL");
    check("verit", {{"-t", "2"}, 1, ""}, on_console, "-t 2, stderr a file");
    run_options console_in;
    console_in.dos.stdin_console = true;
    check("verit", {{"-t", "0"}, 0, ""}, console_in, "-t 0 < CON");
    // A DOS handle is 16 bits: 65536 is no other name for handle 0.
    check("verit", {{"-t", "65536"}, 1, ""}, console_in, "-t 65536 < CON");
}

// -r: it exists; -w: it exists and is not read-only, or is a folder.
TEST_F(Dos, AccessByDosRules)
{
    check_in("A:\\", {
        {{"-w", "RO.TXT"}, 1, ""},
        {{"-w", "ro.txt"}, 1, ""},
        {{"-r", "RO.TXT"}, 0, ""},
        {{"-w", "X.TXT"}, 0, ""},
        {{"-w", "PLAIN.TXT"}, 0, ""},
        {{"-w", "HIDDEN.TXT"}, 0, ""},
        {{"-w", "SUB"}, 0, ""},
        {{"-w", "RODIR"}, 0, ""},
        {{"-r", "RODIR"}, 0, ""},
        {{"-w", "NUL"}, 0, ""},
        {{"-r", "missing"}, 1, ""},
        {{"-w", "missing"}, 1, ""},
        // A folder of the host is never read-only.
        {{"-w", "C:\\X.TXT"}, 0, ""},
    });
}

// An empty name is no file, wherever the run is.
TEST_F(Dos, EmptyNameIsNoFile)
{
    for (const char *cwd : {"A:\\", "A:\\SUB", "C:\\EMPTY", "C:\\"})
        check_in(cwd, {
            {{"-r", ""}, 1, ""},
            {{"-w", ""}, 1, ""},
            {{"-x", ""}, 1, ""},
        });
}

// Kinds and sizes from the directory entry, hidden and system files
// included; a name with a wildcard names no file.
TEST_F(Dos, FileKinds)
{
    check_in("A:\\", {
        {{"-f", "X.TXT"}, 0, ""},
        {{"-f", "x.txt"}, 0, ""},
        {{"-e", "HIDDEN.TXT"}, 0, ""},
        {{"-f", "SYSTEM.TXT"}, 0, ""},
        {{"-d", "SUB"}, 0, ""},
        {{"-d", "SUB\\"}, 0, ""},
        {{"-d", "sub/"}, 0, ""},
        {{"-d", "RODIR"}, 0, ""},
        {{"-f", "SUB"}, 1, ""},
        {{"-d", "X.TXT"}, 1, ""},
        {{"-d", "."}, 0, ""},
        {{"-d", "\\"}, 0, ""},
        {{"-d", "A:\\"}, 0, ""},
        {{"-d", "C:\\"}, 0, ""},
        {{"-s", "X.TXT"}, 0, ""},
        {{"-s", "EMPTY.TXT"}, 1, ""},
        {{"-e", "EMPTY.TXT"}, 0, ""},
        {{"-s", "SUB"}, 1, ""},  // a FAT folder's entry has size 0
        {{"-e", "missing"}, 1, ""},
        {{"-e", "*"}, 1, ""},
        {{"-e", "*.*"}, 1, ""},
        {{"-f", "X.TX?"}, 1, ""},
        {{"-d", "SU?"}, 1, ""},
    });
    check_in("A:\\SUB", {{{"-d", ".."}, 0, ""}, {{"-f", "PROG.EXE"}, 0, ""}});
}

// One identity owns every file; there are no mode bits, links, sockets,
// pipes or block devices.
TEST_F(Dos, OneIdentity)
{
    std::vector<cli_case> rows;
    for (const char *op : {"-O", "-G"}) {
        for (const char *name : {"X.TXT", "RO.TXT", "SUB", "NUL"})
            rows.push_back({{op, name}, 0, ""});
        rows.push_back({{op, "missing"}, 1, ""});
    }
    for (const char *op : {"-u", "-g", "-k", "-S", "-p", "-b", "-L", "-h"})
        for (const char *name : {"X.TXT", "SUB", "NUL", "SYSTEM.TXT"})
            rows.push_back({{op, name}, 1, ""});
    check_in("A:\\", rows);
}

// Times from the directory entry, in two-second steps.
TEST_F(Dos, Times)
{
    check_in("A:\\", {
        {{"NEW.TXT", "-nt", "OLD.TXT"}, 0, ""},
        {{"OLD.TXT", "-ot", "NEW.TXT"}, 0, ""},
        {{"OLD.TXT", "-nt", "NEW.TXT"}, 1, ""},
        {{"NEW.TXT", "-ot", "OLD.TXT"}, 1, ""},
        {{"NEW.TXT", "-nt", "NEW.TXT"}, 1, ""},
        {{"EVEN.TXT", "-nt", "OLD.TXT"}, 0, ""},
        {{"EVEN.TXT", "-ot", "NEW.TXT"}, 0, ""},
        // One second apart is the same step.
        {{"ODD.TXT", "-nt", "EVEN.TXT"}, 1, ""},
        {{"EVEN.TXT", "-ot", "ODD.TXT"}, 1, ""},
        {{"NEW.TXT", "-nt", "missing"}, 1, ""},
        {{"missing", "-ot", "NEW.TXT"}, 1, ""},
        {{"NEW.TXT", "-nt", ""}, 1, ""},
    });
}

// Every part of an entry's date and time counts, in its own weight: the
// later file of each pair is newer, though it may trail the earlier one in
// the smaller parts.
TEST_F(Dos, TimesByEveryPart)
{
    struct pair_case {
        const char *later, *earlier, *what;
    };
    const pair_case cases[] = {
        {"MORNING", "EVENING", "the next day at an earlier hour"},
        {"JUN16", "JUN15", "the next day"},
        {"JUN10", "MAY20", "a later month on an earlier day"},
        {"F2303", "L2302", "the end of February, 2023"},
        {"F2401", "L2312", "the end of 2023"},
        {"F2402", "L2401", "the end of January, 2024"},
        {"F2403", "L2402", "the end of the leap February, 2024"},
        {"F2404", "L2403", "the end of March"},
        {"F2405", "L2404", "the end of April"},
        {"F2406", "L2405", "the end of May"},
        {"F2407", "L2406", "the end of June"},
        {"F2408", "L2407", "the end of July"},
        {"F2409", "L2408", "the end of August"},
        {"F2410", "L2409", "the end of September"},
        {"F2411", "L2410", "the end of October"},
        {"F2412", "L2411", "the end of November"},
        {"F2501", "L2412", "the end of the leap year 2024"},
        {"SEC2B", "SEC2A", "2 s, 12:00:30 to 12:00:32"},
        {"SEC10B", "SEC10A", "10 s, 12:00:58 to 12:01:08"},
        {"MIN10B", "MIN10A", "10 min, 12:25 to 12:35"},
        {"HOUR1B", "HOUR1A", "an hour, 12:00 to 13:00"},
    };
    for (const pair_case &c : cases) {
        SCOPED_TRACE(c.what);
        check_in("A:\\", {
            {{c.later, "-nt", c.earlier}, 0, ""},
            {{c.earlier, "-nt", c.later}, 1, ""},
            {{c.earlier, "-ot", c.later}, 0, ""},
        });
    }
}

// The same file: both exist and their full names (truenames) are one.
TEST_F(Dos, SameFile)
{
    check_in("C:\\", {
        {{"x.txt", "-ef", "C:\\X.TXT"}, 0, ""},
        {{"X.TXT", "-ef", "x.txt"}, 0, ""},
        {{"c:x.txt", "-ef", "\\X.TXT"}, 0, ""},
        {{"C:/X.TXT", "-ef", "x.txt"}, 0, ""},
        {{"BIN\\..\\X.TXT", "-ef", "x.txt"}, 0, ""},
        {{"BIN", "-ef", "C:\\BIN\\."}, 0, ""},
        {{"x.txt", "-ef", "A:\\X.TXT"}, 1, ""},
        {{"x.txt", "-ef", "BIN\\VERIT.EXE"}, 1, ""},
        {{"x.txt", "-ef", "missing"}, 1, ""},
        {{"missing", "-ef", "missing"}, 1, ""},
    });
    check_in("A:\\SUB", {
        {{"PROG.EXE", "-ef", "A:\\SUB\\PROG.EXE"}, 0, ""},
        {{"..\\X.TXT", "-ef", "A:\\X.TXT"}, 0, ""},
    });
}

// -x: a folder, or a file named as a program or a batch file; a name is
// also tried with .com, .exe, .bat and .btm added, unless its last part
// has a dot: these volumes keep 8.3 names only, so tool.sh is tried as it
// stands and nothing else (which only the names asked show:
// ExecutableLookupTriesInTurn). On A: as a long-name volume it is tried
// with them as well, and A:\ has no tool.sh.bat (LongNames has one).
TEST_F(Dos, ExecutableLookup)
{
    check_in("A:\\", {
        {{"-x", "tool"}, 0, ""},
        {{"-x", "TOOL"}, 0, ""},
        {{"-x", "tool.bat"}, 0, ""},
        {{"-x", "TOOL.BAT"}, 0, ""},
        {{"-x", "TOOLBAT"}, 1, ""},
        {{"-x", "tool.sh"}, 1, ""},
        {{"-x", "prog"}, 0, ""},
        {{"-x", "PROG.EXE"}, 0, ""},
        {{"-x", "sub\\prog"}, 0, ""},
        {{"-x", "sub/prog"}, 0, ""},
        {{"-x", "A:prog"}, 0, ""},
        {{"-x", "dcom"}, 0, ""},  // DCOM.COM is a folder, DCOM.EXE a file
        {{"-x", "SUB"}, 0, ""},
        {{"-x", "notes"}, 1, ""},
        {{"-x", "notes.txt"}, 1, ""},
        {{"-x", "X.TXT"}, 1, ""},
        {{"-x", "missing"}, 1, ""},
        {{"-x", "NUL"}, 1, ""},
    });
    check_in("C:\\BIN", {
        {{"-x", "verit"}, 0, ""},
        {{"-x", "VERIT.EXE"}, 0, ""},
        {{"-x", "verit.com"}, 1, ""},
    });
    check_in("A:\\PROGS", {
        {{"-x", "PROG.COM"}, 0, ""},
        {{"-x", "prog"}, 0, ""},
    });
}

std::string
lower_ascii(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return s;
}

// The calls of a traced run, for a failure's message:
// 4E00 ["tool.sh"], 4C01.
std::string
shown_calls(const run_result &r)
{
    std::string text;
    for (const dos_call &call : r.dos_calls) {
        char ax[8];
        snprintf(ax, sizeof ax, "%04X", call.ax & 0xffff);
        text += (text.empty() ? "" : ", ") + std::string(ax);
        if (call.named)
            text += " " + show_args({call.name});
    }
    return text;
}

// A run in A:\ with its DOS calls traced: the whole run, up to its exit
// through AH=4Ch with its status.
run_result
traced_run(const std::vector<std::string> &args)
{
    run_options o;
    o.dos.cwd = "A:\\";
    o.dos.trace = true;
    run_result r = run(args, o);
    EXPECT_FALSE(r.dos_calls_cut) << "the trace ran out of room";
    EXPECT_TRUE(!r.dos_calls.empty()
                && r.dos_calls.back().ax == (0x4c00u | (unsigned)r.status))
        << "no exit at the trace's end: " << shown_calls(r);
    return r;
}

// Of the names a traced run gave DOS, those among NAMES, lower-cased and
// each once in a row: which of them it asked about, in order.
std::vector<std::string>
names_asked(const run_result &r, const std::vector<std::string> &names)
{
    std::vector<std::string> asked;
    for (const dos_call &call : r.dos_calls) {
        if (!call.named)
            continue;
        std::string name = lower_ascii(call.name);
        bool listed = false;
        for (const std::string &n : names)
            listed = listed || name == lower_ascii(n);
        if (listed && (asked.empty() || asked.back() != name))
            asked.push_back(name);
    }
    return asked;
}

// -x asks about the name itself; the lookup then tries it with .com, .exe,
// .bat and .btm appended and as it stands, and stops at the first that is
// a file. On these 8.3 volumes a name whose last part has a dot is tried
// as it stands only.
TEST_F(Dos, ExecutableLookupTriesInTurn)
{
    struct lookup_case {
        std::string name;
        int status;
        std::vector<std::string> asked;
    };
    const lookup_case cases[] = {
        {"tool", 0, {"tool", "tool.com", "tool.exe", "tool.bat"}},
        {"TOOL", 0, {"tool", "tool.com", "tool.exe", "tool.bat"}},
        {"tool.sh", 1, {"tool.sh"}},
        {"TOOL.SH", 1, {"tool.sh"}},
        {"notes.txt", 1, {"notes.txt"}},
        {"tool.bat", 0, {"tool.bat"}},
        {"toolbat", 1, {"toolbat", "toolbat.com", "toolbat.exe",
                        "toolbat.bat", "toolbat.btm", "toolbat"}},
        {"prog", 0, {"prog", "prog.com", "prog.exe"}},
        {"sub\\prog", 0, {"sub\\prog", "sub\\prog.com", "sub\\prog.exe"}},
        {"progs\\prog", 0, {"progs\\prog", "progs\\prog.com"}},
        // DCOM.COM is a folder, which is no candidate.
        {"dcom", 0, {"dcom", "dcom.com", "dcom.exe"}},
        {"missing", 1, {"missing", "missing.com", "missing.exe",
                        "missing.bat", "missing.btm", "missing"}},
    };
    for (const lookup_case &c : cases) {
        SCOPED_TRACE("-x " + c.name + " in A:\\");
        run_result r = traced_run({"-x", c.name});
        EXPECT_EQ(r.status, c.status);
        std::vector<std::string> candidates = {c.name};
        for (const char *ext : {".com", ".exe", ".bat", ".btm"})
            candidates.push_back(c.name + ext);
        EXPECT_EQ(names_asked(r, candidates), c.asked) << shown_calls(r);
    }
}

// An empty name is no file without a word to DOS; strings and integers
// name nothing at all.
TEST_F(Dos, NoNameAskedWithoutAFile)
{
    const cli_case cases[] = {
        {{"-e", ""}, 1, ""},
        {{"-f", ""}, 1, ""},
        {{"-d", ""}, 1, ""},
        {{"-L", ""}, 1, ""},
        {{"3", "-eq", "3"}, 0, ""},
        {{"3", "-eq", "4"}, 1, ""},
    };
    for (const cli_case &c : cases) {
        SCOPED_TRACE(show_args(c.args) + " in A:\\");
        run_result r = traced_run(c.args);
        EXPECT_EQ(r.status, c.status);
        for (const dos_call &call : r.dos_calls)
            EXPECT_FALSE(call.named) << shown_calls(r);
    }
}

// Where the volume keeps long names (A:, as the launcher simulates one)
// they name files for every predicate, the -x lookup tries extensions
// after a dot, and -ef compares short forms; B: says it keeps them but
// answers none of the long-name calls, so the short ones serve. Without
// long names (DOSBox alone) only the 8.3 names are there.
TEST_F(Dos, LongNames)
{
    struct long_name_case {
        std::vector<std::string> args;
        int with_long_names;
        int without;
    };
    const long_name_case cases[] = {
        {{"-f", "Long Name.text"}, 0, 1},
        {{"-f", "LONG NAME.TEXT"}, 0, 1},
        {{"-s", "Long Name.text"}, 0, 1},
        {{"-r", "Long Name.text"}, 0, 1},
        {{"-w", "Long Name.text"}, 0, 1},
        {{"-f", "LONGNA~1.TEX"}, 0, 0},
        {{"-f", "Long Name.txt"}, 1, 1},
        {{"-d", "Long Folder"}, 0, 1},
        {{"-f", "Long Folder\\INSIDE.TXT"}, 0, 1},
        {{"-f", "a:/long/long folder/inside.txt"}, 0, 1},
        {{"-f", "PLAIN.TXT"}, 0, 0},
        {{"-c", "Long Folder\\NUL"}, 0, 1},
        {{"-x", "tool.sh"}, 0, 1},
        {{"-x", "tool.sh.bat"}, 0, 1},
        {{"-x", "Long Name.text"}, 1, 1},
        {{"-x", "Long Folder"}, 0, 1},
        {{"Long Name.text", "-ef", "LONGNA~1.TEX"}, 0, 1},
        {{"long name.TEXT", "-ef", "A:\\LONG\\Long Name.text"}, 0, 1},
        {{"Long Folder\\..\\Long Name.text", "-ef", "A:LONGNA~1.TEX"}, 0, 1},
        {{"Long Folder", "-ef", "LONGFO~1"}, 0, 1},
        {{"Long Name.text", "-ef", "PLAIN.TXT"}, 1, 1},
        {{"Long Name.text", "-nt", "A:\\OLD.TXT"}, 0, 1},
        {{"-f", "B:\\FULL.TXT"}, 0, 0},
        {{"-s", "B:FULL.TXT"}, 0, 0},
        {{"-w", "B:\\FULL.TXT"}, 0, 0},
        {{"-d", "B:\\"}, 0, 0},
        {{"-c", "B:\\NUL"}, 0, 0},
        {{"B:\\FULL.TXT", "-ef", "b:full.txt"}, 0, 0},
        {{"-f", "B:\\Full Text.txt"}, 1, 1},
    };
    for (bool long_names : {true, false}) {
        run_options o;
        o.dos.cwd = "A:\\LONG";
        o.dos.long_names = long_names;
        for (const long_name_case &c : cases) {
            SCOPED_TRACE(show_args(c.args)
                         + (long_names ? " on a long-name volume" : ""));
            run_result r = run(c.args, o);
            EXPECT_EQ(r.status, long_names ? c.with_long_names : c.without);
            EXPECT_EQ(r.err, "");
            EXPECT_FALSE(r.dos_searches_left_open);
        }
    }
}

// The command line's wildcards give long names where the volume keeps
// them, matched by the long name or the 8.3 one, and @FILE opens a file by
// its long name.
TEST_F(Dos, LongNamesOnTheCommandLine)
{
    struct tail_row {
        std::string tail;
        std::string err;
    };
    const tail_row rows[] = {
        {" x *.text z", "Long Name.text: binary operator expected\n"},
        {" x LONGNA* z", "Long Name.text: binary operator expected\n"},
        {" x tool.sh.* z", "tool.sh.bat: binary operator expected\n"},
        {" x \"Long Folder\"\\I*.TXT z",
         "Long Folder\\INSIDE.TXT: binary operator expected\n"},
        {" x P*.TXT z", "PLAIN.TXT: binary operator expected\n"},
        {" x *.none z", "*.none: binary operator expected\n"},
        {" Long*", "Long Folder: binary operator expected\n"},
        {" @\"Long Args.rsp\"", "a b: binary operator expected\n"},
        {" @LONGAR~1.RSP", "a b: binary operator expected\n"},
    };
    for (const tail_row &c : rows) {
        SCOPED_TRACE("the tail " + show_args({c.tail})
                     + " on a long-name volume");
        run_options o;
        o.dos.tail = c.tail;
        o.dos.cwd = "A:\\LONG";
        o.dos.long_names = true;
        run_result r = run({}, o);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, program_name + ": " + c.err);
        EXPECT_FALSE(r.dos_searches_left_open);
    }
}

// How often a traced run made the call AX.
size_t
calls_of(const run_result &r, unsigned ax)
{
    size_t n = 0;
    for (const dos_call &call : r.dos_calls)
        n += call.ax == ax;
    return n;
}

// 71A0h is asked only once a name is used, once for each drive; then the
// long-name calls serve where the volume keeps long names, the short ones
// elsewhere and where the long ones are unknown (B:).
TEST_F(Dos, LongNameCalls)
{
    struct calls_case {
        std::vector<std::string> args;
        bool long_names;
        size_t volume_asked;  // 71A0h
        size_t long_looks;    // 714Eh or 7143h
        size_t short_looks;   // 4Eh or 4300h
    };
    const calls_case cases[] = {
        {{"3", "-eq", "3"}, true, 0, 0, 0},
        {{"-n", "Long Name.text"}, true, 0, 0, 0},
        {{"-f", "Long Name.text"}, true, 1, 1, 0},
        {{"-f", "PLAIN.TXT", "-a", "-f", "A:PLAIN.TXT", "-a", "-s",
          "Long Name.text"},
         true, 1, 3, 0},
        {{"-f", "PLAIN.TXT", "-a", "-f", "B:\\FULL.TXT"}, true, 2, 2, 1},
        {{"-f", "PLAIN.TXT", "-a", "-f", "C:\\X.TXT"}, true, 2, 1, 1},
        {{"-f", "PLAIN.TXT", "-a", "-f", "PLAIN.TXT"}, false, 1, 0, 2},
    };
    for (const calls_case &c : cases) {
        SCOPED_TRACE(show_args(c.args)
                     + (c.long_names ? " on a long-name volume" : ""));
        run_options o;
        o.dos.cwd = "A:\\LONG";
        o.dos.trace = true;
        o.dos.long_names = c.long_names;
        run_result r = run(c.args, o);
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(r.dos_calls_cut);
        EXPECT_EQ(calls_of(r, 0x71a0), c.volume_asked) << shown_calls(r);
        EXPECT_EQ(calls_of(r, 0x714e) + calls_of(r, 0x7143), c.long_looks)
            << shown_calls(r);
        EXPECT_EQ(calls_of(r, 0x4e00) + calls_of(r, 0x4300), c.short_looks)
            << shown_calls(r);
        EXPECT_FALSE(r.dos_searches_left_open);
    }
}

// A name whose attributes DOS refuses (a missing file, a root) goes on to
// the search and the device check, and the one refusal answers for the
// end of the path: no second call asks again.
TEST_F(Dos, AttributesAskedOnce)
{
    const cli_case cases[] = {
        {{"-f", "NOSUCH.TXT"}, 1, ""},
        {{"-d", "A:\\NOPE\\X"}, 1, ""},
        {{"-e", "A:\\"}, 0, ""},
        {{"-d", "\\"}, 0, ""},
    };
    for (const cli_case &c : cases) {
        SCOPED_TRACE(show_args(c.args) + " in A:\\");
        run_result r = traced_run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(calls_of(r, 0x4300), 1u) << shown_calls(r);
    }
}

// -w answers from the entry the file's search found: no call for its
// attributes follows.
TEST_F(Dos, WriteCheckReadsTheEntry)
{
    const cli_case cases[] = {
        {{"-w", "RO.TXT"}, 1, ""},
        {{"-w", "X.TXT"}, 0, ""},
        {{"-w", "SUB"}, 0, ""},
    };
    for (const cli_case &c : cases) {
        SCOPED_TRACE(show_args(c.args) + " in A:\\");
        run_result r = traced_run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(calls_of(r, 0x4e00) + calls_of(r, 0x4300), 1u)
            << shown_calls(r);
        EXPECT_EQ(calls_of(r, 0x4e00), 0u) << shown_calls(r);
    }
}

// A run of more calls than its trace holds is marked so, and answers as
// ever.
TEST_F(Dos, LongTraceIsMarkedCut)
{
    std::vector<std::string> args = {"-f", "X.TXT"};
    for (int i = 1; i < 600; ++i)
        args.insert(args.end(), {"-a", "-f", "X.TXT"});
    run_options o;
    o.dos.cwd = "A:\\";
    o.dos.trace = true;
    run_result r = run(args, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.dos_calls_cut) << r.dos_calls.size() << " calls kept";
}

// Every line on either stream ends in CR LF, as verit.exe wrote it.
TEST_F(Dos, TextMode)
{
    run_options raw;
    raw.keep_line_ends = true;
    for (const char *option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        run_result r = run({option}, raw);
        EXPECT_EQ(r.status, 0);
        ASSERT_GT(r.out.size(), 2u);
        EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
        size_t lines = 0;
        for (size_t i = 0; i < r.out.size(); ++i) {
            if (r.out[i] != '\n')
                continue;
            ++lines;
            EXPECT_TRUE(i > 0 && r.out[i - 1] == '\r') << "line " << lines;
        }
        EXPECT_EQ(r.out.find("\r\r"), std::string::npos);
        EXPECT_GT(lines, option[2] == 'h' ? 40u : 5u);
    }
    run_result r = run({"x", "y", "z"}, raw);
    EXPECT_EQ(r.err, "verit: y: binary operator expected\r\n");
    r = run({"(", "x", "-a", "y"}, raw);
    EXPECT_EQ(r.err, "verit: ')' expected\r\n");
}

// The help text does not fit on a full disk: "write error" and the
// system's text, status 1; an evaluation writes nothing and keeps its own.
TEST_F(Dos, FullDisk)
{
    run_options full;
    full.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);  // B:, full
    ASSERT_GE(full.stdout_fd, 0);
    for (const char *option : {"--help", "--version"})
        check("verit", {{option}, 1, "write error: No space left on device\n"},
              full, std::string(option) + " > a full disk");
    check("verit", {{"x"}, 0, ""}, full, "x > a full disk");
    check("verit", {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
          full, "x y z > a full disk");
    close(full.stdout_fd);
}

// Standard output on a handle opened for reading: DOS denies the write.
TEST_F(Dos, WriteToAReadOnlyHandle)
{
    run_options read_only;
    read_only.stdout_fd = open(verit_path(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(read_only.stdout_fd, 0);
    check("verit", {{"--help"}, 1, "write error: Permission denied\n"},
          read_only, "--help > a read-only handle");
    check("verit", {{"x"}, 0, ""}, read_only, "x > a read-only handle");
    close(read_only.stdout_fd);
}

// A batch file run by COMMAND.COM, finding verit on PATH and reading its
// answers with "if errorlevel".
TEST_F(Dos, BatchFile)
{
    run_options o;
    o.dos.program = "Z:\\COMMAND.COM";
    o.dos.tail = " /C T.BAT";
    o.dos.cwd = "A:\\";
    o.env = {"PATH=C:\\BIN", "COMSPEC=Z:\\COMMAND.COM"};
    run_result r = run({}, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1 true\n2 false\n3 true\n4 true\n5 true\n6 false\n"
                     "7 false\n8 true\n9 false\n");
    EXPECT_EQ(r.err, program_name + ": argument expected\n");
}

// A run that never ends (COMMAND.COM waiting at the console) fails with
// its case named, and the session goes on without it.
TEST_F(Dos, HungRunIsNamed)
{
    run_options o;
    o.dos.program = "Z:\\COMMAND.COM";
    o.dos.tail = "";
    o.dos.stdin_console = true;
    try {
        run({}, o);
        ADD_FAILURE() << "a run reading the console came to an end";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(strstr(e.what(), "no end within"), nullptr) << e.what();
        EXPECT_NE(strstr(e.what(), "Z:\\COMMAND.COM"), nullptr) << e.what();
    }
    check("verit", {{"after", "=", "after"}, 0, ""});
}

// A drive that is not ready (the launcher raises INT 24h for the name as
// DOS does): verit.exe's own handler answers Fail, so the call fails and
// the answer follows, where DOS's handler would stop a batch file at
// "Abort, Retry, Fail?". The handler it was started with (the launcher's)
// is never asked, and DOS puts it back at exit.
TEST_F(Dos, CriticalErrorsFail)
{
    struct critical_case {
        std::string name;  // the file on the drive that is not ready
        std::string tail;
        std::string stdout_file;
        int status;
        std::string err;  // without the "NAME: " prefix
    };
    const critical_case cases[] = {
        {"A:\\X.TXT", " -f A:\\X.TXT", "", 1, ""},
        {"A:\\X.TXT", " ! -e A:\\X.TXT", "", 0, ""},
        {"A:\\RO.TXT", " -w A:\\RO.TXT -o -r A:\\RO.TXT", "", 1, ""},
        // A response file or a wildcard that cannot be read stays as typed.
        {"A:\\ARGS.RSP", " @A:\\ARGS.RSP = @A:\\ARGS.RSP", "", 0, ""},
        {"A:\\WILD\\B*.TXT", " x A:\\WILD\\B*.TXT z", "", 1,
         "A:\\WILD\\B*.TXT: binary operator expected\n"},
        {"C:\\CRIT.TXT", " --version", "C:\\CRIT.TXT", 1,
         "write error: Input/output error\n"},
    };
    for (const critical_case &c : cases) {
        SCOPED_TRACE("the tail " + show_args({c.tail}) + ", " + c.name
                     + " not ready");
        run_options o;
        o.dos.tail = c.tail;
        o.dos.critical = c.name;
        o.dos.stdout_file = c.stdout_file;
        run_result r = run({}, o);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err.empty() ? "" : program_name + ": " + c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_GE(r.critical_errors, 1) << "no critical error was raised";
        EXPECT_EQ(r.critical_answer, 3) << "not answered Fail";
        EXPECT_FALSE(r.critical_reached_parent)
            << "the handler verit.exe was started with was asked";
        EXPECT_TRUE(r.critical_handler_back)
            << "the parent's handler was not in place after the run";
    }
}

// A DOS may give a device's name attributes, as DOSBox does not: the kind
// is then not taken from them alone, as the device's name is in the
// drivers' chain, in any folder, case and extension.
TEST_F(Dos, DeviceNamesWithAttributes)
{
    const cli_case cases[] = {
        {{"-f", "NUL"}, 1, ""},
        {{"-c", "NUL"}, 0, ""},
        {{"-e", "NUL"}, 0, ""},
        {{"-d", "NUL"}, 1, ""},
        {{"-f", "con"}, 1, ""},
        {{"-f", "A:\\SUB\\NUL.TXT"}, 1, ""},
        {{"-c", "A:\\SUB\\NUL.TXT"}, 0, ""},
        {{"-r", "aux"}, 0, ""},
    };
    for (const cli_case &c : cases) {
        SCOPED_TRACE(show_args(c.args) + ", its attributes given");
        run_options o;
        o.dos.cwd = "A:\\";
        o.dos.critical = "=" + c.args[1];
        o.dos.trace = true;
        run_result r = run(c.args, o);
        EXPECT_EQ(r.status, c.status) << shown_calls(r);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(calls_of(r, 0x4300), 1u) << shown_calls(r);
    }
}

// Before DOS 3.0 there is no program path in the environment block and no
// full-name call: one line, status 1. DOS 1 has no standard error and no
// exit status, so the line goes to the screen (stdout here).
TEST_F(Dos, OldDosRefused)
{
    struct version_case {
        std::string version;  // as VER SET takes it
        int status;
        std::string out, err;
    };
    const std::string refusal = "verit: DOS 3.0 or later is needed\n";
    const version_case cases[] = {
        {"2 11", 1, "", refusal},
        {"1 0", 0, refusal, ""},
        {"3 0", 0, "", ""},
    };
    for (const version_case &c : cases) {
        SCOPED_TRACE("DOS " + c.version + ", 3 -lt 5");
        run_options o;
        o.dos.tail = " 3 -lt 5";
        o.dos.dos_version = c.version;
        run_result r = run({}, o);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// On an 8086, 8088 or 286, verit.exe writes "verit: a 386 or later is
// needed" and exits with status 1, before its first 386 instruction (the
// assembler holds the check to the 8086's instructions).
TEST_F(Dos, OldCpuRefused)
{
    GTEST_SKIP() << "DOSBox emulates a 386 or later (no cputype gives an "
                    "8086 or a 286), so the CPU check cannot fail here";
}

// Why the package NAME beside verit.exe cannot be tested (not packed, or
// packed before verit.exe was built), or "".
std::string
package_missing(const std::string &build, const std::string &name)
{
    struct stat zip_st, bin_st;
    if (stat((build + "/" + name).c_str(), &zip_st) != 0)
        return "no " + name + " in " + build
               + "; pack it with: cmake --build BUILD --target package";
    if (stat(verit_path(), &bin_st) == 0
        && zip_st.st_mtime < bin_st.st_mtime)
        return name + " is older than " + verit_path() + "; pack it again";
    return "";
}

// The package NAME beside verit.exe, unpacked into a new folder: its path.
std::string
unpacked(const std::string &build, const std::string &name)
{
    const std::string root = pred_fixture::make_temp_dir("dos-zip");
    EXPECT_FALSE(root.empty()) << strerror(errno);
    std::string command = "cd '" + root + "' && cmake -E tar xf '" + build
                          + "/" + name + "'";
    EXPECT_EQ(system(command.c_str()), 0) << command;
    return root;
}

// Skips the test when the package NAME is not there to test, or fails it
// where CI asks for the packages.
void
require_package(const std::string &build, const std::string &name)
{
    const std::string why = package_missing(build, name);
    if (why.empty())
        return;
    if (getenv("VERIT_PACKAGE_REQUIRED") != nullptr)
        FAIL() << why;
    GTEST_SKIP() << why;
}

// The files below ROOT, as paths with "/", sorted.
std::vector<std::string>
files_below(const std::string &root, const std::string &prefix = "")
{
    std::vector<std::string> names;
    if (DIR *d = opendir((root + "/" + prefix).c_str())) {
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            std::string name = prefix + e->d_name;
            struct stat st;
            if (stat((root + "/" + name).c_str(), &st) == 0
                && S_ISDIR(st.st_mode)) {
                for (const std::string &n : files_below(root, name + "/"))
                    names.push_back(n);
            } else {
                names.push_back(name);
            }
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string
build_folder()
{
    const std::string bin = verit_path();
    return bin.substr(0, bin.rfind('/'));
}

// The texts a DOS package holds: the manual only when mandoc made it.
std::vector<std::string>
package_texts()
{
    std::vector<std::string> texts = {"LICENSE.TXT", "README.TXT"};
    if (VERIT_PACKAGE_MANUAL)
        texts.push_back("VERIT.TXT");
    return texts;
}

// A build configured without mandoc packs no manual: a package test checks
// the rest, then skips, saying so (or fails, where packages are required).
void
skip_without_manual()
{
    if (VERIT_PACKAGE_MANUAL)
        return;
    const char *why = "the packages hold no VERIT.TXT: mandoc was not "
                      "installed when the build was configured (Debian: "
                      "mandoc)";
    if (getenv("VERIT_PACKAGE_REQUIRED") != nullptr)
        FAIL() << why;
    GTEST_SKIP() << why;
}

// The .zip as users get it, once the build has packed it: VERIT.EXE, the
// manual, the README and the LICENSE as DOS text, and VERIT.EXE answering.
TEST_F(Dos, Package)
{
    const std::string build = build_folder();
    const std::string zip = "verit-" VERIT_PACKAGE_VERSION "-DOS.zip";
    require_package(build, zip);
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::string root = unpacked(build, zip);
    const std::vector<std::string> texts = package_texts();
    std::vector<std::string> expected = texts;
    expected.push_back("VERIT.EXE");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_below(root), expected);
    const std::string exe = read_file(root + "/VERIT.EXE");
    EXPECT_EQ(exe, read_file(verit_path()));
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        std::string t = read_file(root + "/" + text);
        ASSERT_GT(t.size(), 100u);
        size_t bare = 0;
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] == '\n' && (i == 0 || t[i - 1] != '\r'))
                ++bare;
        EXPECT_EQ(bare, 0u) << "lines ending in LF alone";
        EXPECT_EQ(t.find('\b'), std::string::npos) << "overstrikes";
    }
    EXPECT_EQ(read_file(root + "/README.TXT").rfind("# verit\r\n", 0), 0u);
    if (VERIT_PACKAGE_MANUAL) {
        EXPECT_NE(read_file(root + "/VERIT.TXT").find("verit"),
                  std::string::npos);
    }

    run_options o;
    o.bin = root + "/VERIT.EXE";
    check("verit", {{"3", "-lt", "5"}, 0, ""}, o);
    check("[", {{"3", "-lt", "5"}, 1, "missing `]'\n"}, o);
    remove_tree(root);
    skip_without_manual();
}

// The lines of an LSM record, which end in CR LF; a line ending in LF
// alone, or a last line without its end, fails the test.
std::vector<std::string>
record_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t lf; (lf = text.find('\n', at)) != std::string::npos;
         at = lf + 1) {
        EXPECT_TRUE(lf > at && text[lf - 1] == '\r')
            << "line " << lines.size() + 1 << " ends in LF alone";
        lines.push_back(text.substr(at, lf - at - (lf > at ? 1 : 0)));
    }
    EXPECT_EQ(at, text.size()) << "the last line has no CR LF";
    return lines;
}

// Whether TEXT is a date as YYYY-MM-DD.
bool
is_iso_date(const std::string &text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// verit.zip, the layout FreeDOS's package tools install: the record of
// APPINFO\VERIT.LSM with this version, BIN\VERIT.EXE, and the texts in
// DOC\VERIT.
TEST_F(Dos, FreeDosPackage)
{
    const std::string build = build_folder();
    require_package(build, "verit.zip");
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::string root = unpacked(build, "verit.zip");
    std::vector<std::string> expected = {"APPINFO/VERIT.LSM",
                                         "BIN/VERIT.EXE"};
    for (const std::string &text : package_texts())
        expected.push_back("DOC/VERIT/" + text);
    EXPECT_EQ(files_below(root), expected);
    EXPECT_EQ(read_file(root + "/BIN/VERIT.EXE"), read_file(verit_path()));
    for (const std::string &text : package_texts())
        EXPECT_EQ(read_file(root + "/DOC/VERIT/" + text),
                  read_file(build + "/dos-package/" + text))
            << text;

    std::vector<std::string> lines =
        record_lines(read_file(root + "/APPINFO/VERIT.LSM"));
    const char *const fields[] = {
        "Title", "Version", "Entered-date", "Description", "Keywords",
        "Author", "Maintained-by", "Primary-site", "Platforms",
        "Copying-policy",
    };
    const size_t count = sizeof fields / sizeof fields[0];
    ASSERT_EQ(lines.size(), count + 2);
    EXPECT_EQ(lines.front(), "Begin3");
    EXPECT_EQ(lines.back(), "End");
    std::vector<std::string> values;
    for (size_t i = 0; i < count; ++i) {
        const std::string &line = lines[i + 1];
        const std::string name = std::string(fields[i]) + ":";
        EXPECT_EQ(line.substr(0, name.size()), name) << line;
        size_t value = line.find_first_not_of(' ', name.size());
        EXPECT_TRUE(value != std::string::npos && value > name.size())
            << "no value after a blank: " << line;
        values.push_back(value == std::string::npos ? ""
                                                    : line.substr(value));
        EXPECT_LE(line.size(), 80u) << line;
    }
    EXPECT_EQ(values[0], "verit");
    EXPECT_EQ(values[1], VERIT_PACKAGE_VERSION);
    EXPECT_TRUE(is_iso_date(values[2])) << values[2];
    EXPECT_NE(values[6].find("<" VERIT_BUG_REPORT_ADDRESS ">"),
              std::string::npos) << values[6];
    EXPECT_EQ(values[8], "DOS");
    EXPECT_EQ(values[9], "ISC");

    run_options o;
    o.bin = root + "/BIN/VERIT.EXE";
    check("verit", {{"3", "-lt", "5"}, 0, ""}, o);
    remove_tree(root);
    skip_without_manual();
}

// The record written in SOURCE_DIR, with SETTING ("SOURCE_DATE_EPOCH=N",
// or "-u SOURCE_DATE_EPOCH") given to env: its Entered-date line.
std::string
entered_date(const std::string &source_dir, const std::string &setting,
             const std::string &dir)
{
    int status;
    std::string said = command_output(
        "env " + setting + " '" VERIT_CMAKE "' -DOUT='" + dir
            + "/VERIT.LSM' -DVERSION=1.2.3 -DSOURCE_DIR='" + source_dir
            + "' -DADDRESS=a@example.org -DSITE=https://example.org/ -P '"
            VERIT_FREEDOS_LSM "' 2>&1",
        status);
    EXPECT_EQ(status, 0) << said;
    std::vector<std::string> lines =
        record_lines(read_file(dir + "/VERIT.LSM"));
    return lines.size() > 3 ? lines[3] : "";
}

// The record's date is that of the sources, whatever the day of the build,
// so that the same sources give the same package: SOURCE_DATE_EPOCH's when
// it is set, else the last commit's, else the NEWS file's.
TEST_F(Dos, FreeDosRecordDateFollowsTheSources)
{
    const std::string dir = pred_fixture::make_temp_dir("dos-lsm");
    ASSERT_FALSE(dir.empty()) << strerror(errno);
    std::string source = VERIT_FREEDOS_LSM;
    source.erase(source.rfind("/cmake/"));
    const struct {
        const char *epoch, *date;
    } cases[] = {
        {"0", "1970-01-01"},
        {"1709251199", "2024-02-29"},  // its last second, in UTC
        {"1735689600", "2025-01-01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(entered_date(source, std::string("SOURCE_DATE_EPOCH=")
                                           + c.epoch, dir),
                  std::string("Entered-date:   ") + c.date)
            << "SOURCE_DATE_EPOCH=" << c.epoch;

    int status;
    std::string commit = command_output(
        "TZ=UTC git -C '" + source + "' log -1 --format=%cd"
        " --date=format-local:%Y-%m-%d 2>/dev/null", status);
    if (status == 0 && commit.size() == 11) {
        EXPECT_EQ(entered_date(source, "-u SOURCE_DATE_EPOCH", dir),
                  "Entered-date:   " + commit.substr(0, 10))
            << "the last commit's date";
    }

    // Out of a checkout: the date of NEWS, as the unpacked sources keep it.
    const std::string bare = dir + "/sources";
    make_folder(bare);
    write_file(bare + "/NEWS", "x\n");
    pred_fixture::set_times(bare + "/NEWS", 1000000000, 0);
    EXPECT_EQ(entered_date(bare, "-u SOURCE_DATE_EPOCH", dir),
              "Entered-date:   2001-09-09");
    remove_tree(dir);
}

} // namespace
