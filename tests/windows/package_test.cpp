// The Windows .zip as users get it: both programs, the README, the licence,
// the manual as HTML, and "[.exe" answering in the bracket form.
// SPDX-License-Identifier: ISC
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "windows_fixture.h"

#ifndef VERIT_PACKAGE_VERSION
#error "VERIT_PACKAGE_VERSION must give the version being packaged"
#endif
#ifndef VERIT_PACKAGE_MANUAL
#error "VERIT_PACKAGE_MANUAL must say whether the .zip holds the manual"
#endif

namespace {

// The newest verit-VERSION-Windows-*.zip in DIR, or "".
std::string
find_zip(const std::string &dir)
{
    const std::string prefix = std::string("verit-") + VERIT_PACKAGE_VERSION
                               + "-Windows-";
    std::string best;
    time_t best_time = 0;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return best;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        struct stat st;
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + 4
            && name.compare(name.size() - 4, 4, ".zip") == 0
            && stat((dir + "/" + name).c_str(), &st) == 0
            && st.st_mtime >= best_time) {
            best = name;
            best_time = st.st_mtime;
        }
    }
    closedir(d);
    return best;
}

// The .zip once the build has packed it (the workflows pack before they
// test): unpacked, its files as they should be, and its "[.exe" run.
TEST_F(Windows, Package)
{
    const std::string bin = verit_path();
    const std::string build = bin.substr(0, bin.rfind('/'));
    const std::string zip = find_zip(build);
    struct stat zip_st, bin_st;
    std::string why;
    if (zip.empty())
        why = "no verit-*-Windows-*.zip in " + build
              + "; pack it with: cmake --build BUILD --target package";
    else if (stat((build + "/" + zip).c_str(), &zip_st) == 0
             && stat(bin.c_str(), &bin_st) == 0
             && zip_st.st_mtime < bin_st.st_mtime)
        why = zip + " is older than " + bin + "; pack it again";
    if (!why.empty()) {
        if (getenv("VERIT_PACKAGE_REQUIRED") != nullptr)
            FAIL() << why;
        GTEST_SKIP() << why;
    }

    const std::string root = at("unpacked");
    make_dir(root, 0755);
    std::string command = "cd '" + root + "' && cmake -E tar xf '" + build
                          + "/" + zip + "'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    const std::string top = root + "/" + zip.substr(0, zip.size() - 4);
    const std::string exe = read_file(top + "/verit.exe");
    EXPECT_GT(exe.size(), 1000u);
    EXPECT_EQ(exe.substr(0, 2), "MZ");
    EXPECT_TRUE(read_file(top + "/[.exe") == exe) << "[.exe is no copy";
    EXPECT_EQ(read_file(top + "/README.md").rfind("# verit\n", 0), 0u);
    EXPECT_EQ(read_file(top + "/LICENSE.txt"), read_file(VERIT_LICENSE));
    const std::string html = read_file(top + "/verit.html");
    if (VERIT_PACKAGE_MANUAL) {
        EXPECT_NE(html.find("<title>VERIT(1)</title>"), std::string::npos);
        EXPECT_NE(html.find(std::string("Pellmark ") + VERIT_PACKAGE_VERSION),
                  std::string::npos);
    }

    run_options o = named("[");
    o.bin = top + "/[.exe";
    check({
              {{"3", "-lt", "5", "]"}, 0},
              {{"3", "-lt", "5"}, 1, "missing `]'\n"},
          },
          o);
    if (!VERIT_PACKAGE_MANUAL) {
        const char *no_manual = "the .zip holds no verit.html: mandoc was not "
                                "installed when the build was configured "
                                "(Debian: mandoc)";
        if (getenv("VERIT_PACKAGE_REQUIRED") != nullptr)
            FAIL() << no_manual;
        GTEST_SKIP() << no_manual;
    }
}

} // namespace
