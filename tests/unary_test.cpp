// Unary predicates that need no files: the string tests, every operator
// short of its operand, and the terminal check on stdout and by number.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"
#include "support.h"

namespace {

TEST(UnaryOperators, Strings)
{
    check({
        {{"-n", "x"}, 0},
        {{"-n", ""}, 1},
        {{"-n", "-z"}, 0},
        {{"-z", ""}, 0},
        {{"-z", "x"}, 1},
        {{"-z", "-n"}, 1},
        {{"-n", " "}, 0},
        {{"!", "-n", ""}, 0},
        {{"!", "-z", ""}, 1},
        // The element after the operator is its operand whatever it holds.
        {{"-n", "-a", "-a", "x"}, 0},
        {{"-z", ")", "-o", "-n", "("}, 0},
        {{"-n", "!", "-a", "-z", "("}, 1},
        {{"x", "-a", "-n", "-o"}, 0},
    });
}

TEST(UnaryOperators, MissingOperand)
{
    std::vector<row> rows;
    for (char letter : std::string("abcdefgkLhprsSuwxOGnz")) {
        std::string op = std::string("-") + letter;
        rows.push_back({{"x", "-a", op}, 1, "argument expected\n"});
        rows.push_back({{"(", op, ")", "-o", op}, 1, "argument expected\n"});
    }
    // Alone it is a string, and after "!" the negation of one.
    rows.push_back({{"-S"}, 0});
    rows.push_back({{"!", "-S"}, 1});
    check(rows);
}

class Terminal : public testing::Test {
protected:
    pty_pair pty;

    void
    SetUp() override
    {
        if (!pty.open_pair())
            GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    }
};

TEST_F(Terminal, StdoutOnATerminal)
{
    run_options o;
    o.stdout_fd = pty.slave;
    // stdin is /dev/null and stderr a capture file: neither is a terminal.
    check({
        {{"-t"}, 0},
        {{"!", "-t"}, 1},
        {{"-t", "1"}, 0},
        {{"-t", " 1 "}, 0},
        {{"-t", "\t+1"}, 0},
        {{"-t", "01"}, 0},
        {{"-t", "4294967297"}, 0},  // descriptors wrap modulo 2^32
        {{"-t", "0"}, 1},
        {{"-t", "2"}, 1},
        {{"-t", " 2 "}, 1},
        {{"-t", "-1"}, 1},
        {{"-t", "2147483647"}, 1},
        {{"-t", "2147483648"}, 1},
        {{"x", "-a", "-t"}, 0},
        {{"-t", "1", "-a", "-t"}, 0},
        {{"!", "-t", "2"}, 0},
    }, o);

    // The closing bracket is never taken as the descriptor.
    o.argv0 = "[";
    check({
        {{"-t", "]"}, 0},
        {{"-t", "1", "]"}, 0},
        {{"-t", "2", "]"}, 1},
        {{"x", "-a", "-t", "]"}, 0},
    }, o);
}

TEST(TerminalCheck, StdoutNotATerminal)
{
    const std::vector<row> rows = {
        {{"-t"}, 1},
        {{"!", "-t"}, 0},
        {{"-t", "1"}, 1},
        {{"x", "-a", "-t"}, 1},
    };
    run_options on_null;
    on_null.stdout_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(on_null.stdout_fd, 0);
    check(rows, on_null);
    close(on_null.stdout_fd);
    check(rows);  // stdout on a capture file
}

TEST_F(Terminal, DescriptorMustBeAnInteger)
{
    run_options o;
    o.stdout_fd = pty.slave;
    const std::string msg = "integer expression expected after -t\n";
    check({
        {{"-t", "x"}, 1, msg},
        {{"-t", ""}, 1, msg},
        {{"-t", " "}, 1, msg},
        {{"-t", "1x"}, 1, msg},
        {{"-t", "1 2"}, 1, msg},
        {{"-t", "+"}, 1, msg},
        {{"-t", "- 1"}, 1, msg},
        {{"-t", "-a", "x"}, 1, msg},
        {{"(", "-t", ")"}, 1, msg},
        {{"-t", "-t"}, 1, msg},
    }, o);
}

} // namespace
