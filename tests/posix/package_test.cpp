// The ways in, as users take them: the .deb, cmake --install and the
// tarball, the trees they make, and the uninstall script of a prefix.
// SPDX-License-Identifier: ISC
#include <ftw.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packages.h"
#include "rows.h"
#include "support.h"

#ifndef VERIT_PACKAGE_DIR
#error "VERIT_PACKAGE_DIR must name the folder cpack writes packages to"
#endif
#ifndef VERIT_PACKAGE_VERSION
#error "VERIT_PACKAGE_VERSION must give the version being packaged"
#endif
#ifndef VERIT_CMAKE
#error "VERIT_CMAKE must name the cmake that installs this build"
#endif

extern char **environ;

namespace {

// The newest PREFIX*SUFFIX in the package folder.
std::string
find_package(const std::string &prefix, const std::string &suffix)
{
    return newest_package(VERIT_PACKAGE_DIR, prefix, suffix);
}

// Why a package cannot be tested here (none, or older than the binary), or
// "" when it can.
std::string
package_missing(const std::string &path, const std::string &pattern)
{
    return ::package_missing(path, pattern + " in " VERIT_PACKAGE_DIR,
                             "pack it with: "
                                 + pack_command(VERIT_PACKAGE_DIR));
}

int
spawn_and_wait(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
        != 0)
        return -1;
    int ws;
    while (waitpid(pid, &ws, 0) < 0)
        ;
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

// The .deb unpacked into a scratch root with dpkg-deb: its two names work,
// Debian's files are where they belong, and it holds none of the names the
// system's own package owns.
class Package : public testing::Test {
  protected:
    void
    SetUp() override
    {
        const std::string name = std::string("verit_") + VERIT_PACKAGE_VERSION
                                 + "_";
        std::string deb = find_package(name, ".deb");
        std::string why = package_missing(deb, name + "*.deb");
        if (why.empty() && !on_path("dpkg-deb"))
            why = "dpkg-deb is not installed, so the .deb cannot be unpacked";
        skip_or_require(why);
        if (IsSkipped() || HasFatalFailure())
            return;

        ASSERT_EQ(spawn_and_wait({"dpkg-deb", "-x", deb, root.path()}), 0)
            << "dpkg-deb -x " << deb;
    }

    // Where the package is unpacked.
    temp_folder root{"package"};

    // A run of the unpacked program INSTALLED, started under ARGV0.
    run_options
    installed(const std::string &path, const std::string &argv0) const
    {
        run_options o = named(argv0);
        o.bin = root.at(path);
        return o;
    }
};

TEST_F(Package, BothInstalledNamesWork)
{
    const run_options verit = installed("usr/bin/verit", "verit");
    const std::string link = "usr/lib/verit/bin/[";
    const run_options bracket = installed(link, "[");
    check({
        {{"-f", "/etc/passwd", "-a", "!", "-d", "/etc/passwd"}, 0, "", "",
         verit},
        {{"-d", "/etc/passwd"}, 1, "", "", verit},
        // The shell passes exactly "[" when it finds the link on PATH.
        {{"3", "-lt", "5", "]"}, 0, "", "", bracket},
        {{"5", "-lt", "3", "]"}, 1, "", "", bracket},
        {{"3", "-lt", "5"}, 1, "missing `]'\n", "", bracket},
        // Started by its full path, the link is the ordinary form.
        {{"x", "]"}, 1, "argument expected\n", "",
         installed(link, "/" + link)},
    });

    run_result v = run({"--version"}, verit);
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.substr(0, v.out.find('\n') + 1),
              std::string("verit (Pellmark) ") + VERIT_PACKAGE_VERSION + "\n");
}

// Every entry of the tree but its directories, as "path mode" for a file
// and "path -> target" for a link; the directories' modes go to bad_dirs.
std::set<std::string> *tree_entries;
std::set<std::string> *bad_dirs;
size_t root_length;

