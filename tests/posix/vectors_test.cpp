// Argument vectors as long as the kernel passes, which must never cost a
// signal: long chains and groups, the longest argument, vectors at ARG_MAX.
// SPDX-License-Identifier: ISC
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"
#include "vector_limits.h"

namespace {

// ---- Vectors near the system's limit ----
//
// A Windows command line holds at most 32,767 characters and a DOS
// environment 32 KiB, so these are for POSIX alone; the Windows and DOS
// tests keep the nesting bound.
//
// The kernel passes about 2 MiB of arguments and their pointers under the
// default 8 MiB stack: some 10 bytes an element, so a 200,001-element chain
// fits when its operands are empty, and an all-"x" one of 190,001 elements.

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

TEST(LongVectors, ChainsAreLoops)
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
    check({
        labelled("-o chain of 200,001, all empty",
                 {chain(100001, "-o", ""), 1}),
        labelled("-o chain of 200,001, only the last true", {last_x, 0}),
        labelled("-a chain of 200,001, all empty",
                 {chain(100001, "-a", ""), 1}),
        labelled("-a chain of 190,001, all true", {chain(95001, "-a", "x"), 0}),
        labelled("-a chain of 190,001, the first false", {first_empty, 1}),
        labelled("-a chain of 190,001, the last false", {last_empty, 1}),
        labelled("-a and -o mixed, 200,001, all false", {mixed, 1}),
        labelled("-a and -o mixed, 200,001, one conjunction true",
                 {mixed_true, 0}),
        labelled("-a chain of 200,001 ending in a bad predicate",
                 {last_bad, 1, "-q: unary operator expected\n"}),
        labelled("-a chain of 200,001 with two bad predicates",
                 {two_bad, 1, "-q: unary operator expected\n"}),
        labelled("-o chain of x, then a bad integer",
                 {join(chain(95000, "-o", "x"), {"-o", "a", "-eq", "1"}), 1,
                  "integer expression expected before -eq\n"}),
        labelled("-a chain of 200,000 ending in -a",
                 {join(chain(100000, "-a", ""), {"-a"}), 1,
                  "argument expected\n"}),
    });
}

TEST(LongVectors, NegationRunsAreLoops)
{
    check({
        labelled("100,000 \"!\" then x",
                 {join(repeat(100000, {"!"}), {"x"}), 0}),
        labelled("100,001 \"!\" then x",
                 {join(repeat(100001, {"!"}), {"x"}), 1}),
        labelled("100,000 \"!\" then empty",
                 {join(repeat(100000, {"!"}), {""}), 1}),
        labelled("190,000 \"!\" then x",
                 {join(repeat(190000, {"!"}), {"x"}), 0}),
        labelled("190,000 \"!\" and nothing after",
                 {repeat(190000, {"!"}), 1, "argument expected\n"}),
    });
}

TEST(LongVectors, GroupNestingIsBounded)
{
    std::vector<std::string> side_by_side = nested(1000, {"x"});
    for (int i = 0; i < 49; ++i)
        side_by_side = join(join(side_by_side, {"-a"}), nested(1000, {"x"}));
    const std::string too_deep = "expression nested too deeply\n";
    check({
        labelled("1000 nested groups around x", {nested(1000, {"x"}), 0}),
        labelled("1000 nested groups around empty", {nested(1000, {""}), 1}),
        labelled("1000 nested groups around a conjunction",
                 {nested(1000, {"x", "-a", "-l", "abc", "-eq", "3"}), 0}),
        labelled("1000 nested \"! (\" around x",
                 {nested(1000, {"x"}, {"!", "("}), 0}),
        labelled("999 nested \"! (\" around x",
                 {nested(999, {"x"}, {"!", "("}), 1}),
        labelled("1000 nested \"( !\" around empty",
                 {nested(1000, {""}, {"(", "!"}), 1}),
        labelled("50 runs of 1000 nested groups joined by -a",
                 {side_by_side, 0}),
        labelled("1001 nested groups around x",
                 {nested(1001, {"x"}), 1, too_deep}),
        labelled("1001 nested \"! (\" around x",
                 {nested(1001, {"x"}, {"!", "("}), 1, too_deep}),
        labelled("1000 nested groups left open",
                 {join(repeat(1000, {"("}), {"x"}), 1, "')' expected\n"}),
        labelled("150,000 \"(\"", {repeat(150000, {"("}), 1, too_deep}),
        labelled("100,000 \"! (\"", {repeat(100000, {"!", "("}), 1, too_deep}),
    });
}

