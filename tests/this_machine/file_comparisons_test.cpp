// The file comparisons -nt, -ot and -ef on files of this machine: times to
// the second, links followed, and what cannot be examined.
// SPDX-License-Identifier: ISC
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"
#include "support.h"

namespace {

// One folder for the suite: a file, an older one, a symbolic link to the
// first (itself older than both), a hard link to the first, a dangling link,
// two files a fraction of a second apart, one from before 1970, and a file
// named "-l".
class FileComparisons : public testing::Test {
  protected:
    static std::optional<temp_folder> dir;

    static void
    make_dated(const std::string &name, time_t sec, long nsec)
    {
        make_file(dir->at(name), "data\n", 0644);
        set_times(dir->at(name), sec, nsec);
    }

    static void
    SetUpTestSuite()
    {
        dir.emplace("binary");
        make_dated("new", 1700000000, 0);
        make_dated("old", 1600000000, 0);
        make_dated("-l", 1500000000, 0);
        make_dated("frac_late", 1650000000, 900000000);
        make_dated("frac_early", 1650000000, 100000000);
        make_dated("ancient", -86400, 0);
        make_link("new", dir->at("link"));
        set_times(dir->at("link"), 1000000000, 0, AT_SYMLINK_NOFOLLOW);
        ASSERT_EQ(link(dir->at("new").c_str(), dir->at("hard").c_str()), 0);
        make_link("absent", dir->at("dangling"));
    }

    static void
    TearDownTestSuite()
    {
        dir.reset();
    }

    // "%name" stands for the fixture's file of that name, "%" for the
    // folder itself.
    static row
    in_dir(row r)
    {
        for (std::string &a : r.args)
            if (!a.empty() && a[0] == '%')
                a = a.size() == 1 ? dir->path() : dir->at(a.substr(1));
        return r;
    }
};

std::optional<temp_folder> FileComparisons::dir;

const std::vector<row> file_comparisons = {
    {{"%new", "-nt", "%old"}, 0},
    {{"%old", "-nt", "%new"}, 1},
    {{"%old", "-ot", "%new"}, 0},
    {{"%new", "-ot", "%old"}, 1},
    {{"%new", "-nt", "%new"}, 1},
    {{"%new", "-ot", "%new"}, 1},
    {{"%new", "-ef", "%new"}, 0},
    {{"%new", "-ef", "%old"}, 1},
    {{"%new", "-ef", "%link"}, 0},
    {{"%link", "-ef", "%new"}, 0},
    {{"%new", "-ef", "%hard"}, 0},
    {{"%", "-ef", "%."}, 0},
    // The times are those of the file a link leads to.
    {{"%link", "-nt", "%old"}, 0},
    {{"%old", "-nt", "%link"}, 1},
    {{"%link", "-ot", "%old"}, 1},
    // Whole seconds: a fraction apart is the same time.
    {{"%frac_late", "-nt", "%frac_early"}, 1},
    {{"%frac_early", "-ot", "%frac_late"}, 1},
    // Times before 1970 are negative and compare as such.
    {{"%old", "-nt", "%ancient"}, 0},
    {{"%ancient", "-ot", "%old"}, 0},
    {{"%ancient", "-nt", "%old"}, 1},
    // What cannot be examined makes the comparison false, silently.
    {{"%new", "-nt", "%missing"}, 1},
    {{"%missing", "-nt", "%new"}, 1},
    {{"%missing", "-ot", "%new"}, 1},
    {{"%new", "-ot", "%missing"}, 1},
    {{"%missing", "-ef", "%missing"}, 1},
    {{"%new", "-ef", "%missing"}, 1},
    {{"%dangling", "-ef", "%dangling"}, 1},
    {{"%dangling", "-ot", "%new"}, 1},
    {{"%new", "-nt", ""}, 1},
    {{"", "-ot", "%new"}, 1},
    {{"", "-ef", ""}, 1},
    {{"%new", "-nt", "%missing", "-o", "x"}, 0},
    {{"%new", "-nt", "%old", "-a", ""}, 1},
    {{"!", "%new", "-ef", "%missing"}, 0},
    // Length operands are refused before any file is looked at; "-ot"
    // shares the text of "-nt".
    {{"-l", "%new", "-nt", "%old"}, 1, "-nt does not accept -l\n"},
    {{"%new", "-nt", "-l", "%old"}, 1, "-nt does not accept -l\n"},
    {{"-l", "%new", "-ot", "%old"}, 1, "-nt does not accept -l\n"},
    {{"%new", "-ot", "-l", "%old"}, 1, "-nt does not accept -l\n"},
    {{"-l", "%missing", "-nt", "-l", "%missing"}, 1,
     "-nt does not accept -l\n"},
    {{"-l", "%new", "-ef", "%new"}, 1, "-ef does not accept -l\n"},
    {{"%new", "-ef", "-l", "%new"}, 1, "-ef does not accept -l\n"},
    {{"-l", "%new", "-ef", "-l", "%new"}, 1, "-ef does not accept -l\n"},
    {{"%new", "-nt", "%old", "-a", "-l", "a", "-ef", "b"}, 1,
     "-ef does not accept -l\n"},
};

TEST_F(FileComparisons, Table)
{
    for (const row &r : file_comparisons)
        check(in_dir(r));
}

TEST_F(FileComparisons, BracketForm)
{
    check({
        in_dir({{"%new", "-nt", "%old", "]"}, 0}),
        in_dir({{"%new", "-ef", "%link", "-a", "x", "]"}, 0}),
        in_dir({{"-l", "%new", "-ot", "%old", "]"}, 1,
                "-nt does not accept -l\n"}),
    }, named("["));
}

// A "-l" that ends the form is a file name; one that begins it is a marker.
TEST_F(FileComparisons, FileNamedDashL)
{
    run_options o;
    o.cwd = dir->path();
    check({
        {{"new", "-nt", "-l"}, 0},
        {{"new", "-ot", "-l"}, 1},
        {{"new", "-ef", "-l"}, 1},
        {{"-l", "-ef", "-l"}, 1, "-l: binary operator expected\n"},
        {{"-l", "-ot", "new"}, 1, "new: binary operator expected\n"},
        {{"-l", "-l", "-nt", "-l"}, 1, "-nt does not accept -l\n"},
    }, o);
}

} // namespace
