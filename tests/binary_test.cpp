// Binary operators: string equality, the integer operand syntax and its
// wrapping, "-l" length operands and where the cursor ends after a form,
// every diagnostic in its order, and the file comparisons on real files.
// SPDX-License-Identifier: ISC
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "rows.h"
#include "pred_fixture.h"

namespace {

const cli_case string_comparisons[] = {
    {{"a", "=", "a"}, 0, ""},
    {{"a", "!=", "a"}, 1, ""},
    {{"a", "=", "A"}, 1, ""},
    {{"a", "!=", "A"}, 0, ""},
    {{"", "=", ""}, 0, ""},
    {{"", "!=", ""}, 1, ""},
    {{"ab", "=", "abc"}, 1, ""},
    {{"abc", "=", "ab"}, 1, ""},
    {{"\xc3\xa9", "=", "\xc3\xa9"}, 0, ""},
    {{"\xc3\xa9", "=", "e"}, 1, ""},
    {{"=", "=", "="}, 0, ""},
    {{"!=", "!=", "="}, 0, ""},
    {{"-eq", "=", "-eq"}, 0, ""},
    {{"7", "=", "07"}, 1, ""},  // strings, not numbers
};

TEST(Binary, StringComparisons)
{
    for (const cli_case &c : string_comparisons)
        check_both_names(c);
}

// Only the eleven whole names are operators.
const cli_case not_operators[] = {
    {{"a", "==", "a"}, 1, "==: binary operator expected\n"},
    {{"1", "-EQ", "1"}, 1, "-EQ: binary operator expected\n"},
    {{"a", "-NT", "b"}, 1, "-NT: binary operator expected\n"},
    {{"1", "-eq ", "1"}, 1, "-eq : binary operator expected\n"},
    {{"1", " -eq", "1"}, 1, " -eq: binary operator expected\n"},
    {{"1", "-eqq", "1"}, 1, "-eqq: binary operator expected\n"},
    {{"1", "-e", "1"}, 1, "-e: binary operator expected\n"},
    {{"a", "", "a"}, 1, ": binary operator expected\n"},
};

TEST(Binary, OnlyWholeNamesAreOperators)
{
    for (const cli_case &c : not_operators)
        check("verit", c);
}

// ---- Integer operands ----

struct integer_form {
    std::string text;
    std::string value;  // a plain decimal operand with the same value
};

const integer_form accepted[] = {
    {"7", "7"},
    {"007", "7"},
    {"010", "10"},  // no octal
    {" 7\t", "7"},
    {"\t \t7", "7"},
    {"7   ", "7"},
    {"+7", "7"},
    {"-0", "0"},
    {"+0", "0"},
    {"-5", "-5"},
    {"  -5  ", "-5"},
    {"\t+12\t", "12"},
    {"00000000000000000000042", "42"},
    {"2147483647", "2147483647"},
    {"-2147483648", "-2147483648"},
    // Values wrap modulo 2^32 and are read as signed 32-bit numbers.
    {"2147483648", "-2147483648"},
    {"4294967295", "-1"},
    {"4294967296", "0"},
    {"4294967297", "1"},
    {"-4294967295", "1"},
    {"-4294967296", "0"},
    {"-2147483649", "2147483647"},
    {"99999999999", "1215752191"},
    {"18446744073709551617", "1"},
};

TEST(Binary, AcceptedIntegerForms)
{
    for (const integer_form &f : accepted) {
        check("verit", {{f.text, "-eq", f.value}, 0, ""});
        check("verit", {{f.value, "-eq", f.text}, 0, ""});
    }
}

const char *const rejected[] = {
    "", " ", "\t", "+", "-", "+ 5", "- 5", "+\t5", "++5", "+-5", "--5",
    "-+5", "5-", "1 2", "1.5", "1e3", "0x10", "7\n", "\n7", "7\r", "\v7",
    "7\f", "x", "5x", "x5", "1,000",
};

TEST(Binary, RejectedIntegerForms)
{
    for (const char *text : rejected) {
        check("verit", {{text, "-eq", "0"}, 1,
                        "integer expression expected before -eq\n"});
        check("verit", {{"0", "-eq", text}, 1,
                        "integer expression expected after -eq\n"});
    }
}

struct truth_row {
    std::string left, right;
    const char *truth;  // "1" or "0" for -eq, -ne, -lt, -le, -gt, -ge
};

const truth_row integer_truth[] = {
    {"1", "2", "011100"},
    {"2", "2", "100101"},
    {"2", "1", "010011"},
    {"-5", "-4", "011100"},
    {"-1", "1", "011100"},
    {"1", "-1", "010011"},
    {"-2147483648", "2147483647", "011100"},
    {"4294967295", "0", "011100"},
    {"2147483648", "0", "011100"},
    {"-2147483648", "2147483648", "100101"},
};

TEST(Binary, IntegerComparisonsAreSigned)
{
    const char *const ops[] = {"-eq", "-ne", "-lt", "-le", "-gt", "-ge"};
    for (const truth_row &row : integer_truth)
        for (int i = 0; i < 6; ++i)
            check("verit", {{row.left, ops[i], row.right},
                            row.truth[i] == '1' ? 0 : 1, ""});
}

const cli_case integer_diagnostics[] = {
    {{"x", "-eq", "1"}, 1, "integer expression expected before -eq\n"},
    {{"1", "-eq", "x"}, 1, "integer expression expected after -eq\n"},
    {{"x", "-ne", "1"}, 1, "integer expression expected before -ne\n"},
    {{"1", "-ne", "x"}, 1, "integer expression expected after -ne\n"},
    {{"x", "-lt", "1"}, 1, "integer expression expected before -lt\n"},
    {{"1", "-lt", "x"}, 1, "integer expression expected after -lt\n"},
    {{"x", "-le", "1"}, 1, "integer expression expected before -le\n"},
    {{"1", "-le", "x"}, 1, "integer expression expected after -le\n"},
    {{"x", "-gt", "1"}, 1, "integer expression expected before -gt\n"},
    {{"1", "-gt", "x"}, 1, "integer expression expected after -gt\n"},
    {{"x", "-ge", "1"}, 1, "integer expression expected before -ge\n"},
    {{"1", "-ge", "x"}, 1, "integer expression expected after -ge\n"},
    // The left operand is examined first.
    {{"x", "-gt", "y"}, 1, "integer expression expected before -gt\n"},
    {{"x", "-eq", "-l", "abc"}, 1, "integer expression expected before -eq\n"},
    {{"-l", "abc", "-eq", "x"}, 1, "integer expression expected after -eq\n"},
    // In the grammar as well as in the three-operand rule.
    {{"x", "-a", "1", "-le", "1.0"}, 1,
     "integer expression expected after -le\n"},
};

TEST(Binary, IntegerDiagnostics)
{
    for (const cli_case &c : integer_diagnostics)
        check_both_names(c);
}

// ---- Length operands ----

const cli_case length_operands[] = {
    {{"-l", "abc", "-eq", "3"}, 0, ""},
    {{"-l", "", "-eq", "0"}, 0, ""},
    {{"3", "-eq", "-l", "abc"}, 0, ""},
    {{"-l", "ab", "-lt", "-l", "abc"}, 0, ""},
    {{"-l", "abc", "-lt", "-l", "ab"}, 1, ""},
    {{"-l", "abc", "-ne", "-l", "xyz"}, 1, ""},
    {{"-l", "\xc3\xa9", "-eq", "2"}, 0, ""},  // bytes, not characters
    {{"-l", "-l", "-eq", "2"}, 0, ""},
    // A left "-l" is the marker even before an operator name.
    {{"-l", "-eq", "-eq", "3"}, 0, ""},
    // A right "-l" is the marker whenever an element follows it.
    {{"2", "-eq", "-l", "-a"}, 0, ""},
    {{"5", "-eq", "-l"}, 1, "integer expression expected after -eq\n"},
    {{"-l", "x", "-eq", "-l"}, 1, "integer expression expected after -eq\n"},
    // Short of an element for the right operand, the operator is not found.
    {{"-l", "-eq", "3"}, 1, "3: binary operator expected\n"},
    {{"-l", "=", "="}, 1, "=: binary operator expected\n"},
    {{"-l", "=", "-l"}, 1, "-l: binary operator expected\n"},
    {{"-l", "-nt", "x"}, 1, "x: binary operator expected\n"},
    {{"-l", "=", "x", "y", "z"}, 1, "x: binary operator expected\n"},
    {{"!", "-l", "ab", "-eq", "2"}, 1, ""},
};

TEST(Binary, LengthOperands)
{
    for (const cli_case &c : length_operands)
        check_both_names(c);
}

TEST(Binary, LengthOfALongString)
{
    // A Windows command line holds at most 32,767 characters; DOS passes
    // the vector in CMDLINE, in an environment of at most 32 KiB.
    const size_t n = target_is_windows() ? 32000
                     : target_is_dos()   ? 30000
                                         : 100000;
    std::string long_text(n, 'x');
    check("verit", {{"-l", long_text, "-eq", std::to_string(n)}, 0, ""});
    check("verit", {{"-l", long_text, "=", std::to_string(n)}, 0, ""});
}

// "=" and "!=" take the markers too; a length operand then stands for the
// decimal text of the length.
const cli_case length_strings[] = {
    {{"-l", "abc", "=", "3"}, 0, ""},
    {{"-l", "ab", "=", "-l", "xy"}, 0, ""},
    {{"a", "=", "-l", "b"}, 1, ""},
    {{"1", "=", "-l", "b"}, 0, ""},
    {{"-l", "abc", "!=", "3"}, 1, ""},
    {{"-l", "a", "!=", "-l", "bc"}, 0, ""},
    {{"-l", "ab", "=", "-l", "xyz"}, 1, ""},
    {{"-l", "", "=", "0"}, 0, ""},
    {{"-l", "abcdefghij", "=", "10"}, 0, ""},
    {{"-l", "abc", "=", "03"}, 1, ""},
    {{"-l", "abc", "=", "+3"}, 1, ""},
    {{"a", "=", "-l"}, 1, ""},  // a bare "-l" at the end is a string
    {{"-l", "-l", "=", "2"}, 0, ""},
};

TEST(Binary, LengthOperandsOfStringComparisons)
{
    for (const cli_case &c : length_strings)
        check_both_names(c);
}

// A binary form followed by more: where the cursor ended shows in what
// comes after it.
const cli_case cursor_after_form[] = {
    {{"a", "=", "a", "-a", "x"}, 0, ""},
    {{"a", "=", "a", "-a", ""}, 1, ""},
    {{"a", "=", "b", "-o", "x"}, 0, ""},
    {{"1", "-eq", "1", "-a", "x"}, 0, ""},
    {{"x", "-a", "1", "-eq", "1"}, 0, ""},
    {{"-l", "abc", "-eq", "3", "-a", "x"}, 0, ""},
    {{"-l", "abc", "-eq", "3", "-a", ""}, 1, ""},
    {{"3", "-eq", "-l", "abc", "-a", "x"}, 0, ""},
    {{"-l", "ab", "-lt", "-l", "abc", "-a", "x"}, 0, ""},
    {{"-l", "ab", "-lt", "-l", "abc", "-a", ""}, 1, ""},
    {{"-l", "abc", "-eq", "3", "x"}, 1, "too many arguments\n"},
    {{"3", "-eq", "-l", "abc", "x"}, 1, "too many arguments\n"},
    {{"-l", "ab", "-lt", "-l", "abc", "x"}, 1, "too many arguments\n"},
    {{"-l", "abc", "=", "3", "-a", "x"}, 0, ""},
    {{"-l", "ab", "=", "-l", "xy", "-a", "x"}, 0, ""},
    {{"a", "=", "-l", "b", "-o", "x"}, 0, ""},
    {{"a", "=", "-l", "b", "x"}, 1, "too many arguments\n"},
    {{"a", "-nt", "-l", "b", "-o", "x"}, 1, "-nt does not accept -l\n"},
};

TEST(Binary, CursorAfterTheForm)
{
    for (const cli_case &c : cursor_after_form)
        check_both_names(c);
}

// ---- File comparisons ----

// One directory for the suite: a file, an older one, a symbolic link to the
// first (itself older than both), a hard link to the first, a dangling link,
// two files a fraction of a second apart, one from before 1970, and a file
// named "-l".
class FileComparisons : public testing::Test {
  protected:
    static std::string dir;

