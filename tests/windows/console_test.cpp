// What verit.exe writes and where: only a console is a terminal, text mode
// on files, the write check at exit, and text on a console.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "windows_fixture.h"

#ifndef VERIT_STATUS_PROBE
#error "VERIT_STATUS_PROBE must name the Windows build's status probe"
#endif

namespace {

// Whether this machine has pseudo-terminals, of which Wine makes consoles.
bool
has_terminals()
{
    pty_pair pty;
    return pty.open_pair();
}

// What a console shows of TEXT, drawn on a terminal by Wine: without its
// control sequences and carriage returns, and with its moves to the right
// as the blanks they stand for.
std::string
console_text(const std::string &text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            continue;
        if (text[i] != '\x1b' || i + 1 >= text.size() || text[i + 1] != '[') {
            plain += text[i];
            continue;
        }
        size_t end = i + 2;
        while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7e))
            ++end;
        if (end < text.size() && text[end] == 'C')
            plain.append(std::max(1, atoi(text.c_str() + i + 2)), ' ');
        i = end;
    }
    return plain;
}

// Runs whose stderr, or else stdout, is the terminal PTY: what its console
// shows stands in the result for that stream, of which nothing is captured.
row_runner
shown_on(const pty_pair &pty)
{
    return [&pty](const std::vector<std::string> &args,
                  const run_options &o) {
        run_result r = run(args, o);
        std::string &stream = o.stderr_fd == pty.slave ? r.err : r.out;
        EXPECT_EQ(stream, "");
        stream = console_text(pty.drain());
        return r;
    };
}

// Verit run with ARGS by the status probe, its stderr on a screen buffer
// opened for writing alone, on a pseudo-terminal of the run's own, from
// which Wine makes the probe a console. The probe prints the status and
// what the buffer shows.
run_result
on_probe_console_as(const char *mode, const std::vector<std::string> &args,
                    const run_options &o)
{
    pty_pair pty;
    if (!pty.open_pair())
        throw std::runtime_error(std::string("no pseudo-terminal: ")
                                 + strerror(errno));
    run_options probe = o;
    probe.stderr_fd = pty.slave;
    probe.bin = VERIT_STATUS_PROBE;
    probe.argv0 = "status_probe";
    std::vector<std::string> probe_args;
    if (mode != nullptr)
        probe_args = {mode, windows_path(verit_path())};
    probe_args.insert(probe_args.end(), args.begin(), args.end());
    return run(probe_args, probe);
}

run_result
on_probe_console(const std::vector<std::string> &args, const run_options &o)
{
    return on_probe_console_as("console", args, o);
}

// The same with the screen buffer showing every unit as written, a CR as
// "\r" and an LF as "\n".
run_result
on_raw_probe_console(const std::vector<std::string> &args,
                     const run_options &o)
{
    return on_probe_console_as("raw-console", args, o);
}

// The status probe's queries, ARGS, on a console of its own.
run_result
probed_on_console(const std::vector<std::string> &args, const run_options &o)
{
    return on_probe_console_as(nullptr, args, o);
}

// Only a console is a terminal: the C runtime's own check also says yes
// for the NUL device. A terminal given to Wine becomes a console.
TEST_F(Windows, TerminalIsAConsole)
{
    run_options on_nul;
    on_nul.stdout_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(on_nul.stdout_fd, 0);
    {
        SCOPED_TRACE("stdout on NUL");
        check({
                  {{"-t"}, 1},
                  {{"-t", "1"}, 1},
                  {{"!", "-t", "1"}, 0},
                  {{"-t", "0"}, 1},  // stdin is NUL too
                  {{"-c", "NUL", "-a", "!", "-t", "1"}, 0},
              },
              on_nul);
    }
    close(on_nul.stdout_fd);

    pty_pair pty;
    if (!pty.open_pair())
        GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    run_options on_console;
    on_console.stdout_fd = pty.slave;
    SCOPED_TRACE("stdout on a console");
    check({
              {{"-t"}, 0},
              {{"-t", "1"}, 0},
              {{"-t", "2"}, 1},  // stderr is a file
              {{"-c", "CON"}, 0},
          },
          on_console);
}

// Text mode: every line of the help and version texts ends in CR LF in a
// file too (the tests check the same of every line they capture).
TEST_F(Windows, TextModeOutput)
{
    for (const char *option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        FILE *f = tmpfile();
        ASSERT_NE(f, nullptr);
        run_options o;
        o.stdout_fd = fileno(f);
        EXPECT_EQ(run({option}, o).status, 0);
        rewind(f);
        const std::string text = read_rest(f);
        fclose(f);
        ASSERT_GT(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        const std::string lines = without_carriage_returns(text, "the file",
                                                           option);
        EXPECT_GT(std::count(lines.begin(), lines.end(), '\n'),
                  option[2] == 'h' ? 40 : 5);
    }
}

// A help or version text that cannot be written still ends in "write
// error" and status 1, with the C runtime's text where it keeps an error
// number (the version text to a closed stdout or a pipe without a reader);
// an evaluation, which writes nothing, keeps its own.
TEST_F(Windows, WriteErrorAtExit)
{
    run_options closed;
    closed.close_stdout = true;
    run_options full;
    full.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full.stdout_fd, 0);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    run_options unread;
    unread.stdout_fd = fds[1];
    const struct {
        const char *stdout_is;
        const run_options &o;
        const char *version_err;  // nullptr: no error number is kept
    } outcomes[] = {
        {"closed", closed, "verit: write error: Bad file descriptor\n"},
        {"full", full, nullptr},
        {"a pipe without a reader", unread,
         "verit: write error: Invalid argument\n"},
    };
    for (const auto &outcome : outcomes) {
        SCOPED_TRACE(std::string("stdout ") + outcome.stdout_is);
        for (const char *option : {"--help", "--version"}) {
            SCOPED_TRACE(option);
            run_result r = run({option}, outcome.o);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind("verit: write error", 0), 0u) << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
            // The help text, handed over a line at a time, may fail where
            // no error number is kept.
            if (outcome.version_err != nullptr
                && strcmp(option, "--version") == 0) {
                EXPECT_EQ(r.err, outcome.version_err);
            }
        }
        check({
                  {{"x"}, 0},
                  {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
              },
              outcome.o);
    }
    close(full.stdout_fd);
    close(fds[1]);
}

