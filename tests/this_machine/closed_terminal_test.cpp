// The exit-time check on a terminal of this machine whose other side has
// gone: the texts are lost, and the run says so.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "rows.h"
#include "support.h"

namespace {

// Every line of the help text is a write that fails once the terminal's
// other side is gone; whether the close then fails too is the C library's
// affair, so the system's text is optional here.
TEST(ExitCheck, TerminalWhoseOtherSideIsClosed)
{
    pty_pair pty;
    if (!pty.open_pair())
        GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    pty.close_master();

    run_options o;
    o.stdout_fd = pty.slave;
    const std::string head = "verit: write error";
    for (std::string option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        run_result r = run({option}, o);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        ASSERT_EQ(r.err.rfind(head, 0), 0u) << r.err;
        std::string rest = r.err.substr(head.size());
        EXPECT_TRUE(rest == "\n"
                    || (rest.size() > 3 && rest.substr(0, 2) == ": "
                        && rest.find('\n') == rest.size() - 1))
            << r.err;
    }
    check({
        {{"x"}, 0},
        {{""}, 1},
    }, o);
}

} // namespace
