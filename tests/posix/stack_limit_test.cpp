// Long chains under a small stack limit, set by whoever started verit: they
// may not cost stack that grows with the vector.
// SPDX-License-Identifier: ISC
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"

namespace {

// A build with an emulator leaves this file out; the test still skips under
// one given in the environment, which sizes the stack of the program it runs
// itself.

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
