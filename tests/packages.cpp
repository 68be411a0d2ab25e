// The package tests' shared helpers.
// SPDX-License-Identifier: ISC
#include "packages.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <regex>

#include <gtest/gtest.h>

#include "run.h"

#ifndef VERIT_CMAKE
#error "VERIT_CMAKE must name the cmake of this build"
#endif

// Finds a built package, decides whether it can be tested, unpacks it and checks the form of its
// texts. An empty string links the first steps: newest_package returns "" when it finds nothing,
// package_missing turns that into a reason, and skip_or_require does nothing when the reason is
// "". Failures go through GoogleTest, so the checking helpers belong inside a running test.
std::string
newest_package(const std::string &dir, const std::string &prefix,
               const std::string &suffix)
{
    std::string best;
    time_t best_time = 0;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return best;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        // The length test keeps prefix and suffix from sharing characters and the subtraction from
        // wrapping: for "verit-" and "-x.zip", "verit-x.zip" has 11 characters where 12 are
        // needed.
        if (name.rfind(prefix, 0) != 0
            || name.size() < prefix.size() + suffix.size()
            || name.compare(name.size() - suffix.size(), suffix.size(),
                            suffix)
                   != 0)
            continue;
        std::string path = dir + "/" + name;
        struct stat st;
        // With >= a file dated 0 can still be chosen, and of two equal times the one read later
        // wins.
        if (stat(path.c_str(), &st) == 0 && st.st_mtime >= best_time) {
            best = path;
            best_time = st.st_mtime;
        }
    }
    closedir(d);
    return best;
}

std::string
package_missing(const std::string &path, const std::string &sought,
                const std::string &advice)
{
    struct stat pkg_st, bin_st;
    if (path.empty() || stat(path.c_str(), &pkg_st) != 0)
        return "no " + sought + "; " + advice;
    // Times count in whole seconds, and a package as old as the binary passes.
    if (stat(verit_path(), &bin_st) == 0 && pkg_st.st_mtime < bin_st.st_mtime)
        return path + " is older than " + verit_path() + "; " + advice;
    return "";
}

void
skip_or_require(const std::string &why)
{
    if (why.empty())
        return;
    // Being set is enough, even to an empty value.
    if (getenv("VERIT_PACKAGE_REQUIRED") != nullptr)
        FAIL() << why;
    GTEST_SKIP() << why;
}

void
unpack(const std::string &path, const std::string &root)
{
    // The cd comes first, so a relative PATH is looked up from ROOT; && prevents unpacking when
    // ROOT cannot be entered.
    std::string command = "cd '" + root + "' && '" VERIT_CMAKE "' -E tar xf '"
                          + path + "'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
}

std::string
pack_command(const std::string &build)
{
    return "cmake --build " + build + " --target package";
}

void
expect_crlf_text(const std::string &name, const std::string &text,
                 size_t width)
{
    SCOPED_TRACE(name);
    ASSERT_FALSE(text.empty());
    size_t line = 1, start = 0, bare = 0, other = 0, wide = 0;
    std::string first_other, first_wide;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = (unsigned char)text[i];
        if (c == '\n') {
            if (i == 0 || text[i - 1] != '\r')
                ++bare;
            // The CR is no column: "ab\r\n" gives 3 - 0 - 1 = 2. Testing i > start first keeps an
            // LF at offset 0 from reading before the text.
            size_t columns = i - start - (i > start && text[i - 1] == '\r');
            if (width != 0 && columns > width && wide++ == 0)
                first_wide = "line " + std::to_string(line) + ", "
                             + std::to_string(columns) + " columns";
            ++line;
            start = i + 1;
        } else if (width != 0 && (c < 0x20 || c > 0x7e) && c != '\r'
                   && other++ == 0) {
            first_other = "line " + std::to_string(line) + ", byte "
                          + std::to_string(c);
        }
    }
    EXPECT_EQ(bare, 0u) << "lines ending in LF alone";
    // min keeps the offset from wrapping on a one-byte text. A last line without LF skips the
    // width count above but fails here.
    EXPECT_EQ(text.substr(text.size() - std::min<size_t>(2, text.size())),
              "\r\n") << "the last line has no CR LF";
    EXPECT_EQ(other, 0u) << "bytes that are no printable ASCII, first at "
                         << first_other;
    EXPECT_EQ(wide, 0u) << "lines wider than " << width << ", first "
                        << first_wide;
}

void
expect_no_placeholder(const std::string &text)
{
    std::smatch left;
    // Only capital letters between the signs match, so "@NAME@" is found and "@Name@" is not.
    EXPECT_FALSE(std::regex_search(text, left, std::regex("@[A-Z]+@")))
        << "a placeholder left: " << left.str();
}