    void
    SetUp() override
    {
        if (target_is_dos())
            GTEST_SKIP() << "DOS: the files are on this machine, out of "
                            "DOS's reach (Dos.Times and Dos.SameFile compare "
                            "files of a FAT image)";
    }

    static void
    make_file(const std::string &name, time_t sec, long nsec)
    {
        std::string path = dir + "/" + name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(write(fd, "data\n", 5), 5);
        close(fd);
        set_time(name, sec, nsec, 0);
    }

    static void
    set_time(const std::string &name, time_t sec, long nsec, int flags)
    {
        pred_fixture::set_times(dir + "/" + name, sec, nsec, flags);
    }

    static void
    SetUpTestSuite()
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/verit-binary-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        make_file("new", 1700000000, 0);
        make_file("old", 1600000000, 0);
        make_file("-l", 1500000000, 0);
        make_file("frac_late", 1650000000, 900000000);
        make_file("frac_early", 1650000000, 100000000);
        make_file("ancient", -86400, 0);
        ASSERT_EQ(symlink("new", (dir + "/link").c_str()), 0);
        set_time("link", 1000000000, 0, AT_SYMLINK_NOFOLLOW);
        ASSERT_EQ(link((dir + "/new").c_str(), (dir + "/hard").c_str()), 0);
        ASSERT_EQ(symlink("absent", (dir + "/dangling").c_str()), 0);
    }

