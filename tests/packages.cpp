// The package tests' shared helpers.
// SPDX-License-Identifier: ISC
#include "packages.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <gtest/gtest.h>

#include "run.h"

#ifndef VERIT_CMAKE
#error "VERIT_CMAKE must name the cmake of this build"
#endif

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
        if (name.rfind(prefix, 0) != 0
            || name.size() < prefix.size() + suffix.size()
            || name.compare(name.size() - suffix.size(), suffix.size(),
                            suffix)
                   != 0)
            continue;
        std::string path = dir + "/" + name;
        struct stat st;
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
    if (stat(verit_path(), &bin_st) == 0 && pkg_st.st_mtime < bin_st.st_mtime)
        return path + " is older than " + verit_path() + "; " + advice;
    return "";
}

void
skip_or_require(const std::string &why)
{
    if (why.empty())
        return;
    if (getenv("VERIT_PACKAGE_REQUIRED") != nullptr)
        FAIL() << why;
    GTEST_SKIP() << why;
}

void
unpack(const std::string &path, const std::string &root)
{
    std::string command = "cd '" + root + "' && '" VERIT_CMAKE "' -E tar xf '"
                          + path + "'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
}
