// The general grammar: precedence, negation runs, groups, the order of the
// primary rules, evaluation without short-circuit, and argument vectors as
// long as the system passes, which must never cost a signal.
// SPDX-License-Identifier: ISC
#include <gtest/gtest.h>

#include "rows.h"

namespace {

const cli_case precedence[] = {
    // "-a" binds tighter than "-o": x OR ("" AND "").
    {{"x", "-o", "", "-a", ""}, 0, ""},
    {{"", "-a", "x", "-o", "x"}, 0, ""},
    {{"", "-a", "x", "-o", "", "-a", "x"}, 1, ""},
    {{"x", "-a", "x", "-a", "x", "-a", ""}, 1, ""},
    {{"", "-o", "", "-o", "", "-o", "x"}, 0, ""},
    // "!" negates the one primary after its run, not the conjunction.
    {{"!", "x", "-o", "y", "-a", "z"}, 0, ""},
    {{"!", "", "-a", "", "-o", ""}, 1, ""},
    {{"!", "!", "x", "-a", "y"}, 0, ""},
    {{"!", "!", "!", "x", "-o", ""}, 1, ""},
    {{"!", "!", "!", "", "-a", "x"}, 0, ""},
    {{"x", "-a", "!", "", "-a", "!", "!", "y"}, 0, ""},
    // Only whole elements are special; these are plain strings.
    {{"!x", "-a", "((", "-a", "-ab"}, 0, ""},
    {{"x", "-a", "-", "-o", "y"}, 0, ""},
    {{"x", "-a", ")"}, 0, ""},
    {{"x", "-a", ""}, 1, ""},
};

TEST(Grammar, PrecedenceAndNegation)
{
    for (const cli_case &c : precedence)
        check_both_names(c);
}

const cli_case groups[] = {
    {{"!", "(", "x", "-o", "y", ")"}, 1, ""},
    {{"(", "(", "x", ")", ")"}, 0, ""},
    {{"(", "x", "-o", "", ")", "-a", ""}, 1, ""},
    {{"(", "", "-a", "x", ")", "-o", "(", "x", ")"}, 0, ""},
    {{"(", "", ")", "-o", "!", "(", "", ")"}, 0, ""},
    // What was folded before a group survives it: a false conjunct, a true
    // disjunct.
    {{"", "-a", "(", "x", ")"}, 1, ""},
    {{"", "-a", "(", "x", "-o", "y", ")", "-a", "x", "-o", ""}, 1, ""},
    {{"x", "-o", "", "-a", "(", "x", ")"}, 0, ""},
    // "(" starts a group even before an operator: a group around "=".
    {{"(", "=", ")", "-a", "x"}, 0, ""},
    {{"(", "x", "-a", "y", ")", "z"}, 1, "too many arguments\n"},
    {{"(", "x", "y"}, 1, "')' expected, found y\n"},
    {{"(", "x", ")", ")", "-a", "x"}, 1, "too many arguments\n"},
    // A ")" where a primary must begin is a string.
    {{"x", "-a", "(", ")", ")"}, 0, ""},
    {{"(", "x", "-o", "y", "w", ")"}, 1, "')' expected, found w\n"},
    {{"x", "-a", "y", "-o", "("}, 1, "argument expected\n"},
};

TEST(Grammar, Groups)
{
    for (const cli_case &c : groups)
        check_both_names(c);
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
    for (const std::vector<std::string> &args : open_groups) {
        check("verit", {args, 1, "')' expected\n"});
        std::vector<std::string> bracketed = args;
        bracketed.push_back("]");
        check("[", {bracketed, 1, "')' expected, found ]\n"});
    }
}

const cli_case primary_rules[] = {
    // A binary operator one element on wins over a unary predicate.
    {{"-n", "=", "-n", "-a", "x"}, 0, ""},
    {{"-z", "!=", "-z", "-o", ""}, 1, ""},
    // The "-l" form is a primary of its own.
    {{"-l", "abc", "-eq", "3", "-a", "x"}, 0, ""},
    {{"x", "-a", "-l", "abc", "-eq", "3"}, 0, ""},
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
    {{"x", "-a", "-n", "-o"}, 0, ""},
    {{"x", "-a", "-z", "("}, 1, ""},
    {{"x", "-a", "-n"}, 1, "argument expected\n"},
    // Missing operands where an expression or a primary must begin.
    {{"x", "-a", "y", "-o", "!"}, 1, "argument expected\n"},
    {{"x", "-a", "!", "!"}, 1, "argument expected\n"},
    {{"x", "-o", "y", "-a"}, 1, "argument expected\n"},
    {{"x", "-a", "y", "-o", "z", "w"}, 1, "too many arguments\n"},
};

TEST(Grammar, PrimaryRules)
{
    for (const cli_case &c : primary_rules)
        check_both_names(c);
}

// Both sides of every connective are evaluated, so a fault on the right is
// reported however the left side came out.
const cli_case no_short_circuit[] = {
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
    for (const cli_case &c : no_short_circuit)
        check_both_names(c);
}

// ---- Argument vectors near the system's limit ----
//
// The kernel passes about 2 MiB of arguments and their pointers under the
// default 8 MiB stack: some 10 bytes an element, so a 200,001-element chain
// fits when its operands are empty, and an all-"x" one of 190,001 elements.
// A Windows command line holds at most 32,767 characters and a DOS
// environment 32 KiB, so these vectors are POSIX only; the Windows and DOS
// tables keep the nesting bound.

class LongVectors : public testing::Test {
  protected:
    void
    SetUp() override
    {
        if (target_is_windows())
            GTEST_SKIP() << "POSIX only: a Windows command line holds at most "
                            "32,767 characters";
        if (target_is_dos())
            GTEST_SKIP() << "POSIX only: DOS passes a long vector in an "
                            "environment of at most 32 KiB (Dos.NestingBound)";
    }
};

std::vector<std::string>
repeat(size_t n, std::vector<std::string> unit)
{
    std::vector<std::string> v;
    v.reserve(n * unit.size());
    for (size_t i = 0; i < n; ++i)
        v.insert(v.end(), unit.begin(), unit.end());
    return v;
}

std::vector<std::string>
join(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// n groups, one inside the other, around the elements inside.
std::vector<std::string>
nested(size_t n, const std::vector<std::string> &inside,
       const std::vector<std::string> &opener = {"("})
{
    return join(join(repeat(n, opener), inside), repeat(n, {")"}));
}

struct long_case {
    std::string label;
    std::vector<std::string> args;
    int status;
    std::string err;
};

std::vector<long_case>
long_chains()
{
    std::vector<std::string> last_x = chain(100001, "-o", "");
    last_x.back() = "x";
    std::vector<std::string> first_empty = chain(95001, "-a", "x");
    first_empty.front() = "";
    std::vector<std::string> last_empty = chain(95001, "-a", "x");
    last_empty.back() = "";
    std::vector<std::string> last_bad = chain(100001, "-a", "");
    last_bad.back() = "-q";
    std::vector<std::string> two_bad = chain(100001, "-a", "");
    two_bad[2] = "-q";
    two_bad[two_bad.size() - 3] = "-y";
    // Operands stand at even indices, connectives at odd ones.
    std::vector<std::string> mixed = chain(100001, "-o", "");
    mixed[100001] = "-a";  // ... -o "" -a "" -o ...: still all false
    std::vector<std::string> mixed_true = mixed;
    mixed_true[100000] = "x";
    mixed_true[100002] = "x";
    return {
        {"-o chain of 200,001, all empty", chain(100001, "-o", ""), 1, ""},
        {"-o chain of 200,001, only the last true", last_x, 0, ""},
        {"-a chain of 200,001, all empty", chain(100001, "-a", ""), 1, ""},
        {"-a chain of 190,001, all true", chain(95001, "-a", "x"), 0, ""},
        {"-a chain of 190,001, the first false", first_empty, 1, ""},
        {"-a chain of 190,001, the last false", last_empty, 1, ""},
        {"-a and -o mixed, 200,001, all false", mixed, 1, ""},
        {"-a and -o mixed, 200,001, one conjunction true", mixed_true, 0, ""},
        {"-a chain of 200,001 ending in a bad predicate", last_bad, 1,
         "-q: unary operator expected\n"},
        {"-a chain of 200,001 with two bad predicates", two_bad, 1,
         "-q: unary operator expected\n"},
        {"-o chain of x, then a bad integer",
         join(chain(95000, "-o", "x"), {"-o", "a", "-eq", "1"}), 1,
         "integer expression expected before -eq\n"},
        {"-a chain of 200,000 ending in -a",
         join(chain(100000, "-a", ""), {"-a"}), 1, "argument expected\n"},
    };
}

std::vector<long_case>
long_negations()
{
    return {
        {"100,000 \"!\" then x", join(repeat(100000, {"!"}), {"x"}), 0, ""},
        {"100,001 \"!\" then x", join(repeat(100001, {"!"}), {"x"}), 1, ""},
        {"100,000 \"!\" then empty", join(repeat(100000, {"!"}), {""}), 1, ""},
        {"190,000 \"!\" then x", join(repeat(190000, {"!"}), {"x"}), 0, ""},
        {"190,000 \"!\" and nothing after", repeat(190000, {"!"}), 1,
         "argument expected\n"},
    };
}

std::vector<long_case>
deep_groups()
{
    std::vector<std::string> side_by_side = nested(1000, {"x"});
    for (int i = 0; i < 49; ++i)
        side_by_side = join(join(side_by_side, {"-a"}), nested(1000, {"x"}));
    return {
        {"1000 nested groups around x", nested(1000, {"x"}), 0, ""},
        {"1000 nested groups around empty", nested(1000, {""}), 1, ""},
        {"1000 nested groups around a conjunction",
         nested(1000, {"x", "-a", "-l", "abc", "-eq", "3"}), 0, ""},
        {"1000 nested \"! (\" around x", nested(1000, {"x"}, {"!", "("}), 0,
         ""},
        {"999 nested \"! (\" around x", nested(999, {"x"}, {"!", "("}), 1, ""},
        {"1000 nested \"( !\" around empty", nested(1000, {""}, {"(", "!"}),
         1, ""},
        {"50 runs of 1000 nested groups joined by -a", side_by_side, 0, ""},
        {"1001 nested groups around x", nested(1001, {"x"}), 1,
         "expression nested too deeply\n"},
        {"1001 nested \"! (\" around x", nested(1001, {"x"}, {"!", "("}), 1,
         "expression nested too deeply\n"},
        {"1000 nested groups left open", join(repeat(1000, {"("}), {"x"}), 1,
         "')' expected\n"},
        {"150,000 \"(\"", repeat(150000, {"("}), 1,
         "expression nested too deeply\n"},
        {"100,000 \"! (\"", repeat(100000, {"!", "("}), 1,
         "expression nested too deeply\n"},
    };
}

void
check_long(const std::string &argv0, const long_case &c)
{
    check(argv0, {c.args, c.status, c.err}, {},
          c.label + " (" + std::to_string(c.args.size()) + " elements)");
}

TEST_F(LongVectors, ChainsAreLoops)
{
    for (const long_case &c : long_chains())
        check_long("verit", c);
}

// Under the default stack even a recursive chain of the longest vector the
// kernel passes may survive; a small stack shows whether chains cost stack.
// 256 KiB of stack still admits 128 KiB of arguments: some 12,000 elements.
TEST_F(LongVectors, ChainsNeedNoStack)
{
    if (under_launcher())
        GTEST_SKIP() << stack_limit_unjudged;
    std::vector<std::string> last_x = chain(6001, "-o", "");
    last_x.back() = "x";
    std::vector<std::string> last_bad = chain(6001, "-a", "");
    last_bad.back() = "-q";
    const long_case cases[] = {
        {"-a chain of 12,001, all empty", chain(6001, "-a", ""), 1, ""},
        {"-a chain of 12,001, all true", chain(6001, "-a", "x"), 0, ""},
        {"-o chain of 12,001, only the last true", last_x, 0, ""},
        {"-a chain of 12,001 ending in a bad predicate", last_bad, 1,
         "-q: unary operator expected\n"},
    };
    run_options small;
    small.stack_limit = 256 * 1024;
    for (const long_case &c : cases)
        check("verit", {c.args, c.status, c.err}, small, c.label);
}

TEST_F(LongVectors, NegationRunsAreLoops)
{
    for (const long_case &c : long_negations())
        check_long("verit", c);
}

TEST_F(LongVectors, GroupNestingIsBounded)
{
    for (const long_case &c : deep_groups())
        check_long("verit", c);
}

TEST_F(LongVectors, BracketForm)
{
    std::vector<std::string> last_x = chain(100001, "-o", "");
    last_x.back() = "x";
    std::vector<long_case> cases = {
        {"-o chain of 200,001, only the last true", last_x, 0, ""},
        {"1000 nested groups around x", nested(1000, {"x"}), 0, ""},
        {"1000 nested groups left open", join(repeat(1000, {"("}), {"x"}), 1,
         "')' expected, found ]\n"},
        {"150,000 \"(\"", repeat(150000, {"("}), 1,
         "expression nested too deeply\n"},
    };
    for (long_case &c : cases) {
        c.args.push_back("]");
        check_long("[", c);
    }
}

} // namespace
