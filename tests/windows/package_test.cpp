// The Windows .zip as users get it: both programs, the README for Windows
// users, the licence and the manual as HTML, their texts in CR LF and
// saying what the build is, and "[.exe" answering in the bracket form.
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
    skip_or_require(package_missing(zip, prefix + "*.zip in " + build,
                                    "pack it with: " + pack_command(build)));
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
    const std::string readme = read_file(top + "/README.txt");
    expect_crlf_text("README.txt", readme, 79);
    EXPECT_EQ(readme.rfind("verit for Windows\r\n", 0), 0u);
    EXPECT_NE(readme.find("\r\nVersion " VERIT_PACKAGE_VERSION ".\r\n"),
              std::string::npos);
    // The .zip of the x86_64 build is the x64 one; of i686, the x86 one.
    const bool x64 = name.find("-Windows-x86_64.zip") != std::string::npos;
    EXPECT_NE(readme.find(x64 ? "the x64 build" : "the x86 build"),
              std::string::npos);
    expect_no_placeholder(readme);
    const std::string licence = read_file(top + "/LICENSE.txt");
    expect_crlf_text("LICENSE.txt", licence, 79);
    std::string unix_licence = licence;
    for (size_t at; (at = unix_licence.find("\r\n")) != std::string::npos;)
        unix_licence.erase(at, 1);
    EXPECT_EQ(unix_licence, read_file(VERIT_LICENSE));
    const std::string html = read_file(top + "/verit.html");
    if (VERIT_PACKAGE_MANUAL) {
        expect_crlf_text("verit.html", html);
        EXPECT_NE(html.find("<title>VERIT(1)</title>"), std::string::npos);
        EXPECT_NE(html.find(std::string("Pellmark ") + VERIT_PACKAGE_VERSION),
                  std::string::npos);
        EXPECT_NE(html.find("id=\"PLATFORM_NOTES\""), std::string::npos);
        // Cross references are links a browser follows.
        EXPECT_NE(html.find("<a class=\"Xr\" href=\"https://"),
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
                        "installed when the build was configured; install "
                        "it (Debian: mandoc), then: cmake " + build + " && "
                        + pack_command(build));
}

} // namespace
