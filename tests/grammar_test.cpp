// The general grammar: precedence, negation runs, groups, the order of the
// primary rules and evaluation without short-circuit.
// SPDX-License-Identifier: ISC
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"

namespace {

const std::vector<row> precedence = {
    // "-a" binds tighter than "-o": x OR ("" AND "").
    {{"x", "-o", "", "-a", ""}, 0},
    {{"", "-a", "x", "-o", "x"}, 0},
    {{"", "-a", "x", "-o", "", "-a", "x"}, 1},
    {{"x", "-a", "x", "-a", "x", "-a", ""}, 1},
    {{"", "-o", "", "-o", "", "-o", "x"}, 0},
    // "!" negates the one primary after its run, not the conjunction.
    {{"!", "x", "-o", "y", "-a", "z"}, 0},
    {{"!", "", "-a", "", "-o", ""}, 1},
    {{"!", "!", "x", "-a", "y"}, 0},
    {{"!", "!", "!", "x", "-o", ""}, 1},
    {{"!", "!", "!", "", "-a", "x"}, 0},
    {{"x", "-a", "!", "", "-a", "!", "!", "y"}, 0},
    // Only whole elements are special; these are plain strings.
    {{"!x", "-a", "((", "-a", "-ab"}, 0},
    {{"x", "-a", "-", "-o", "y"}, 0},
    {{"x", "-a", ")"}, 0},
    {{"x", "-a", ""}, 1},
};

TEST(Grammar, PrecedenceAndNegation)
{
    for (const row &r : precedence)
        check_both_names(r);
}

const std::vector<row> groups = {
    {{"!", "(", "x", "-o", "y", ")"}, 1},
    {{"(", "(", "x", ")", ")"}, 0},
    {{"(", "x", "-o", "", ")", "-a", ""}, 1},
    {{"(", "", "-a", "x", ")", "-o", "(", "x", ")"}, 0},
    {{"(", "", ")", "-o", "!", "(", "", ")"}, 0},
    // What was folded before a group survives it: a false conjunct, a true
    // disjunct.
    {{"", "-a", "(", "x", ")"}, 1},
    {{"", "-a", "(", "x", "-o", "y", ")", "-a", "x", "-o", ""}, 1},
    {{"x", "-o", "", "-a", "(", "x", ")"}, 0},
    // "(" starts a group even before an operator: a group around "=".
    {{"(", "=", ")", "-a", "x"}, 0},
    {{"(", "x", "-a", "y", ")", "z"}, 1, "too many arguments\n"},
    {{"(", "x", "y"}, 1, "')' expected, found y\n"},
    {{"(", "x", ")", ")", "-a", "x"}, 1, "too many arguments\n"},
    // A ")" where a primary must begin is a string.
    {{"x", "-a", "(", ")", ")"}, 0},
    {{"(", "x", "-o", "y", "w", ")"}, 1, "')' expected, found w\n"},
    {{"x", "-a", "y", "-o", "("}, 1, "argument expected\n"},
};

TEST(Grammar, Groups)
{
    for (const row &r : groups)
        check_both_names(r);
}

// A group left open at the end of the arguments: the ordinary vector ends
// in its null element, the bracket form in the closing "]".
TEST(Grammar, GroupOpenAtTheEnd)
{
    const std::vector<std::vector<std::string>> open_groups = {
        {"(", "x", "-a", "y"},
        {"(", "(", "x"},
        {"(", "a", "=", "a"},
        {"!", "(", "x", "-o", "y"},
        {"(", "!", ")", "-a", "x"},  // the ")" is the operand of "!"
    };
    std::vector<row> ordinary, bracketed;
    for (const std::vector<std::string> &args : open_groups) {
        ordinary.push_back({args, 1, "')' expected\n"});
        bracketed.push_back({args, 1, "')' expected, found ]\n"});
        bracketed.back().args.push_back("]");
    }
    check(ordinary);
    check(bracketed, named("["));
}

const std::vector<row> primary_rules = {
    // A binary operator one element on wins over a unary predicate.
    {{"-n", "=", "-n", "-a", "x"}, 0},
    {{"-z", "!=", "-z", "-o", ""}, 1},
    // The "-l" form is a primary of its own.
    {{"-l", "abc", "-eq", "3", "-a", "x"}, 0},
    {{"x", "-a", "-l", "abc", "-eq", "3"}, 0},
    // A binary form needs its three elements: y is a string, "=" is left.
    {{"x", "-a", "y", "="}, 1, "too many arguments\n"},
    // The "-l" form needs four; short of them "-l" is no predicate letter.
    {{"x", "-a", "-l", "y", "="}, 1, "-l: unary operator expected\n"},
    {{"x", "-a", "-l"}, 1, "-l: unary operator expected\n"},
    {{"x", "-a", "-q", "-o", "y"}, 1, "-q: unary operator expected\n"},
    {{"x", "-a", "--", "-o", "y"}, 1, "--: unary operator expected\n"},
    {{"x", "-o", "-Q", "-o", "y"}, 1, "-Q: unary operator expected\n"},
    // A predicate takes the next element, whatever it is.
    {{"-f", "-a", "x"}, 1, "too many arguments\n"},
    {{"x", "-a", "-n", "-o"}, 0},
    {{"x", "-a", "-z", "("}, 1},
    {{"x", "-a", "-n"}, 1, "argument expected\n"},
    // Missing operands where an expression or a primary must begin.
    {{"x", "-a", "y", "-o", "!"}, 1, "argument expected\n"},
    {{"x", "-a", "!", "!"}, 1, "argument expected\n"},
    {{"x", "-o", "y", "-a"}, 1, "argument expected\n"},
    {{"x", "-a", "y", "-o", "z", "w"}, 1, "too many arguments\n"},
};

TEST(Grammar, PrimaryRules)
{
    for (const row &r : primary_rules)
        check_both_names(r);
}

// Both sides of every connective are evaluated, so a fault on the right is
// reported however the left side came out.
const std::vector<row> no_short_circuit = {
    {{"x", "-o", "a", "-eq", "1"}, 1,
     "integer expression expected before -eq\n"},
    {{"", "-a", "a", "-eq", "1"}, 1,
     "integer expression expected before -eq\n"},
    {{"", "-a", "x", "-o", "-q"}, 1, "-q: unary operator expected\n"},
    {{"x", "-o", "(", "x", "y", ")"}, 1, "')' expected, found y\n"},
    // The first fault from the left is the one reported.
    {{"", "-a", "-q", "-a", "1", "-eq", "a"}, 1,
     "-q: unary operator expected\n"},
    {{"x", "-o", "1", "-lt", "b", "-o", "-q"}, 1,
     "integer expression expected after -lt\n"},
};

TEST(Grammar, NoShortCircuit)
{
    for (const row &r : no_short_circuit)
        check_both_names(r);
}

} // namespace