int
note_entry(const char *path, const struct stat *st, int, struct FTW *)
{
    std::string name = path + root_length;
    if (name.empty())
        return 0;
    name.erase(0, 1);  // the slash after the root
    char mode[8];
    snprintf(mode, sizeof mode, "%04o", (unsigned)(st->st_mode & 07777));
    if (S_ISDIR(st->st_mode)) {
        if (strcmp(mode, "0755") != 0)
            bad_dirs->insert(name + " " + mode);
    } else if (S_ISLNK(st->st_mode)) {
        char target[256] = {};
        if (readlink(path, target, sizeof target - 1) < 0)
            return -1;
        tree_entries->insert(name + " -> " + target);
    } else {
        tree_entries->insert(name + " " + mode
                             + (S_ISREG(st->st_mode) ? "" : " not a file"));
    }
    return 0;
}

// The entries of the tree below DIR, as note_entry names them; its
// directories whose mode is not 0755 go to DIRS.
std::set<std::string>
tree_of(const std::string &dir, std::set<std::string> &dirs)
{
    std::set<std::string> entries;
    tree_entries = &entries;
    bad_dirs = &dirs;
    root_length = dir.size();
    EXPECT_EQ(nftw(dir.c_str(), note_entry, 16, FTW_PHYS), 0) << dir;
    return entries;
}

TEST_F(Package, HasDebianLayout)
{
    // None of the names the system's own package owns (/usr/bin/[ and its
    // page); the links are relative, so the unpacked tree works where it is.
    const std::set<std::string> expected = {
        "usr/bin/verit 0755",
        "usr/lib/verit/bin/[ -> ../../../bin/verit",
        "usr/lib/verit/share/man/man1/[.1.gz"
        " -> ../../../../../share/man/man1/verit.1.gz",
        "usr/share/doc/verit/README.md 0644",
        "usr/share/doc/verit/changelog.gz 0644",
        "usr/share/doc/verit/copyright 0644",
        "usr/share/lintian/overrides/verit 0644",
        "usr/share/man/man1/verit.1.gz 0644",
    };
    std::set<std::string> dirs;
    EXPECT_EQ(tree_of(root.path(), dirs), expected);
    EXPECT_EQ(dirs, std::set<std::string>{});

    // The page link leads to the page, as man would follow it.
    struct stat page, link;
    ASSERT_EQ(stat(root.at("usr/share/man/man1/verit.1.gz").c_str(), &page),
              0);
    ASSERT_EQ(stat(root.at("usr/lib/verit/share/man/man1/[.1.gz").c_str(),
                   &link),
              0);
    EXPECT_EQ(link.st_ino, page.st_ino);
}

// Debian's copyright file holds the licence, every line of LICENSE but its
// copyright line, which is the file's Copyright field.
TEST_F(Package, CopyrightCarriesTheLicence)
{
    std::string copyright =
        read_file(root.at("usr/share/doc/verit/copyright"));
    std::string licence = read_file(VERIT_LICENSE);
    ASSERT_EQ(licence.rfind("Copyright (c) 2026 the Pellmark authors\n\n", 0),
              0u);
    EXPECT_NE(copyright.find("\nCopyright: 2026 the Pellmark authors\n"
                             "License: ISC\n Permission to use, copy,"),
              std::string::npos)
        << copyright;
    std::istringstream lines(licence.substr(licence.find("\n\n") + 2));
    std::string line;
    while (std::getline(lines, line))
        EXPECT_NE(copyright.find("\n " + (line.empty() ? "." : line) + "\n"),
                  std::string::npos)
            << "not in the copyright file: " << line;
}

