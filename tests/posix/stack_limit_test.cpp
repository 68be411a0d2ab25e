// Deep groups and long chains under a small stack limit, set by whoever
// started verit: neither may cost stack that grows with the vector.
// SPDX-License-Identifier: ISC
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"
#include "vector_limits.h"

namespace {

// A build with an emulator leaves this file out; each test still skips
// under one given in the environment, which sizes the stack of the program
// it runs itself.

// Open groups cost no stack, so a small stack limit still evaluates all
// 1000 of them. Only limits of at least four times the vector are judged:
// that is what the kernel keeps for a program beside its arguments at the
// usual sizes, while under 512 KiB it passes 128 KiB of arguments anyway
// and leaves no program a safe start.
TEST(Sizes, DeepNestingUnderSmallStackLimits)
{
    if (under_launcher())
        GTEST_SKIP() << stack_limit_unjudged;
    std::vector<std::string> deep(1000, "(");
    deep.push_back("x");
    deep.insert(deep.end(), 1000, ")");
    std::vector<std::string> negated;
    for (int i = 0; i < 1000; ++i) {
        negated.push_back("!");
        negated.push_back("(");
    }
    negated.push_back("x");
    negated.insert(negated.end(), 1000, ")");
    int judged = 0;
    for (size_t kib : {64, 96, 128, 160, 192, 256, 384, 512}) {
        SCOPED_TRACE(std::to_string(kib) + " KiB of stack");
        run_options o;
        o.stack_limit = kib * 1024;
        for (const auto *args : {&deep, &negated}) {
            if (4 * vector_cost(*args, o) > o.stack_limit)
                continue;
            ++judged;
            check({*args, 0}, o);
        }
        check({{"(", "(", "x", ")", ")"}, 0}, o);
    }
    EXPECT_GE(judged, 8);
}

// Under the default stack even a recursive chain of the longest vector the
// kernel passes may survive; a small stack shows whether chains cost stack.
// 256 KiB of stack still admits 128 KiB of arguments: some 12,000 elements.
TEST(LongVectors, ChainsNeedNoStack)
{
    if (under_launcher())
        GTEST_SKIP() << stack_limit_unjudged;
    std::vector<std::string> last_x = chain(6001, "-o", "");
    last_x.back() = "x";
    std::vector<std::string> last_bad = chain(6001, "-a", "");
    last_bad.back() = "-q";
    const struct {
        const char *label;
        row r;
    } rows[] = {
        {"-a chain of 12,001, all empty", {chain(6001, "-a", ""), 1}},
        {"-a chain of 12,001, all true", {chain(6001, "-a", "x"), 0}},
        {"-o chain of 12,001, only the last true", {last_x, 0}},
        {"-a chain of 12,001 ending in a bad predicate",
         {last_bad, 1, "-q: unary operator expected\n"}},
    };
    run_options small;
    small.stack_limit = 256 * 1024;
    for (const auto &l : rows) {
        SCOPED_TRACE(l.label);
        check(l.r, small);
    }
}

} // namespace
