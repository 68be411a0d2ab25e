// The Windows .zip as users get it: both programs, the README, the licence,
// the manual as HTML, and "[.exe" answering in the bracket form.
// SPDX-License-Identifier: ISC
#include <string>

#include "packages.h"
#include "windows_fixture.h"

#ifndef VERIT_PACKAGE_VERSION
#error "VERIT_PACKAGE_VERSION must give the version being packaged"
#endif
#ifndef VERIT_PACKAGE_MANUAL
#error "VERIT_PACKAGE_MANUAL must say whether the .zip holds the manual"
#endif

namespace {

// The .zip once the build has packed it (the workflows pack before they
// test): unpacked, its files as they should be, and its "[.exe" run.
TEST_F(Windows, Package)
{
    const std::string bin = verit_path();
    const std::string build = bin.substr(0, bin.rfind('/'));
    const std::string prefix =
        std::string("verit-") + VERIT_PACKAGE_VERSION + "-Windows-";
    const std::string zip = newest_package(build, prefix, ".zip");
    skip_or_require(package_missing(
        zip, prefix + "*.zip in " + build,
        "pack it with: cmake --build BUILD --target package"));
    if (IsSkipped() || HasFatalFailure())
        return;

    const std::string root = at("unpacked");
    make_dir(root, 0755);
    ASSERT_NO_FATAL_FAILURE(unpack(zip, root));
    const std::string name = zip.substr(zip.rfind('/') + 1);
    const std::string top = root + "/" + name.substr(0, name.size() - 4);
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
    if (!VERIT_PACKAGE_MANUAL)
        skip_or_require("the .zip holds no verit.html: mandoc was not "
                        "installed when the build was configured (Debian: "
                        "mandoc)");
}

} // namespace
