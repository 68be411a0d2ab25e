// The two DOS packages: the .zip, and FreeDOS's with its record.
// SPDX-License-Identifier: ISC
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packages.h"
#include "rows.h"
#include "run.h"
#include "support.h"

#ifndef VERIT_PACKAGE_VERSION
#error "VERIT_PACKAGE_VERSION must give the version being packaged"
#endif
#ifndef VERIT_PACKAGE_MANUAL
#error "VERIT_PACKAGE_MANUAL must say whether the .zip holds the manual"
#endif

namespace {

// The folder of verit.exe, where the build packs it.
std::string
build_folder()
{
    const std::string bin = verit_path();
    return bin.substr(0, bin.rfind('/'));
}

// The package NAME beside verit.exe; when it cannot be tested, the test is
// skipped (or failed where CI asks for the packages).
std::string
required_package(const std::string &name)
{
    const std::string path = build_folder() + "/" + name;
    skip_or_require(package_missing(
        path, path, "pack it with: cmake --build BUILD --target package"));
    return path;
}

// The files below ROOT, as paths with "/", sorted.
std::vector<std::string>
files_below(const std::string &root, const std::string &prefix = "")
{
    std::vector<std::string> names;
    if (DIR *d = opendir((root + "/" + prefix).c_str())) {
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            std::string name = prefix + e->d_name;
            struct stat st;
            if (stat((root + "/" + name).c_str(), &st) == 0
                && S_ISDIR(st.st_mode)) {
                for (const std::string &n : files_below(root, name + "/"))
                    names.push_back(n);
            } else {
                names.push_back(name);
            }
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The texts a DOS package holds: the manual only when mandoc made it.
std::vector<std::string>
package_texts()
{
    std::vector<std::string> texts = {"LICENSE.TXT", "README.TXT"};
    if (VERIT_PACKAGE_MANUAL)
        texts.push_back("VERIT.TXT");
    return texts;
}

// A build configured without mandoc packs no manual: a package test checks
// the rest, then skips, saying so (or fails, where packages are required).
void
skip_without_manual()
{
    if (!VERIT_PACKAGE_MANUAL)
        skip_or_require("the packages hold no VERIT.TXT: mandoc was not "
                        "installed when the build was configured (Debian: "
                        "mandoc)");
}

// The .zip as users get it, once the build has packed it: VERIT.EXE, the
// manual, the README and the LICENSE as DOS text, and VERIT.EXE answering.
TEST(Dos, Package)
{
    const std::string zip =
        required_package("verit-" VERIT_PACKAGE_VERSION "-DOS.zip");
    if (IsSkipped() || HasFatalFailure())
        return;
    temp_folder unpacked("dos-zip");
    const std::string &root = unpacked.path();
    ASSERT_NO_FATAL_FAILURE(unpack(zip, root));
    const std::vector<std::string> texts = package_texts();
    std::vector<std::string> expected = texts;
    expected.push_back("VERIT.EXE");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_below(root), expected);
    const std::string exe = read_file(root + "/VERIT.EXE");
    EXPECT_EQ(exe, read_file(verit_path()));
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        std::string t = read_file(root + "/" + text);
        ASSERT_GT(t.size(), 100u);
        size_t bare = 0;
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] == '\n' && (i == 0 || t[i - 1] != '\r'))
                ++bare;
        EXPECT_EQ(bare, 0u) << "lines ending in LF alone";
        EXPECT_EQ(t.find('\b'), std::string::npos) << "overstrikes";
    }
    EXPECT_EQ(read_file(root + "/README.TXT").rfind("# verit\r\n", 0), 0u);
    if (VERIT_PACKAGE_MANUAL) {
        EXPECT_NE(read_file(root + "/VERIT.TXT").find("verit"),
                  std::string::npos);
    }

    run_options o;
    o.bin = root + "/VERIT.EXE";
    run_options bracket = o;
    bracket.argv0 = "[";
    check({
        {{"3", "-lt", "5"}, 0},
        {{"3", "-lt", "5"}, 1, "missing `]'\n", "", bracket},
    }, o);
    skip_without_manual();
}

// The lines of an LSM record, which end in CR LF; a line ending in LF
// alone, or a last line without its end, fails the test.
std::vector<std::string>
record_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t lf; (lf = text.find('\n', at)) != std::string::npos;
         at = lf + 1) {
        EXPECT_TRUE(lf > at && text[lf - 1] == '\r')
            << "line " << lines.size() + 1 << " ends in LF alone";
        lines.push_back(text.substr(at, lf - at - (lf > at ? 1 : 0)));
    }
    EXPECT_EQ(at, text.size()) << "the last line has no CR LF";
    return lines;
}

