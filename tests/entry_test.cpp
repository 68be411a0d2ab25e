// Entry and argument-count rules: operand counts, both invocation forms and
// leftover arguments.
#include <gtest/gtest.h>

#include "run.h"

namespace {

struct cli_case {
    std::vector<std::string> args;
    int status;
    std::string err;  // without the "verit: " prefix
};

void
check(const std::string &argv0, const cli_case &c)
{
    SCOPED_TRACE(argv0 + " " + show_args(c.args));
    run_result r = run_as(argv0, c.args);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err.empty() ? "" : argv0 + ": " + c.err);
    EXPECT_EQ(r.out, "");
}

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
    for (std::string name : {"/usr/bin/[", "./[", "[.exe", "[[", "verit"}) {
        check(name, {{"x", "]"}, 1, "argument expected\n"});
        check(name, {{"]"}, 0, ""});
    }
}

} // namespace