// On a console, diagnostics and the help text go through its wide call and
// show as written whatever its code page; bytes written to it would be read
// in that code page. Wine draws the console on the terminal in UTF-8.
TEST_F(Windows, TextOnAConsole)
{
    pty_pair pty;
    if (!pty.open_pair())
        GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    run_options errors = in_utf8();
    errors.stderr_fd = pty.slave;
    check({
              {{"x", "日本", "y"}, 1, "日本: binary operator expected\n"},
              {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
          },
          errors, shown_on(pty));

    run_options to_file = in_utf8();
    to_file.argv0 = "Zoë\\日本\\verit";
    run_options on_console = to_file;
    on_console.stdout_fd = pty.slave;
    for (const char *option : {"--help", "--version"}) {
        run_result text = run({option}, to_file);
        ASSERT_EQ(text.status, 0) << option;
        check({{option}, 0, "", text.out}, on_console, shown_on(pty));
    }
}

// A console opened for writing alone, as "2>CON" and CONOUT$ for writing
// open it, answers no GetConsoleMode; it is a console all the same, and
// gets its text through the console's wide call.
TEST_F(Windows, ConsoleOpenedForWritingAlone)
{
    if (!has_terminals())
        GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    const std::string verit = windows_path(verit_path());
    check({
              {{"-t", "2"}, 0, "", "status 0\n"},
              {{"!", "-t", "2"}, 0, "", "status 1\n"},
              {{"-t", "1"}, 0, "", "status 1\n"},
              {{"x", "Zoë", "y"},
               0,
               "",
               "status 1\n" + verit + ": Zoë: binary operator expected\n"},
              {{"x", "日本", "y"},
               0,
               "",
               "status 1\n" + verit + ": 日本: binary operator expected\n"},
          },
          in_utf8(), on_probe_console);
}

// The console's names, and stdin on the console: CONIN$ and CONOUT$ are
// character devices, which Windows opens only for reading or writing (the
// probe refuses an open for attributes alone, as Windows does). Windows 7
// maps CON to no device; there a process with a console has one, as the
// probe shows of itself with a console and without.
TEST_F(Windows, ConsoleNames)
{
    if (!has_terminals())
        GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    check({
              {{"-c", "CONIN$"}, 0, "", "status 0\n"},
              {{"-c", "CONOUT$"}, 0, "", "status 0\n"},
              {{"-f", "CONIN$"}, 0, "", "status 1\n"},
              {{"-t", "0"}, 0, "", "status 0\n"},
          },
          {}, on_probe_console);
    const std::vector<std::string> queries = {"win7:on", "e:CONIN$",
                                              "e:CONOUT$", "w:CONOUT$",
                                              "e:CON"};
    check({queries, 0, "",
           "e:CONIN$: character device, opened\n"
           "e:CONOUT$: character device, opened\n"
           "w:CONOUT$: yes, opened\n"
           "e:CON: character device\n"},
          {}, probed_on_console);
    run_options probe;
    probe.bin = VERIT_STATUS_PROBE;
    probe.argv0 = "status_probe";
    check({{"win7:on", "e:CON"}, 0, "", "e:CON: missing\n"}, probe);
}

// On a console each line ends in CR LF as text mode writes it, the units
// as written, not as drawn.
TEST_F(Windows, ConsoleLineEnds)
{
    if (!has_terminals())
        GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    const std::string verit = windows_path(verit_path());
    check({{"x", "y", "z"},
           0,
           "",
           "status 1\n" + verit + ": y: binary operator expected\\r\\n\n"},
          {}, on_raw_probe_console);
}

// The console takes the text in chunks of 1,024 units: a surrogate pair
// on the chunk's last two units, one that would straddle its end, one just
// past it, and a line end whose CR falls on the last unit, each with text
// after it.
TEST_F(Windows, ConsoleTextInChunks)
{
    if (!has_terminals())
        GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    const std::string verit = windows_path(verit_path());
    // The units of the diagnostic before its operand, all ASCII.
    const size_t head = verit.size() + 2;
    const std::string tail = ": binary operator expected";
    ASSERT_LT(head + tail.size(), 900u);
    std::vector<std::string> operands;
    for (size_t pair_at : {1022u, 1023u, 1024u})
        operands.push_back(std::string(pair_at - head, 'a') + "😀tail");
    operands.push_back(std::string(1023 - head - tail.size(), 'a'));
    std::vector<row> rows;
    for (const std::string &operand : operands)
        rows.push_back({{"x", operand, "y"},
                        0,
                        "",
                        "status 1\n" + verit + ": " + operand + tail + "\n"});
    check(rows, in_utf8(), on_probe_console);
}

} // namespace
