// Entry and argument-count rules: operand counts, both invocation forms and
// leftover arguments.
// SPDX-License-Identifier: ISC
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "rows.h"

namespace {

const cli_case count_rules[] = {
    {{}, 1, ""},
    {{"x"}, 0, ""},
    {{""}, 1, ""},
    {{"-n"}, 0, ""},
    {{"-z"}, 0, ""},
    {{"-f"}, 0, ""},
    {{"!"}, 0, ""},
    {{"("}, 0, ""},
    {{")"}, 0, ""},
    {{"-"}, 0, ""},
    {{"!", "x"}, 1, ""},
    {{"!", ""}, 0, ""},
    {{"-q", "x"}, 1, "-q: unary operator expected\n"},
    {{"--", "x"}, 1, "--: unary operator expected\n"},
    {{"-nt", "x"}, 1, "argument expected\n"},
    {{"foo", "bar"}, 1, "argument expected\n"},
    {{"-", "x"}, 1, "argument expected\n"},
    {{"--help", "x"}, 1, "argument expected\n"},
    {{"x", "--help"}, 1, "argument expected\n"},
    {{"x", "=", "x"}, 0, ""},
    {{"(", "!=", ")"}, 0, ""},
    {{"!", "=", "x"}, 1, "argument expected\n"},
    {{"!", "!", "x"}, 0, ""},
    {{"!", "!", "!", "x"}, 1, ""},
    {{"!", "x", "=", "y"}, 0, ""},
    {{"!", "x", "-o", "y"}, 1, ""},
    // A leading "!" of four hands the other three to the three-operand rule.
    {{"!", "x", "y", "z"}, 1, "y: binary operator expected\n"},
    {{"!", "-f", "-a", "x"}, 1, "too many arguments\n"},
    {{"!", "(", "x", ")"}, 1, ""},
    {{"!", "-q", "x"}, 1, "-q: unary operator expected\n"},
    {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
    {{"(x", "y", "z"}, 1, "too many arguments\n"},
    {{"-f", "-a", "x"}, 1, "too many arguments\n"},
    {{"(", "x", ")"}, 0, ""},
    {{"a", "b", "c", "d", "e"}, 1, "too many arguments\n"},
};

TEST(CountRules, OrdinaryAndBracketName)
{
    for (const cli_case &c : count_rules)
        check("verit", c);
    // The same rows in the bracket form, closed by "]".
    for (cli_case c : count_rules) {
        c.args.push_back("]");
        check("[", c);
    }
}

const cli_case bracket_form[] = {
    {{"x", "]"}, 0, ""},
    {{"]"}, 1, ""},
    {{}, 1, ""},
    {{"x"}, 1, ""},
    {{"x", "y"}, 1, "missing `]'\n"},
    {{"]", "]"}, 0, ""},
    {{"x", "=", "x", "]"}, 0, ""},
    {{"x", "=", "x", "]", "]"}, 1, "too many arguments\n"},
};

TEST(BracketForm, ClosingBracket)
{
    for (const cli_case &c : bracket_form)
        check("[", c);
}

TEST(BracketForm, OtherNamesAreTheOrdinaryForm)
{
    if (target_is_windows() || target_is_dos())
        GTEST_SKIP() << "POSIX only: on Windows and DOS a path or a final "
                        ".exe still names the bracket form "
                        "(Windows.BracketForm, Dos.BracketForm)";
    for (std::string name : {"/usr/bin/[", "./[", "[.exe", "[[", "verit"}) {
        check(name, {{"x", "]"}, 1, "argument expected\n"});
        check(name, {{"]"}, 0, ""});
    }
}

// Where stdout goes for a terminal-check row.
enum class out_kind { terminal, file, null_device };

struct tty_case {
    std::string argv0;
    std::vector<std::string> args;
    out_kind out;
    int status;
};

const tty_case terminal_check[] = {
    {"verit", {"-t"}, out_kind::terminal, 0},
    {"verit", {"-t"}, out_kind::file, 1},
    {"verit", {"-t"}, out_kind::null_device, 1},  // a device, but no terminal
    {"verit", {"!", "-t"}, out_kind::terminal, 1},
    {"verit", {"!", "-t"}, out_kind::file, 0},
    {"verit", {"!", "!", "-t"}, out_kind::terminal, 0},
    {"verit", {"!", "!", "-t"}, out_kind::file, 1},
    {"[", {"-t", "]"}, out_kind::terminal, 0},
    {"[", {"-t", "]"}, out_kind::file, 1},
    {"[", {"!", "-t", "]"}, out_kind::terminal, 1},
};

TEST(CountRules, LoneTerminalCheckLooksAtStdout)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        GTEST_SKIP() << "no pseudo-terminal available";
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const char *slave_name = ptsname(master);
    ASSERT_NE(slave_name, nullptr);
    int slave = open(slave_name, O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    int null_fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(null_fd, 0);

    for (const tty_case &c : terminal_check) {
        SCOPED_TRACE(c.argv0 + " " + show_args(c.args));
        run_options o;
        o.argv0 = c.argv0;
        if (c.out == out_kind::terminal)
            o.stdout_fd = slave;
        else if (c.out == out_kind::null_device)
            o.stdout_fd = null_fd;
        run_result r = run(c.args, o);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, "");
    }
    close(null_fd);
    close(slave);
    close(master);
}

// In the bracket form the standard options get a first look before the
// closing "]" is looked for, unless POSIXLY_CORRECT is set (to anything).
struct env_case {
    std::string argv0;
    std::vector<std::string> args;
    const char *posixly_correct;  // its value, or null when unset
    int status;
    bool prints;  // something on stdout: the help or version text
    std::string err;
};

const env_case standard_options_at_entry[] = {
    {"[", {"--help"}, nullptr, 0, true, ""},
    {"[", {"--help"}, "1", 1, false, ""},
    {"[", {"--help"}, "", 1, false, ""},
    {"[", {"--version"}, nullptr, 0, true, ""},
    {"[", {"--version"}, "1", 1, false, ""},
    {"[", {"--help", "]"}, nullptr, 0, true, ""},
    {"[", {"--help", "]"}, "1", 0, true, ""},
    {"[", {"--help", "]"}, "", 0, true, ""},
    {"[", {"--version", "]"}, "1", 0, true, ""},
    // The first look acts only on a single argument.
    {"[", {"--help", "x"}, nullptr, 1, false, "[: missing `]'\n"},
    {"[", {"--help", "x"}, "1", 1, false, "[: missing `]'\n"},
    {"verit", {"--help"}, "1", 0, true, ""},
    {"verit", {"--help", "]"}, nullptr, 1, false, "verit: argument expected\n"},
};

TEST(BracketForm, PosixlyCorrectGovernsTheFirstLook)
{
    for (const env_case &c : standard_options_at_entry) {
        run_options o;
        o.argv0 = c.argv0;
        std::string env = "POSIXLY_CORRECT unset";
        if (c.posixly_correct) {
            env = std::string("POSIXLY_CORRECT=") + c.posixly_correct;
            o.env.push_back(env);
        }
        SCOPED_TRACE(c.argv0 + " " + show_args(c.args) + " " + env);
        run_result r = run(c.args, o);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(!r.out.empty(), c.prints);
        EXPECT_EQ(r.err, c.err);
    }
}

} // namespace