    static void
    TearDownTestSuite()
    {
        for (const char *name : {"new", "old", "-l", "frac_late",
                                 "frac_early", "ancient", "link", "hard",
                                 "dangling"})
            unlink((dir + "/" + name).c_str());
        rmdir(dir.c_str());
    }

    // "%name" stands for the fixture's file of that name, "%" for the
    // directory itself.
    static cli_case
    in_dir(cli_case c)
    {
        for (std::string &a : c.args)
            if (!a.empty() && a[0] == '%')
                a = a.size() == 1 ? dir : dir + "/" + a.substr(1);
        return c;
    }
};

std::string FileComparisons::dir;

const cli_case file_comparisons[] = {
    {{"%new", "-nt", "%old"}, 0, ""},
    {{"%old", "-nt", "%new"}, 1, ""},
    {{"%old", "-ot", "%new"}, 0, ""},
    {{"%new", "-ot", "%old"}, 1, ""},
    {{"%new", "-nt", "%new"}, 1, ""},
    {{"%new", "-ot", "%new"}, 1, ""},
    {{"%new", "-ef", "%new"}, 0, ""},
    {{"%new", "-ef", "%old"}, 1, ""},
    {{"%new", "-ef", "%link"}, 0, ""},
    {{"%link", "-ef", "%new"}, 0, ""},
    {{"%new", "-ef", "%hard"}, 0, ""},
    {{"%", "-ef", "%."}, 0, ""},
    // The times are those of the file a link leads to.
    {{"%link", "-nt", "%old"}, 0, ""},
    {{"%old", "-nt", "%link"}, 1, ""},
    {{"%link", "-ot", "%old"}, 1, ""},
    // Whole seconds: a fraction apart is the same time.
    {{"%frac_late", "-nt", "%frac_early"}, 1, ""},
    {{"%frac_early", "-ot", "%frac_late"}, 1, ""},
    // Times before 1970 are negative and compare as such.
    {{"%old", "-nt", "%ancient"}, 0, ""},
    {{"%ancient", "-ot", "%old"}, 0, ""},
    {{"%ancient", "-nt", "%old"}, 1, ""},
    // What cannot be examined makes the comparison false, silently.
    {{"%new", "-nt", "%missing"}, 1, ""},
    {{"%missing", "-nt", "%new"}, 1, ""},
    {{"%missing", "-ot", "%new"}, 1, ""},
    {{"%new", "-ot", "%missing"}, 1, ""},
    {{"%missing", "-ef", "%missing"}, 1, ""},
    {{"%new", "-ef", "%missing"}, 1, ""},
    {{"%dangling", "-ef", "%dangling"}, 1, ""},
    {{"%dangling", "-ot", "%new"}, 1, ""},
    {{"%new", "-nt", ""}, 1, ""},
    {{"", "-ot", "%new"}, 1, ""},
    {{"", "-ef", ""}, 1, ""},
    {{"%new", "-nt", "%missing", "-o", "x"}, 0, ""},
    {{"%new", "-nt", "%old", "-a", ""}, 1, ""},
    {{"!", "%new", "-ef", "%missing"}, 0, ""},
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
    for (const cli_case &c : file_comparisons)
        check("verit", in_dir(c));
}

TEST_F(FileComparisons, BracketForm)
{
    check("[", in_dir({{"%new", "-nt", "%old", "]"}, 0, ""}));
    check("[", in_dir({{"%new", "-ef", "%link", "-a", "x", "]"}, 0, ""}));
    check("[", in_dir({{"-l", "%new", "-ot", "%old", "]"}, 1,
                       "-nt does not accept -l\n"}));
}

// A "-l" that ends the form is a file name; one that begins it is a marker.
TEST_F(FileComparisons, FileNamedDashL)
{
    run_options o;
    o.cwd = dir;
    check("verit", {{"new", "-nt", "-l"}, 0, ""}, o);
    check("verit", {{"new", "-ot", "-l"}, 1, ""}, o);
    check("verit", {{"new", "-ef", "-l"}, 1, ""}, o);
    check("verit", {{"-l", "-ef", "-l"}, 1, "-l: binary operator expected\n"},
          o);
    check("verit", {{"-l", "-ot", "new"}, 1, "new: binary operator expected\n"},
          o);
    check("verit", {{"-l", "-l", "-nt", "-l"}, 1, "-nt does not accept -l\n"},
          o);
}

} // namespace
