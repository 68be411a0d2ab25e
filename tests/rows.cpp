// The row checker shared by the table-driven process tests.
// SPDX-License-Identifier: ISC
#include "rows.h"

#include <gtest/gtest.h>

void
check(const std::string &argv0, const cli_case &c, const run_options &base,
      const std::string &label)
{
    SCOPED_TRACE(argv0 + " " + (label.empty() ? show_args(c.args) : label));
    run_options o = base;
    o.argv0 = argv0;
    run_result r = run(c.args, o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err.empty() ? "" : argv0 + ": " + c.err);
    EXPECT_EQ(r.out, "");
}

void
check_both_names(const cli_case &c)
{
    check("verit", c);
    cli_case bracketed = c;
    bracketed.args.push_back("]");
    check("[", bracketed);
}

std::vector<std::string>
chain(size_t operands, const std::string &op, const std::string &each)
{
    std::vector<std::string> v;
    v.reserve(2 * operands);
    for (size_t i = 0; i < operands; ++i) {
        if (i)
            v.push_back(op);
        v.push_back(each);
    }
    return v;
}
