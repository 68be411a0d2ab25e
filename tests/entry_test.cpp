// Entry and argument-count rules: operand counts, both invocation forms and
// leftover arguments.
// SPDX-License-Identifier: ISC
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "rows.h"
#include "support.h"

namespace {

const std::vector<row> count_rules = {
    {{}, 1},
    {{"x"}, 0},
    {{""}, 1},
    {{"-n"}, 0},
    {{"-z"}, 0},
    {{"-f"}, 0},
    {{"!"}, 0},
    {{"("}, 0},
    {{")"}, 0},
    {{"-"}, 0},
    {{"!", "x"}, 1},
    {{"!", ""}, 0},
    {{"-q", "x"}, 1, "-q: unary operator expected\n"},
    {{"--", "x"}, 1, "--: unary operator expected\n"},
    {{"-nt", "x"}, 1, "argument expected\n"},
    {{"foo", "bar"}, 1, "argument expected\n"},
    {{"-", "x"}, 1, "argument expected\n"},
    {{"--help", "x"}, 1, "argument expected\n"},
    {{"x", "--help"}, 1, "argument expected\n"},
    {{"x", "=", "x"}, 0},
    {{"(", "!=", ")"}, 0},
    {{"!", "=", "x"}, 1, "argument expected\n"},
    {{"!", "!", "x"}, 0},
    {{"!", "!", "!", "x"}, 1},
    {{"!", "x", "=", "y"}, 0},
    {{"!", "x", "-o", "y"}, 1},
    // A leading "!" of four hands the other three to the three-operand rule.
    {{"!", "x", "y", "z"}, 1, "y: binary operator expected\n"},
    {{"!", "-f", "-a", "x"}, 1, "too many arguments\n"},
    {{"!", "(", "x", ")"}, 1},
    {{"!", "-q", "x"}, 1, "-q: unary operator expected\n"},
    {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
    {{"(x", "y", "z"}, 1, "too many arguments\n"},
    {{"-f", "-a", "x"}, 1, "too many arguments\n"},
    {{"(", "x", ")"}, 0},
    {{"a", "b", "c", "d", "e"}, 1, "too many arguments\n"},
};

TEST(CountRules, OrdinaryAndBracketName)
{
    for (const row &r : count_rules)
        check_both_names(r);
}

TEST(BracketForm, ClosingBracket)
{
    check({
        {{"x", "]"}, 0},
        {{"]"}, 1},
        {{}, 1},
        {{"x"}, 1},
        {{"x", "y"}, 1, "missing `]'\n"},
        {{"]", "]"}, 0},
        {{"x", "=", "x", "]"}, 0},
        {{"x", "=", "x", "]", "]"}, 1, "too many arguments\n"},
    }, named("["));
}

// A run under NAME with stdout on the descriptor FD.
run_options
stdout_on(int fd, const std::string &name = "verit")
{
    run_options o = named(name);
    o.stdout_fd = fd;
    return o;
}

TEST(CountRules, LoneTerminalCheckLooksAtStdout)
{
    pty_pair pty;
    if (!pty.open_pair())
        GTEST_SKIP() << "no pseudo-terminal available";
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null_fd, 0);
    const run_options terminal = stdout_on(pty.slave);
    const run_options device = stdout_on(null_fd);  // a device, no terminal
    const run_options bracket_terminal = stdout_on(pty.slave, "[");
    // Without options, stdout is a capture file.
    check({
        {{"-t"}, 0, "", "", terminal},
        {{"-t"}, 1},
        {{"-t"}, 1, "", "", device},
        {{"!", "-t"}, 1, "", "", terminal},
        {{"!", "-t"}, 0},
        {{"!", "!", "-t"}, 0, "", "", terminal},
        {{"!", "!", "-t"}, 1},
        {{"-t", "]"}, 0, "", "", bracket_terminal},
        {{"-t", "]"}, 1, "", "", named("[")},
        {{"!", "-t", "]"}, 1, "", "", bracket_terminal},
    });
    close(null_fd);
}

// A run under NAME with POSIXLY_CORRECT set to VALUE, or unset when null.
run_options
posixly_correct(const std::string &name, const char *value)
{
    run_options o = named(name);
    if (value)
        o.env.push_back(std::string("POSIXLY_CORRECT=") + value);
    return o;
}

// In the bracket form the standard options get a first look before the
// closing "]" is looked for, unless POSIXLY_CORRECT is set (to anything).
TEST(BracketForm, PosixlyCorrectGovernsTheFirstLook)
{
    const std::string help = run_as("[", {"--help", "]"}).out;
    const std::string version = run_as("[", {"--version", "]"}).out;
    const std::string verit_help = run_as("verit", {"--help"}).out;
    ASSERT_NE(help, "");
    ASSERT_NE(version, "");
    ASSERT_NE(verit_help, "");
    check({
        {{"--help"}, 0, "", help, posixly_correct("[", nullptr)},
        {{"--help"}, 1, "", "", posixly_correct("[", "1")},
        {{"--help"}, 1, "", "", posixly_correct("[", "")},
        {{"--version"}, 0, "", version, posixly_correct("[", nullptr)},
        {{"--version"}, 1, "", "", posixly_correct("[", "1")},
        {{"--help", "]"}, 0, "", help, posixly_correct("[", nullptr)},
        {{"--help", "]"}, 0, "", help, posixly_correct("[", "1")},
        {{"--help", "]"}, 0, "", help, posixly_correct("[", "")},
        {{"--version", "]"}, 0, "", version, posixly_correct("[", "1")},
        // The first look acts only on a single argument.
        {{"--help", "x"}, 1, "missing `]'\n", "",
         posixly_correct("[", nullptr)},
        {{"--help", "x"}, 1, "missing `]'\n", "", posixly_correct("[", "1")},
        {{"--help"}, 0, "", verit_help, posixly_correct("verit", "1")},
        {{"--help", "]"}, 1, "argument expected\n", "",
         posixly_correct("verit", nullptr)},
    });
}

} // namespace