TEST(LongVectors, BracketForm)
{
    std::vector<std::string> last_x = chain(100001, "-o", "");
    last_x.back() = "x";
    std::vector<row> rows = {
        labelled("-o chain of 200,001, only the last true", {last_x, 0}),
        labelled("1000 nested groups around x", {nested(1000, {"x"}), 0}),
        labelled("1000 nested groups left open",
                 {join(repeat(1000, {"("}), {"x"}), 1,
                  "')' expected, found ]\n"}),
        labelled("150,000 \"(\"",
                 {repeat(150000, {"("}), 1, "expression nested too deeply\n"}),
    };
    for (row &r : rows)
        r.args.push_back("]");
    check(rows, named("["));
}

// ---- Sizes at the kernel's limits ----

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
    // A whole mebibyte is more than the kernel takes for one argument.
    EXPECT_THROW(run({std::string(1 << 20, 'x')}), std::runtime_error);
    const size_t n = largest_single_argument();
    RecordProperty("largest_single_argument", (int)n);
    printf("largest single argument the kernel accepts: %zu bytes\n", n);
    ASSERT_GE(n, 4096u);

    const std::string big(n, 'x');
    const std::string nines(n, '9');
    const std::string one = std::string(n - 1, '0') + "1";
    check({
        {{big}, 0},
        {{"-n", big}, 0},
        {{"-z", big}, 1},
        {{big, "=", big}, 0},
        {{big, "!=", big}, 1},
        {{"-l", big, "-eq", std::to_string(n)}, 0},
        {{"-l", big, "=", std::to_string(n)}, 0},
        {{one, "-eq", "1"}, 0},
        {{nines, "-eq", std::to_string(nines_wrapped(n))}, 0},
        {{big, "-eq", "0"}, 1, "integer expression expected before -eq\n"},
        {{"-e", big}, 1},
        {{"-x", big}, 1},
        {{big, "-nt", big}, 1},
        {{"x", big, "z"}, 1, big + ": binary operator expected\n"},
    });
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
    const size_t limit = (size_t)sysconf(_SC_ARG_MAX);
    const size_t slack = 4096;

    // A flat chain: true, and just over the limit it cannot be started.
    std::vector<std::string> flat;
    fill_with_chain(flat, limit, slack);
    EXPECT_GT(flat.size(), limit / 20);
    check({flat, 0});
    std::vector<std::string> over = flat;
    over.insert(over.end(), 2 * slack / 10, "-a");
    EXPECT_THROW(run(over), std::runtime_error);

    // 1000 groups open at once around the rest of the vector.
    std::vector<std::string> deep(1000, "(");
    fill_with_chain(deep, limit, slack, std::vector<std::string>(1000, ")"));
    check({deep, 0});
    deep.push_back("]");
    check({deep, 0}, named("["));

    // "!" before each of the 1000 groups: an even number of negations.
    std::vector<std::string> negated = repeat(1000, {"!", "("});
    fill_with_chain(negated, limit, slack,
                    std::vector<std::string>(1000, ")"));
    check({negated, 0});

    // Nothing but "(" up to the limit ends in the nesting diagnostic.
    const size_t n = (limit - slack) / (2 + sizeof(char *));
    check({std::vector<std::string>(n, "("), 1,
           "expression nested too deeply\n"});
    // A "!" run of the same length: n "!" and one operand.
    std::vector<std::string> bangs(n - 1, "!");
    bangs.push_back("x");
    check({bangs, (n - 1) % 2 == 0 ? 0 : 1});
    // No short-circuit: the last element of a long "-o" chain is evaluated.
    std::vector<std::string> ored;
    fill_with_chain(ored, limit, slack, {"-o", "5", "-eq", "y"}, "-o");
    check({ored, 1, "integer expression expected after -eq\n"});
}

} // namespace