// Whether TEXT is a date as YYYY-MM-DD.
bool
is_iso_date(const std::string &text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// verit.zip, the layout FreeDOS's package tools install: the record of
// APPINFO\VERIT.LSM with this version, BIN\VERIT.EXE, and the texts in
// DOC\VERIT.
TEST(Dos, FreeDosPackage)
{
    const std::string zip = required_package("verit.zip");
    if (IsSkipped() || HasFatalFailure())
        return;
    temp_folder unpacked("dos-zip");
    const std::string &root = unpacked.path();
    ASSERT_NO_FATAL_FAILURE(unpack(zip, root));
    std::vector<std::string> expected = {"APPINFO/VERIT.LSM",
                                         "BIN/VERIT.EXE"};
    for (const std::string &text : package_texts())
        expected.push_back("DOC/VERIT/" + text);
    EXPECT_EQ(files_below(root), expected);
    EXPECT_EQ(read_file(root + "/BIN/VERIT.EXE"), read_file(verit_path()));
    for (const std::string &text : package_texts())
        EXPECT_EQ(read_file(root + "/DOC/VERIT/" + text),
                  read_file(build_folder() + "/dos-package/" + text))
            << text;

    std::vector<std::string> lines =
        record_lines(read_file(root + "/APPINFO/VERIT.LSM"));
    const char *const fields[] = {
        "Title", "Version", "Entered-date", "Description", "Keywords",
        "Author", "Maintained-by", "Primary-site", "Platforms",
        "Copying-policy",
    };
    const size_t count = sizeof fields / sizeof fields[0];
    ASSERT_EQ(lines.size(), count + 2);
    EXPECT_EQ(lines.front(), "Begin3");
    EXPECT_EQ(lines.back(), "End");
    std::vector<std::string> values;
    for (size_t i = 0; i < count; ++i) {
        const std::string &line = lines[i + 1];
        const std::string name = std::string(fields[i]) + ":";
        EXPECT_EQ(line.substr(0, name.size()), name) << line;
        size_t value = line.find_first_not_of(' ', name.size());
        EXPECT_TRUE(value != std::string::npos && value > name.size())
            << "no value after a blank: " << line;
        values.push_back(value == std::string::npos ? ""
                                                    : line.substr(value));
        EXPECT_LE(line.size(), 80u) << line;
    }
    EXPECT_EQ(values[0], "verit");
    EXPECT_EQ(values[1], VERIT_PACKAGE_VERSION);
    EXPECT_TRUE(is_iso_date(values[2])) << values[2];
    EXPECT_NE(values[6].find("<" VERIT_BUG_REPORT_ADDRESS ">"),
              std::string::npos) << values[6];
    EXPECT_EQ(values[8], "DOS");
    EXPECT_EQ(values[9], "ISC");

    run_options o;
    o.bin = root + "/BIN/VERIT.EXE";
    check({{"3", "-lt", "5"}, 0}, o);
    skip_without_manual();
}

// The record written in SOURCE_DIR, with SETTING ("SOURCE_DATE_EPOCH=N",
// or "-u SOURCE_DATE_EPOCH") given to env: its Entered-date line.
std::string
entered_date(const std::string &source_dir, const std::string &setting,
             const std::string &dir)
{
    int status;
    std::string said = command_output(
        "env " + setting + " '" VERIT_CMAKE "' -DOUT='" + dir
            + "/VERIT.LSM' -DVERSION=1.2.3 -DSOURCE_DIR='" + source_dir
            + "' -DADDRESS=a@example.org -DSITE=https://example.org/ -P '"
            VERIT_FREEDOS_LSM "' 2>&1",
        status);
    EXPECT_EQ(status, 0) << said;
    std::vector<std::string> lines =
        record_lines(read_file(dir + "/VERIT.LSM"));
    return lines.size() > 3 ? lines[3] : "";
}

// The record's date is that of the sources, whatever the day of the build,
// so that the same sources give the same package: SOURCE_DATE_EPOCH's when
// it is set, else the last commit's, else the NEWS file's.
TEST(Dos, FreeDosRecordDateFollowsTheSources)
{
    temp_folder folder("dos-lsm");
    const std::string &dir = folder.path();
    std::string source = VERIT_FREEDOS_LSM;
    source.erase(source.rfind("/cmake/"));
    const struct {
        const char *epoch, *date;
    } cases[] = {
        {"0", "1970-01-01"},
        {"1709251199", "2024-02-29"},  // its last second, in UTC
        {"1735689600", "2025-01-01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(entered_date(source, std::string("SOURCE_DATE_EPOCH=")
                                           + c.epoch, dir),
                  std::string("Entered-date:   ") + c.date)
            << "SOURCE_DATE_EPOCH=" << c.epoch;

    int status;
    std::string commit = command_output(
        "TZ=UTC git -C '" + source + "' log -1 --format=%cd"
        " --date=format-local:%Y-%m-%d 2>/dev/null", status);
    if (status == 0 && commit.size() == 11) {
        EXPECT_EQ(entered_date(source, "-u SOURCE_DATE_EPOCH", dir),
                  "Entered-date:   " + commit.substr(0, 10))
            << "the last commit's date";
    }

    // Out of a checkout: the date of NEWS, as the unpacked sources keep it.
    const std::string bare = dir + "/sources";
    make_folder(bare);
    write_file(bare + "/NEWS", "x\n");
    set_times(bare + "/NEWS", 1000000000, 0);
    EXPECT_EQ(entered_date(bare, "-u SOURCE_DATE_EPOCH", dir),
              "Entered-date:   2001-09-09");
}

} // namespace
