// What verit.exe writes under DOS, and how its runs end or fail.
// SPDX-License-Identifier: ISC
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos_suite.h"
#include "rows.h"
#include "run_dos.h"
#include "support.h"

namespace {

// Every line on either stream ends in CR LF, as verit.exe wrote it.
TEST(Dos, TextMode)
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
TEST(Dos, FullDisk)
{
    run_options full;
    full.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);  // B:, full
    ASSERT_GE(full.stdout_fd, 0);
    SCOPED_TRACE("stdout on a full disk");
    check({
        {{"--help"}, 1, "write error: No space left on device\n"},
        {{"--version"}, 1, "write error: No space left on device\n"},
        {{"x"}, 0},
        {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
    }, full);
    // A usage line whose LF falls on the buffer's last byte, or after it.
    for (size_t n : {4094u, 4095u}) {
        SCOPED_TRACE("a usage line of " + std::to_string(n));
        run_options o = full;
        o.argv0 = "C:\\" + std::string(n - 21, 'V');
        check({{"--help"}, 1, "write error: No space left on device\n"}, o);
    }
    close(full.stdout_fd);
}

// Standard output on a handle opened for reading: DOS denies the write.
TEST(Dos, WriteToAReadOnlyHandle)
{
    run_options read_only;
    read_only.stdout_fd = open(verit_path(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(read_only.stdout_fd, 0);
    SCOPED_TRACE("stdout on a read-only handle");
    check({
        {{"--help"}, 1, "write error: Permission denied\n"},
        {{"x"}, 0},
    }, read_only);
    close(read_only.stdout_fd);
}

// A batch file run by COMMAND.COM, finding verit on PATH and reading its
// answers with "if errorlevel".
TEST(Dos, BatchFile)
{
    dos_options d = in_folder("A:\\");
    d.program = "Z:\\COMMAND.COM";
    SCOPED_TRACE("COMMAND.COM's tail, in A:\\");
    check({{" /C T.BAT"}, 0, "argument expected\n",
           "1 true\n2 false\n3 true\n4 true\n5 true\n6 false\n"
           "7 false\n8 true\n9 false\n"},
          typed({"PATH=C:\\BIN", "COMSPEC=Z:\\COMMAND.COM"}), typed_tail(d));
}

// A run that never ends (COMMAND.COM waiting at the console) fails with
// its case named, and the session goes on without it.
TEST(Dos, HungRunIsNamed)
{
    dos_options d;
    d.program = "Z:\\COMMAND.COM";
    d.tail = "";
    d.stdin_console = true;
    try {
        run_dos({}, {}, d);
        ADD_FAILURE() << "a run reading the console came to an end";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(strstr(e.what(), "no end within"), nullptr) << e.what();
        EXPECT_NE(strstr(e.what(), "Z:\\COMMAND.COM"), nullptr) << e.what();
    }
    check({{"after", "=", "after"}, 0});
}

// A drive that is not ready (the launcher raises INT 24h for the name as
// DOS does): verit.exe's own handler answers Fail, so the call fails and
// the answer follows, where DOS's handler would stop a batch file at
// "Abort, Retry, Fail?". The handler it was started with (the launcher's)
// is never asked, and DOS puts it back at exit.
TEST(Dos, CriticalErrorsFail)
{
    struct critical_case {
        std::string name;  // the file on the drive that is not ready
        std::string stdout_file;
        row answer;  // its one argument the tail
    };
    const critical_case cases[] = {
        {"A:\\X.TXT", "", {{" -f A:\\X.TXT"}, 1}},
        {"A:\\X.TXT", "", {{" ! -e A:\\X.TXT"}, 0}},
        {"A:\\RO.TXT", "", {{" -w A:\\RO.TXT -o -r A:\\RO.TXT"}, 1}},
        // A response file or a wildcard that cannot be read stays as typed.
        {"A:\\ARGS.RSP", "", {{" @A:\\ARGS.RSP = @A:\\ARGS.RSP"}, 0}},
        {"A:\\WILD\\B*.TXT", "",
         {{" x A:\\WILD\\B*.TXT z"}, 1,
          "A:\\WILD\\B*.TXT: binary operator expected\n"}},
        {"C:\\CRIT.TXT", "C:\\CRIT.TXT",
         {{" --version"}, 1, "write error: Input/output error\n"}},
    };
    const dos_check failed = [](const dos_result &r) {
        EXPECT_GE(r.critical_errors, 1) << "no critical error was raised";
        EXPECT_EQ(r.critical_answer, 3) << "not answered Fail";
        EXPECT_FALSE(r.critical_reached_parent)
            << "the handler verit.exe was started with was asked";
        EXPECT_TRUE(r.critical_handler_back)
            << "the parent's handler was not in place after the run";
    };
    for (const critical_case &c : cases) {
        SCOPED_TRACE("typed, " + c.name + " not ready");
        dos_options d;
        d.critical = c.name;
        d.stdout_file = c.stdout_file;
        check(c.answer, typed(), typed_tail(d, failed));
    }
}

// Errors that come back from DOS as they are, with no critical error (a
// redirector's, say, which DOSBox cannot show: the launcher gives them):
// a write-protected disk has a text of its own, and a close that fails
// after every byte was written is a write error too.
TEST(Dos, OutputErrorsWithoutCriticalErrors)
{
    struct error_case {
        std::string critical;
        row answer;  // its one argument the tail
    };
    const error_case cases[] = {
        {"+C:\\WP.TXT",
         {{" --version"}, 1, "write error: Permission denied\n"}},
        {";C:\\WP.TXT",
         {{" --version"}, 1, "write error: Input/output error\n"}},
        {";C:\\WP.TXT", {{" 3 -lt 5"}, 0}},
    };
    for (const error_case &c : cases) {
        SCOPED_TRACE("typed, " + c.critical);
        dos_options d;
        d.critical = c.critical;
        d.stdout_file = "C:\\WP.TXT";
        check(c.answer, typed(), typed_tail(d));
    }
}

// A DOS may give a device's name attributes, as DOSBox does not: the kind
// is then not taken from them alone, as the device's name is in the
// drivers' chain, in any folder, case and extension. The one call for
// them is not made again.
TEST(Dos, DeviceNamesWithAttributes)
{
    SCOPED_TRACE("its attributes given, in A:\\");
    const row_runner given = [](const std::vector<std::string> &args,
                                const run_options &o) {
        dos_options d = in_folder("A:\\");
        d.critical = "=" + args.at(1);
        d.trace = true;
        dos_result r = run_dos(args, o, d);
        EXPECT_EQ(calls_of(r, 0x4300), 1u) << shown_calls(r);
        return run_result(r);
    };
    check({
        {{"-f", "NUL"}, 1},
        {{"-c", "NUL"}, 0},
        {{"-e", "NUL"}, 0},
        {{"-d", "NUL"}, 1},
        {{"-f", "con"}, 1},
        {{"-f", "A:\\SUB\\NUL.TXT"}, 1},
        {{"-c", "A:\\SUB\\NUL.TXT"}, 0},
        {{"-r", "aux"}, 0},
        {{"-f", "A:NUL"}, 1},
        {{"-c", "a:nul.x"}, 0},
    }, {}, given);
}

// Before DOS 3.0 there is no program path in the environment block and no
// full-name call: one line, status 1, naming verit itself. DOS 1 has no
// standard error and no exit status, so the line goes to the screen
// (stdout here).
//
// On an 8086, 8088 or 286, verit.exe writes "verit: a 386 or later is
// needed" and exits with status 1, before its first 386 instruction (the
// assembler holds the check to the 8086's instructions). DOSBox 0.74
// emulates a 386 or later whatever its cputype, so no test here shows it;
// a second emulator with an 8086 and a 286 would.
TEST(Dos, OldDosRefused)
{
    struct version_case {
        std::string version;  // as VER SET takes it
        row answer;           // its one argument the tail
    };
    const std::string refusal = "DOS 3.0 or later is needed\n";
    const version_case cases[] = {
        {"2 11", {{" 3 -lt 5"}, 1, refusal}},
        {"1 0", {{" 3 -lt 5"}, 0, "", "verit: " + refusal}},
        {"3 0", {{" 3 -lt 5"}, 0}},
    };
    for (const version_case &c : cases) {
        SCOPED_TRACE("typed, DOS " + c.version);
        dos_options d;
        d.dos_version = c.version;
        check(c.answer, named("verit"), typed_tail(d));
    }
}

// The runtime's own failures begin with element 0, as every diagnostic
// does: CMDLINE's first word, or the converted path.
TEST(Dos, RuntimeFailures)
{
    const std::string deep = "@FILE words nested too deeply\n";
    const std::string big = "Argument list too long\n";
    SCOPED_TRACE("typed in A:\\");
    dos_options d = in_folder("A:\\");
    check({
        {{" @SELF.RSP"}, 1, deep},
        {{" @MANY.RSP"}, 1, big},
    }, typed(), typed_tail(d));
    d.tail_length = 0x7f;
    check({
        labelled("nested, from CMDLINE",
                 {{" a"}, 1, deep, "",
                  typed({"CMDLINE=C:\\X\\V.EXE @A:\\SELF.RSP"},
                        "C:\\X\\V.EXE")}),
        labelled("too long, from CMDLINE",
                 {{" a"}, 1, big, "",
                  typed({"CMDLINE=\"A B\" @A:\\MANY.RSP"}, "A B")}),
    }, {}, typed_tail(d));
}

// Stdin closed: the response file or device opened takes handle 0.
TEST(Dos, StdinClosed)
{
    run_options closed = typed();
    closed.close_stdin = true;
    SCOPED_TRACE("typed in A:\\, stdin closed");
    check({
        {{" @ARGS.RSP"}, 1, "a b: binary operator expected\n"},
        {{" x @NUL z"}, 1, "@NUL: binary operator expected\n"},
        {{" @NUL = @NUL"}, 0},
    }, closed, typed_tail(in_folder("A:\\")));
}

// The stack keeps a share of the data segment below SP; the argument
// vector is built below it, so a stack that went deeper would overwrite
// the vector. Every run of the suite, measured by the launcher, leaves
// room in the share for the interrupts that come while verit.exe runs.
TEST(Dos, StackStaysInItsShare)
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
TEST(Dos, StackDepthIsMeasured)
{
    temp_folder dir("dos-stack");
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
        o.bin = dir.at("PUSH" + std::to_string(c.pushed) + ".EXE");
        write_file(o.bin, pushing_program(c.pushed));
        EXPECT_EQ(run_dos({}, o).status, 0);
        EXPECT_EQ(dos_stack_depth({}, o), c.measured);
    }
}

} // namespace
