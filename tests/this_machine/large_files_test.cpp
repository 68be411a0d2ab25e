// Files beyond what 32 bits hold: a sparse file of 3 GiB, and files dated
// before 1970, after 2038 and after 2106.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"
#include "support.h"

namespace {

// The size and status predicates ask about the big file, the time
// comparisons about the dated ones. A build with 32-bit sizes or times
// fails to stat them and answers false.

struct dated_file {
    const char *name;
    time_t when;
};

// Modification times in seconds, in order: 1969-07-20 20:17 UTC, 2020-01-01,
// 2037-12-31 23:59:59 (the last year a signed 32-bit time reaches),
// 2039-01-01 and 2106-12-31 (past an unsigned 32-bit time too).
constexpr dated_file dated[] = {
    {"y1969", -14182980},
    {"y2020", 1577836800},
    {"y2037", 2145916799},
    {"y2039", 2177452800},
    {"y2106", 4323196800},
};

constexpr off_t big_size = (off_t)3 << 30;

class LargeFiles : public testing::Test {
  protected:
    static std::optional<temp_folder> dir;
    // Why a part of the fixture could not be made here, else empty.
    static std::string no_big_file;
    static std::string no_dated_files;

    static std::string
    path(const char *name)
    {
        return dir->at(name);
    }

    // A file of big_size bytes that takes no room: one ftruncate.
    static std::string
    make_big_file()
    {
        int fd = open(path("big").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            ADD_FAILURE() << path("big") << ": " << strerror(errno);
            return "no file";
        }
        int failed = ftruncate(fd, big_size) != 0;
        std::string why = failed ? std::string("this file system refuses a "
                                               "sparse file of 3 GiB: ")
                                       + strerror(errno)
                                 : "";
        close(fd);
        return why;
    }

    // The dated files, each read back: a file system that cannot keep such
    // a time makes the case meaningless rather than failed.
    static std::string
    make_dated_files()
    {
        for (const dated_file &f : dated) {
            int fd = open(path(f.name).c_str(), O_WRONLY | O_CREAT | O_EXCL,
                          0644);
            if (fd < 0) {
                ADD_FAILURE() << path(f.name) << ": " << strerror(errno);
                return "no file";
            }
            close(fd);
            struct timespec times[2] = {{f.when, 0}, {f.when, 0}};
            struct stat st;
            if (utimensat(AT_FDCWD, path(f.name).c_str(), times, 0) != 0
                || stat(path(f.name).c_str(), &st) != 0
                || st.st_mtime != f.when)
                return std::string("this file system cannot date a file ")
                       + (f.name + 1);
        }
        return "";
    }

    static void
    SetUpTestSuite()
    {
        dir.emplace("large");
        no_big_file = make_big_file();
        no_dated_files = make_dated_files();
    }

    static void
    TearDownTestSuite()
    {
        dir.reset();
    }
};

std::optional<temp_folder> LargeFiles::dir;
std::string LargeFiles::no_big_file;
std::string LargeFiles::no_dated_files;

TEST_F(LargeFiles, ThreeGiBFileIsNotEmpty)
{
    if (!no_big_file.empty())
        GTEST_SKIP() << no_big_file;
    std::string big = path("big");
    check({
        {{"-s", big}, 0},
        {{"-e", big}, 0},
        {{"-f", big}, 0},
        {{"!", "-s", big}, 1},
        {{big, "-ef", big}, 0},
    });
}

TEST_F(LargeFiles, TimesPast32Bits)
{
    if (!no_dated_files.empty())
        GTEST_SKIP() << no_dated_files;
    std::vector<row> rows;
    for (const dated_file &a : dated) {
        rows.push_back({{"-e", path(a.name)}, 0});
        for (const dated_file &b : dated) {
            if (&a == &b)
                continue;
            rows.push_back({{path(a.name), "-nt", path(b.name)},
                            a.when > b.when ? 0 : 1});
            rows.push_back({{path(a.name), "-ot", path(b.name)},
                            a.when < b.when ? 0 : 1});
        }
    }
    check(rows);
}

} // namespace
