// Skipped cases leave their reason where ctest shows it: each skip appends
// one line, "Suite.Case: reason", to the file VERIT_SKIP_LOG names, and
// ctest prints that file after its summary (cmake/skipped_tests.cmake).
// SPDX-License-Identifier: ISC
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

class skip_logger : public testing::EmptyTestEventListener {
    std::string reason;

    void
    OnTestStart(const testing::TestInfo &) override
    {
        reason.clear();
    }

    void
    OnTestPartResult(const testing::TestPartResult &part) override
    {
        if (part.skipped())
            reason = part.message();
    }

    // One write of one line, so that cases run at once in several
    // processes never mix their lines.
    void
    OnTestEnd(const testing::TestInfo &test) override
    {
        const char *log = getenv("VERIT_SKIP_LOG");
        if (log == nullptr || *log == '\0' || !test.result()->Skipped())
            return;
        std::string line = std::string(test.test_suite_name()) + "."
                           + test.name() + ": ";
        for (char c : reason.empty() ? std::string("no reason given") : reason)
            line += c == '\n' ? ' ' : c;
        line += '\n';
        int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        if (write(fd, line.data(), line.size()) < 0) {
            // Nothing to do: the case's own output still holds the reason.
        }
        close(fd);
    }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new skip_logger);
    return true;
}();

}  // namespace