// What cmake --install gives, and the tarball holds, below the prefix.
std::set<std::string>
installed_tree()
{
    std::set<std::string> tree = {
        "bin/verit 0755",
        "share/doc/verit/LICENSE 0644",
        "share/doc/verit/README.md 0644",
        "share/man/man1/verit.1 0644",
        "share/verit/installed-files 0644",
        "share/verit/uninstall 0755",
    };
    if (VERIT_INSTALL_BRACKET) {
        tree.insert("bin/[ -> verit");
        tree.insert("share/man/man1/[.1 -> verit.1");
    }
    return tree;
}

// cmake --install and the tarball: the same tree, both pages open, and the
// uninstall script of a prefix takes it all away again.
class Install : public testing::Test {
  protected:
    // cmake --install of this build into NAME below the scratch root. Every
    // rule is of the one default component: named, it installs everything
    // and leaves the build's install_manifest.txt to the user's installs.
    std::string
    install_into(const std::string &name)
    {
        std::string prefix = root.at(name);
        EXPECT_EQ(spawn_and_wait({VERIT_CMAKE, "--install", VERIT_PACKAGE_DIR,
                                  "--component", "Unspecified", "--prefix",
                                  prefix}),
                  0);
        return prefix;
    }

    // Runs PREFIX's uninstall script, then finds no file left there, nor
    // the folders of verit's own.
    static void
    uninstall(const std::string &prefix)
    {
        SCOPED_TRACE("uninstall of " + prefix);
        EXPECT_EQ(spawn_and_wait({prefix + "/share/verit/uninstall"}), 0);
        std::set<std::string> dirs;
        EXPECT_EQ(tree_of(prefix, dirs), std::set<std::string>{});
        struct stat st;
        EXPECT_NE(stat((prefix + "/share/verit").c_str(), &st), 0);
        EXPECT_NE(stat((prefix + "/share/doc/verit").c_str(), &st), 0);
    }

    // The prefixes and trees of a test.
    temp_folder root{"install"};
};

// Each prefix keeps the list of its own install: removing one leaves
// another whole.
TEST_F(Install, EachPrefixUninstallsItsOwn)
{
    std::string first = install_into("first");
    std::string second = install_into("second");
    std::set<std::string> dirs;
    EXPECT_EQ(tree_of(first, dirs), installed_tree());
    if (VERIT_INSTALL_BRACKET) {
        run_options o = named("[");
        o.bin = first + "/bin/[";
        check({{"3", "-lt", "5", "]"}, 0}, o);
    }

    uninstall(first);
    EXPECT_EQ(tree_of(second, dirs), installed_tree());
    uninstall(second);
}

// A DESTDIR install lists its files relative to the prefix, as every
// install does: the staged tree's script removes the staged files, and
// leaves the install at the prefix itself whole.
TEST_F(Install, StagedTreeUninstallsItsOwn)
{
    std::string prefix = install_into("prefix");
    std::string stage = root.at("stage");
    EXPECT_EQ(spawn_and_wait({VERIT_CMAKE, "-E", "env", "DESTDIR=" + stage,
                              VERIT_CMAKE, "--install", VERIT_PACKAGE_DIR,
                              "--component", "Unspecified", "--prefix",
                              prefix}),
              0);
    std::string staged = stage + prefix;
    std::set<std::string> dirs;
    EXPECT_EQ(tree_of(staged, dirs), installed_tree());
    std::istringstream list(
        read_file(staged + "/share/verit/installed-files"));
    std::string line;
    while (std::getline(list, line)) {
        EXPECT_NE(line.rfind('/', 0), 0u) << line;
        struct stat st;
        EXPECT_EQ(lstat((staged + "/" + line).c_str(), &st), 0) << line;
    }

    uninstall(staged);
    EXPECT_EQ(tree_of(prefix, dirs), installed_tree());
}

