// The standard options: the help and version texts byte for byte, which
// single operands the option scanner takes for them, and the bracket form.
// SPDX-License-Identifier: ISC
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packed_text.h"
#include "rows.h"

#ifndef VERIT_BUG_REPORT_ADDRESS
#error "VERIT_BUG_REPORT_ADDRESS must be the build's bug-report address"
#endif
#ifndef VERIT_COPYRIGHT
#error "VERIT_COPYRIGHT must be the build's copyright line"
#endif

namespace {

// Runs the program under test with operands its option scanner may take for --help or --version,
// and compares the results with expected rows. The scanner tests share scanner_table: when_scanned
// turns an entry into the row for a program name, and the rows are checked in environments that
// differ in POSIXLY_CORRECT. help_text puts the program name in its usage lines, while
// version_text is fixed. A separate test at the end unpacks packed literals and compares the
// bytes.
std::string
help_text(const std::string &name)
{
    // A piece ends without a newline because the loop below adds one; a piece that opens with a
    // newline therefore leaves one blank line after the piece before it.
    static const char *const pieces[] = {
        "Exit with the status determined by EXPRESSION.\n"
        "\n"
        "  --help      display this help and exit\n"
        "  --version   output version information and exit\n"
        "\n"
        "EXPRESSION is true or false and sets exit status.  It is one of:",

        "\n"
        "  ( EXPRESSION )               EXPRESSION is true\n"
        "  ! EXPRESSION                 EXPRESSION is false\n"
        "  EXPRESSION1 -a EXPRESSION2   both EXPRESSION1 and EXPRESSION2 are "
        "true\n"
        "  EXPRESSION1 -o EXPRESSION2   either EXPRESSION1 or EXPRESSION2 is "
        "true\n"
        "\n"
        "  [-n] STRING          the length of STRING is nonzero\n"
        "  -z STRING            the length of STRING is zero\n"
        "  STRING1 = STRING2    the strings are equal\n"
        "  STRING1 != STRING2   the strings are not equal\n"
        "\n"
        "  INTEGER1 -eq INTEGER2   INTEGER1 is equal to INTEGER2\n"
        "  INTEGER1 -ge INTEGER2   INTEGER1 is greater than or equal to "
        "INTEGER2\n"
        "  INTEGER1 -gt INTEGER2   INTEGER1 is greater than INTEGER2\n"
        "  INTEGER1 -le INTEGER2   INTEGER1 is less than or equal to "
        "INTEGER2\n"
        "  INTEGER1 -lt INTEGER2   INTEGER1 is less than INTEGER2\n"
        "  INTEGER1 -ne INTEGER2   INTEGER1 is not equal to INTEGER2",

        "\n"
        "  FILE1 -ef FILE2   FILE1 and FILE2 have the same device and inode "
        "numbers\n"
        "  FILE1 -nt FILE2   FILE1 is newer (modification date) than FILE2\n"
        "  FILE1 -ot FILE2   FILE1 is older than FILE2\n"
        "\n"
        "  -b FILE     FILE exists and is block special\n"
        "  -c FILE     FILE exists and is character special\n"
        "  -d FILE     FILE exists and is a directory\n"
        "  -e FILE     FILE exists\n"
        "  -f FILE     FILE exists and is a regular file\n"
        "  -g FILE     FILE exists and is set-group-ID\n"
        "  -G FILE     FILE exists and is owned by the effective group ID\n"
        "  -k FILE     FILE exists and has its sticky bit set\n"
        "  -L FILE     FILE exists and is a symbolic link\n"
        "  -O FILE     FILE exists and is owned by the effective user ID\n"
        "  -p FILE     FILE exists and is a named pipe\n"
        "  -r FILE     FILE exists and is readable\n"
        "  -s FILE     FILE exists and has a size greater than zero\n"
        "  -S FILE     FILE exists and is a socket\n"
        "  -t [FD]     file descriptor FD (stdout by default) is opened on a "
        "terminal\n"
        "  -u FILE     FILE exists and its set-user-ID bit is set\n"
        "  -w FILE     FILE exists and is writable\n"
        "  -x FILE     FILE exists and is executable",

        "\n"
        "Beware that parentheses need to be escaped (e.g., by backslashes) "
        "for shells.\n"
        "INTEGER may also be -l STRING, which evaluates to the length of "
        "STRING.",

        "\n"
        "Report bugs to <" VERIT_BUG_REPORT_ADDRESS ">.",
    };
    // NAME goes in as it was given, path and all: for "/opt/bin/verit" the text starts "Usage:
    // /opt/bin/verit EXPRESSION". The bracket line stays the same for every name.
    std::string text = "Usage: " + name + " EXPRESSION\n  or:  [ EXPRESSION ]"
                       "\n  or:  " + name + " OPTION\n";
    for (const char *piece : pieces)
        text += std::string(piece) + "\n";
    return text;
}

const char warranty[] =
    "This is free software; see the source for copying conditions.  There is "
    "NO\n"
    "warranty; not even for MERCHANTABILITY or FITNESS FOR A PARTICULAR "
    "PURPOSE.\n";
// sizeof counts the closing NUL, so an array of 152 gives 151 characters, both newlines included.
// An edit that changes the notice's length stops the build here.
static_assert(sizeof warranty - 1 == 151, "the no-warranty notice");

// VERIT_COPYRIGHT is joined by literal concatenation, so the build must define it as a quoted
// string.
const std::string version_text =
    std::string("verit (Pellmark) 2.0.11\n"
                "Written by FIXME: pov and tla.\n"
                "\n"
                VERIT_COPYRIGHT "\n") + warranty;

// With nothing, the operand is left to be evaluated as an expression; the run need not fail.
enum class prints { help, version, nothing };

// One operand, and what the option scanner makes of it.
struct scan_case {
    std::string operand;
    prints what;
};

// A prefix that fits one option alone is enough: the two names differ in their first letter, so
// "--h" already means help and "--v" version. In "--=x" the name before the "=" is empty and fits
// both.
const scan_case scanner_table[] = {
    {"--help", prints::help},
    {"--hel", prints::help},
    {"--he", prints::help},
    {"--h", prints::help},
    {"--version", prints::version},
    {"--versio", prints::version},
    {"--versi", prints::version},
    {"--vers", prints::version},
    {"--ver", prints::version},
    {"--ve", prints::version},
    {"--v", prints::version},
    // No option takes an argument.
    {"--help=", prints::nothing},
    {"--help=no", prints::nothing},
    {"--h=", prints::nothing},
    {"--v=1", prints::nothing},
    {"--version=", prints::nothing},
    {"--", prints::nothing},
    {"-", prints::nothing},
    {"", prints::nothing},
    {"help", prints::nothing},
    {"x", prints::nothing},
    {" --help", prints::nothing},
    // No short options are declared.
    {"-h", prints::nothing},
    {"-v", prints::nothing},
    {"-help", prints::nothing},
    {"-?", prints::nothing},
    {"-:", prints::nothing},
    {"-W", prints::nothing},
    {"-Whelp", prints::nothing},
    // Unrecognised or ambiguous long options.
    {"--helpx", prints::nothing},
    {"--help ", prints::nothing},
    {"--HELP", prints::nothing},
    {"--Help", prints::nothing},
    {"---help", prints::nothing},
    {"--versionx", prints::nothing},
    {"--x", prints::nothing},
    {"--=x", prints::nothing},
    {"--=", prints::nothing},
    {"--\xc3\xa9", prints::nothing},
};

// With it absent, present with a value, and present but empty.
const std::vector<std::string> environments[] = {
    {"LC_ALL=C"},
    {"LC_ALL=C", "POSIXLY_CORRECT=1"},
    {"LC_ALL=C", "POSIXLY_CORRECT="},
};

std::string
show_env(const std::vector<std::string> &env)
{
    std::string s;
    for (const std::string &e : env)
        s += e + " ";
    return s;
}

// A run under NAME with ENV as its whole environment.
run_options
named_in(const std::string &name, const std::vector<std::string> &env)
{
    // env is replaced, not added to, so POSIXLY_CORRECT is absent unless ENV lists it.
    run_options o = named(name);
    o.env = env;
    return o;
}

// What the lone operand of C gives under NAME when the scanner acts on it.
row
when_scanned(const std::string &name, const scan_case &c)
{
    switch (c.what) {
    case prints::help:
        return {{c.operand}, 0, "", help_text(name)};
    case prints::version:
        return {{c.operand}, 0, "", version_text};
    default:  // evaluated as a lone string
        // A nonempty string is true and an empty one false: "--help=" gives 0, "" gives 1.
        return {{c.operand}, c.operand.empty() ? 1 : 0};
    }
}

TEST(StandardOptions, TextsUnderTheirNames)
{
    // The usage lines name the program as started; the version line never.
    for (std::string name : {"verit", "[", "/opt/bin/verit", "./["}) {
        std::vector<row> rows = {
            {{"--help"}, 0, "", help_text(name)},
            {{"--version"}, 0, "", version_text},
        };
        // Only the exact name "[" gets a closing "]"; "./[" runs with the lone option and must
        // still print its text.
        if (name == "[")
            for (row &r : rows)
                r.args.push_back("]");
        check(rows, named(name));
    }
}

TEST(StandardOptions, ScannerTable)
{
    // The expected rows do not depend on ENV: a lone operand must give the same result whether or
    // not POSIXLY_CORRECT is set.
    for (const auto &env : environments) {
        SCOPED_TRACE(show_env(env));
        std::vector<row> rows;
        for (const scan_case &c : scanner_table)
            rows.push_back(when_scanned("verit", c));
        check(rows, named_in("verit", env));
    }
}

TEST(StandardOptions, ScannerTableInTheBracketForm)
{
    // Closed by "]": the second offer scans, whatever the environment says.
    for (const auto &env : environments) {
        SCOPED_TRACE(show_env(env));
        std::vector<row> rows;
        for (const scan_case &c : scanner_table) {
            // The row is worked out from the lone operand before the "]" is added, so an empty
            // operand still expects status 1.
            rows.push_back(when_scanned("[", c));
            rows.back().args.push_back("]");
        }
        check(rows, named_in("[", env));
    }
}

TEST(StandardOptions, BracketFormWithoutClosingBracket)
{
    // Only the first offer can act, and only while POSIXLY_CORRECT is
    // absent; otherwise one argument after "[" is status 1, silently.
    for (const auto &env : environments) {
        SCOPED_TRACE(show_env(env));
        // This counts entries instead of looking for the name: LC_ALL alone means absent, while an
        // empty POSIXLY_CORRECT makes two and counts as present. An environment with some other
        // variable added would need another test here.
        bool absent = env.size() == 1;
        std::vector<row> rows;
        // With the variable absent, "--hel" expects the help and status 0, and "x" expects 1; with
        // it present both expect 1.
        for (const scan_case &c : scanner_table)
            rows.push_back(absent && c.what != prints::nothing
                               ? when_scanned("[", c)
                               : row{{c.operand}, 1});
        check(rows, named_in("[", env));
    }
}

TEST(StandardOptions, SeveralOperandsNeverPrint)
{
    // Beside other operands the options are plain strings. "! --help" negates a nonempty string
    // and gives 1, and a second "!" turns that back to 0. Under "verit" a last "]" closes nothing,
    // so "--help ]" is two strings without an operator.
    const std::vector<row> ordinary = {
        {{"--help", "x"}, 1, "argument expected\n"},
        {{"x", "--help"}, 1, "argument expected\n"},
        {{"--help", "--help"}, 1, "argument expected\n"},
        {{"--version", "--help"}, 1, "argument expected\n"},
        {{"--help", "]"}, 1, "argument expected\n"},
        {{"!", "--help"}, 1},
        {{"!", "--version"}, 1},
        {{"-n", "--help"}, 0},
        {{"--help", "=", "--help"}, 0},
        {{"--version", "-o", "--help"}, 0},
        {{"!", "!", "--help"}, 0},
    };
    // The "]" is written out in these rows because its absence is tested too. Only the last one
    // closes: "--help ] ]" leaves two operands and fails as "--help ]" does under "verit".
    const std::vector<row> bracketed = {
        {{"--help", "x", "]"}, 1, "argument expected\n"},
        {{"x", "--version", "]"}, 1, "argument expected\n"},
        {{"--help", "]", "]"}, 1, "argument expected\n"},
        {{"--help", "x"}, 1, "missing `]'\n"},
        {{"--version", "--help"}, 1, "missing `]'\n"},
    };
    for (const auto &env : environments) {
        SCOPED_TRACE(show_env(env));
        check(ordinary, named_in("verit", env));
        check(bracketed, named_in("[", env));
    }
}

// The packed form at its limits: repeats that overlap what they make, that
// are longer than one code holds, and that lie at the farthest distance a
// code reaches or one byte beyond it.
#define FILL16 "0123456789abcdef"
#define FILL64 FILL16 FILL16 FILL16 FILL16
// 15 times 64 is 960, three times 16 adds 48, and the last 12 characters make 1020. The filler has
// no capitals, so "WXYZ" finds no nearer match in it.
#define FILL1020 FILL64 FILL64 FILL64 FILL64 FILL64 FILL64 FILL64 FILL64 \
    FILL64 FILL64 FILL64 FILL64 FILL64 FILL64 FILL64 FILL16 FILL16 FILL16 \
    "0123456789ab"
constexpr char empty_text[] = "";
// Each blank after the first repeats the one before it, so a copy from one byte back reads what it
// has just written. The second bracket pair repeats the first whole.
constexpr char long_run[] =
    "[                                                                   ]"
    "[                                                                   ]";
// The second "WXYZ" starts at 4 + 1020 = 1024, exactly 1024 bytes after its source.
constexpr char farthest[] = "WXYZ" FILL1020 "WXYZ";
// The "-" moves the second "WXYZ" to 1025, one byte farther from its source.
constexpr char too_far[] = "WXYZ" FILL1020 "-WXYZ";

// Text is taken by reference, so it stays an array and sizeof counts its closing NUL.
template <const auto &Text>
void
check_round_trip()
{
    char text[sizeof Text];
    // A byte that unpack_text leaves unwritten stays '?' and fails the comparison, which covers
    // the NUL too; for empty_text the NUL is all there is to compare.
    memset(text, '?', sizeof text);
    unpack_text(packed<Text>, text);
    EXPECT_EQ(std::string(text, sizeof text),
              std::string(Text, sizeof Text));
}

TEST(PackedText, RoundTripsAtTheLimits)
{
    check_round_trip<empty_text>();
    check_round_trip<long_run>();
    check_round_trip<farthest>();
    check_round_trip<too_far>();
    // The repeats are taken: the run and the far copy cost a code each.
    EXPECT_LE(sizeof packed<long_run>, 16u);
    // too_far is one byte longer and its last "WXYZ" has no source in reach, so it must come out
    // larger.
    EXPECT_LT(sizeof packed<farthest>, sizeof packed<too_far>);
}

} // namespace
