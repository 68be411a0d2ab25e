// The exit-time output check: text that could not be delivered to stdout
// turns into "write error" and status 1; other runs keep their own answer.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"

namespace {

// The evaluator writes nothing on stdout, so where it points cannot matter.
const std::vector<row> evaluations = {
    {{}, 1},
    {{"x"}, 0},
    {{""}, 1},
    {{"x", "=", "y"}, 1},
    {{"-t"}, 1},
    {{"-e", "/"}, 0},
    {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
    {{"--help", "x"}, 1, "argument expected\n"},
};

// Runs whose text is lost: status 1, and the one line that says so, with
// the system's text for ERRNUM.
void
check_lost_text(const std::vector<std::vector<std::string>> &vectors,
                const run_options &base, int errnum)
{
    for (const std::vector<std::string> &args : vectors) {
        SCOPED_TRACE(base.argv0 + " " + show_args(args));
        run_result r = run(args, base);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(is_write_error(r.err, base.argv0, errnum)) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(ExitCheck, FullDevice)
{
    run_options o;
    o.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(o.stdout_fd, 0) << "/dev/full: " << strerror(errno);
    check_lost_text({{"--help"}, {"--version"}, {"--he"}, {"--v"}}, o, ENOSPC);
    check(evaluations, o);

    o.argv0 = "[";
    check_lost_text({{"--help", "]"}, {"--version", "]"}, {"--version"}}, o,
                    ENOSPC);
    check({{"x", "]"}, 0}, o);
    close(o.stdout_fd);
}

TEST(ExitCheck, StdoutClosed)
{
    run_options o;
    o.close_stdout = true;
    check(evaluations, o);
    check_lost_text({{"--help"}, {"--version"}}, o, EBADF);
}

} // namespace
