// The check that runs the rows of the tests' tables.
// SPDX-License-Identifier: ISC
#include "rows.h"

#include <string.h>

#include <gtest/gtest.h>

#include "target.h"

// The run as a failure names it: its name and vector, and where it ran.
static std::string
shown_run(const std::vector<std::string> &args, const run_options &o)
{
    std::string text = show_vector(o.argv0, args);
    if (!o.cwd.empty())
        text += " in " + o.cwd;
    if (o.uid != (uid_t)-1)
        text += " as uid " + std::to_string(o.uid);
    return text;
}

void
check(const row &r, const run_options &base, const row_runner &how)
{
    run_options o = r.options ? *r.options : base;
    // Only a diagnostic names the program, and it names it as it was
    // started: any name of the row's form will do.
    o.any_name = o.any_name || r.out.empty();
    SCOPED_TRACE(shown_run(r.args, o)
                 + (r.label.empty() ? "" : " (" + r.label + ")"));
    run_result got = how(r.args, o);
    const std::string &name = got.name.empty() ? o.argv0 : got.name;
    EXPECT_EQ(got.signal, 0);
    EXPECT_EQ(got.status, r.status);
    EXPECT_EQ(got.out, r.out);
    EXPECT_EQ(got.err, r.err.empty() ? "" : name + ": " + r.err);
}

row
labelled(const std::string &label, row r)
{
    r.label = label;
    return r;
}

void
check(const std::vector<row> &rows, const run_options &base,
      const row_runner &how)
{
    for (const row &r : rows)
        check(r, base, how);
}

void
check_both_names(const row &r)
{
    check(r);
    row bracketed = r;
    bracketed.args.push_back("]");
    check(bracketed, named("["));
}

run_options
named(const std::string &argv0)
{
    run_options o;
    o.argv0 = argv0;
    return o;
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

bool
is_write_error(const std::string &err, const std::string &name, int errnum)
{
    const std::string head = name + ": write error";
    return err == head + ": " + strerror(errnum) + "\n"
           || (target_is_windows() && err == head + "\n");
}