// A list that names a file outside the prefix, by an absolute path or by
// one that climbs out, has it left alone, and the script fails.
TEST_F(Install, UninstallRemovesNothingOutsideItsPrefix)
{
    std::string prefix = install_into("prefix");
    const std::string outside = root.at("outside");
    write_file(outside, "keep\n");
    write_file(prefix + "/share/verit/installed-files",
               outside + "\n../outside\nbin/../../outside\nbin/verit\n",
               "ab");
    EXPECT_EQ(spawn_and_wait({prefix + "/share/verit/uninstall"}), 1);
    EXPECT_EQ(read_file(outside), "keep\n");
    struct stat st;
    EXPECT_NE(lstat((prefix + "/bin/verit").c_str(), &st), 0);
}

TEST_F(Install, ManOpensBothPages)
{
    if (!on_path("man"))
        GTEST_SKIP() << "man is not installed (Debian package man-db)";
    std::string prefix = install_into("prefix");
    std::vector<std::string> pages = {"verit.1"};
    if (VERIT_INSTALL_BRACKET)
        pages.push_back("[.1");
    for (const std::string &page : pages) {
        std::string path = prefix + "/share/man/man1/" + page;
        SCOPED_TRACE(path);
        int status;
        std::string out = command_output(
            "MANPAGER=cat MANWIDTH=80 man -l '" + path + "' 2>&1", status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        EXPECT_NE(out.find("evaluate a conditional expression"),
                  std::string::npos)
            << out.substr(0, 400);
        // The footer names the package and its version.
        EXPECT_NE(out.find(std::string("Pellmark ") + VERIT_PACKAGE_VERSION),
                  std::string::npos)
            << out.substr(out.size() > 400 ? out.size() - 400 : 0);
    }
}

// The newest tarball of this version; without one the running test is
// skipped (or fails where CI asks for the packages).
std::string
tarball_to_test()
{
    const std::string name = std::string("verit-") + VERIT_PACKAGE_VERSION
                             + "-";
    std::string tarball = find_package(name, ".tar.gz");
    skip_or_require(package_missing(tarball, name + "*.tar.gz"));
    return tarball;
}

// Unpacked anywhere, the tarball is the tree cmake --install gives, and
// its uninstall script works there.
TEST_F(Install, TarballHoldsTheSameTree)
{
    std::string tarball = tarball_to_test();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(unpack(tarball, root.path()));
    std::string base = tarball.substr(tarball.rfind('/') + 1);
    std::string top = root.at(base.substr(0, base.size() - 7));
    std::set<std::string> dirs;
    EXPECT_EQ(tree_of(top, dirs), installed_tree());
    uninstall(top);
}

// The documents' commands name the packages this build makes: a version
// left behind would send a reader to a file that is not there.
TEST(Documents, NameThePackagesOfThisVersion)
{
    std::string source = VERIT_MAN_PAGE;
    source.erase(source.rfind("/man/"));
    const std::regex package("verit[-_]([0-9]+\\.[0-9]+\\.[0-9]+)[-_]");
    size_t named = 0;
    for (const char *document : {"README.md", "BUILDING.md", "HACKING.md"}) {
        const std::string text = read_file(source + "/" + document);
        for (std::sregex_iterator i(text.begin(), text.end(), package), end;
             i != end; ++i, ++named)
            EXPECT_EQ((*i)[1].str(), VERIT_PACKAGE_VERSION)
                << document << ": " << i->str();
    }
    EXPECT_GT(named, 5u);
}

// Whoever packs the tarball, its members name no builder: user and group
// 0, without names, so that it is the same bytes for everyone.
TEST_F(Install, TarballNamesNoBuilder)
{
    std::string tarball = tarball_to_test();
    if (IsSkipped() || HasFatalFailure())
        return;
    int status = 0;
    std::string out = command_output("tar -tvzf '" + tarball + "' 2>&1",
                                     status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    std::istringstream lines(out);
    std::string line;
    int members = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string mode, owner;
        fields >> mode >> owner;
        EXPECT_EQ(owner, "0/0") << line;
        ++members;
    }
    EXPECT_GT(members, 0) << out;
}

}  // namespace
