// The two DOS packages: the .zip, and FreeDOS's with its record and its
// sources; the texts of both as DOS shows them, saying what the build is.
// SPDX-License-Identifier: ISC
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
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
#ifndef VERIT_PRIMARY_SITE
#error "VERIT_PRIMARY_SITE must give the FreeDOS record's site, or \"\""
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
        path, path, "pack it with: " + pack_command(build_folder())));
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
                        "installed when the build was configured; install "
                        "it (Debian: mandoc), then: cmake " + build_folder()
                        + " && " + pack_command(build_folder()));
}

// TEXT with CR LF line ends.
std::string
crlf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A text file as DOS's TYPE shows it cleanly on any code page: printable
// ASCII in lines of at most 79 columns, each ended by CR LF, no overstrike.
void
expect_dos_text(const std::string &name, const std::string &text)
{
    expect_crlf_text(name, text, 79);
}

// SIZE as the texts write numbers: 11,952.
std::string
grouped(size_t size)
{
    std::string digits = std::to_string(size), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// The README for DOS users names this version and VERIT.EXE's size, and
// keeps no placeholder of its template.
void
expect_readme_follows_the_build(const std::string &readme, size_t exe_size)
{
    EXPECT_EQ(readme.rfind("verit for DOS\r\n", 0), 0u);
    EXPECT_NE(readme.find("Version " VERIT_PACKAGE_VERSION ".\r\n"),
              std::string::npos);
    EXPECT_NE(readme.find(" " + grouped(exe_size) + " bytes"),
              std::string::npos)
        << "VERIT.EXE has " << exe_size << " bytes";
    expect_no_placeholder(readme);
}

// The .zip as users get it, once the build has packed it: VERIT.EXE, the
// manual, the README for DOS users and the LICENSE as DOS text, and
// VERIT.EXE answering.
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
    for (const std::string &text : texts)
        expect_dos_text(text, read_file(root + "/" + text));
    expect_readme_follows_the_build(read_file(root + "/README.TXT"),
                                    exe.size());
    EXPECT_EQ(read_file(root + "/LICENSE.TXT"),
              crlf(read_file(VERIT_LICENSE)));
    if (VERIT_PACKAGE_MANUAL) {
        const std::string manual = read_file(root + "/VERIT.TXT");
        EXPECT_NE(manual.find("\r\nPLATFORM NOTES\r\n"), std::string::npos);
        EXPECT_NE(manual.find("\r\n   DOS\r\n"), std::string::npos);
        EXPECT_NE(manual.find("Pellmark " VERIT_PACKAGE_VERSION),
                  std::string::npos) << "the version in the footer";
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
// APPINFO\VERIT.LSM with this version, BIN\VERIT.EXE, the texts in
// DOC\VERIT and the sources in SOURCE\VERIT.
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
    expected.push_back("SOURCE/VERIT/SOURCES.ZIP");
    EXPECT_EQ(files_below(root), expected);
    EXPECT_EQ(read_file(root + "/BIN/VERIT.EXE"), read_file(verit_path()));
    for (const std::string &text : package_texts())
        EXPECT_EQ(read_file(root + "/DOC/VERIT/" + text),
                  read_file(build_folder() + "/dos-package/" + text))
            << text;

    // The sources the program was built from, at the top of their .zip.
    const std::string sources = root + "/sources";
    make_folder(sources);
    ASSERT_NO_FATAL_FAILURE(
        unpack(root + "/SOURCE/VERIT/SOURCES.ZIP", sources));
    std::string tree = VERIT_FREEDOS_LSM;
    tree.erase(tree.rfind("/cmake/"));
    for (const char *name : {"CMakeLists.txt", "LICENSE", "src/main.cpp",
                             "crt/dos/start.S", "man/verit.1",
                             "packaging/dos-readme.txt"})
        EXPECT_EQ(read_file(sources + "/" + name),
                  read_file(tree + "/" + name)) << name;

    // The record's fields in their order, the primary site only where the
    // build was given one: a placeholder would send users nowhere.
    std::vector<std::string> lines =
        record_lines(read_file(root + "/APPINFO/VERIT.LSM"));
    std::vector<std::string> fields = {
        "Title", "Version", "Entered-date", "Description", "Keywords",
        "Author", "Maintained-by", "Platforms", "Copying-policy",
    };
    const std::string site = VERIT_PRIMARY_SITE;
    if (!site.empty())
        fields.insert(fields.begin() + 7, "Primary-site");
    ASSERT_EQ(lines.size(), fields.size() + 2);
    EXPECT_EQ(lines.front(), "Begin3");
    EXPECT_EQ(lines.back(), "End");
    std::map<std::string, std::string> values;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string &line = lines[i + 1];
        const std::string name = fields[i] + ":";
        EXPECT_EQ(line.substr(0, name.size()), name) << line;
        size_t value = line.find_first_not_of(' ', name.size());
        EXPECT_TRUE(value != std::string::npos && value > name.size())
            << "no value after a blank: " << line;
        values[fields[i]] =
            value == std::string::npos ? "" : line.substr(value);
        EXPECT_LE(line.size(), 80u) << line;
    }
    EXPECT_EQ(values["Title"], "verit");
    EXPECT_EQ(values["Version"], VERIT_PACKAGE_VERSION);
    EXPECT_TRUE(is_iso_date(values["Entered-date"])) << values["Entered-date"];
    EXPECT_NE(values["Maintained-by"].find("<" VERIT_BUG_REPORT_ADDRESS ">"),
              std::string::npos) << values["Maintained-by"];
    if (!site.empty()) {
        EXPECT_EQ(values["Primary-site"], site);
    }
    EXPECT_EQ(values["Platforms"], "DOS");
    EXPECT_EQ(values["Copying-policy"], "ISC");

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
