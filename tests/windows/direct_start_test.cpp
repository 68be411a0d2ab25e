// verit.exe started by Wine itself: the words reach it exactly, and a run
// whose words Wine cannot pass so goes through the launcher instead.
// SPDX-License-Identifier: ISC
#include <string>
#include <vector>

#include "windows_fixture.h"
#include "wine_start.h"

namespace {

// O as check() runs a row that expects no output.
run_options
any_name(run_options o = {})
{
    o.any_name = true;
    return o;
}

// Rows of verit's own echo of W: "x W y" has no binary operator in the
// middle, and the diagnostic repeats W as verit got it; "-l" counts its
// bytes.
void
expect_echoed(const std::vector<std::string> &words, const run_options &o)
{
    std::vector<row> rows;
    for (const std::string &w : words) {
        rows.push_back({{"x", w, "y"}, 1, w + ": binary operator expected\n"});
        rows.push_back({{"-l", w, "-eq", std::to_string(w.size())}, 0});
    }
    for (const row &r : rows)
        EXPECT_NE(direct_program(r.args, o), "") << show_args(r.args);
    check(rows, o);
}

// Blanks, quotes and backslashes in every arrangement the command line's
// quoting treats apart, empty words, and every ASCII byte alone but the
// three that are binary operators.
TEST(DirectStart, PassesTheWordsExactly)
{
    std::vector<std::string> words = {
        "",      " ",      "\t",    "  ",      "a b",     "a\tb",
        "\"",    "\"\"",   "a\"b",  "\"a b\"", "\\",      "\\\\",
        "a\\",   "\\a\\",  "a b\\", "a b\\\\", "\\\"",    "a\\\"b",
        "a \\\"b", "a\\\\\"b c", "--help", "@x",  "*.*",  "%PATH%",
        "^&|<>", "a\nb",
    };
    for (int b = 1; b < 0x80; ++b)
        if (b != '=' && b != '<' && b != '>')
            words.push_back(std::string(1, (char)b));
    expect_echoed(words, any_name());
}

// Outside ASCII, Wine takes the words in the locale's character set: in a
// UTF-8 one every code point passes, even past the BMP.
TEST(DirectStart, PassesUtf8InAUtf8Locale)
{
    run_options o = any_name();
    o.env = {"LANG=C.UTF-8"};
    expect_echoed({"é", "日本語", "a é\"b\\", "😀", "\xef\xbf\xbf",
                   "\xf4\x8f\xbf\xbf", "\xc2\x80"},
                  o);
}

// What Wine would change goes through the launcher, and still arrives: text
// outside ASCII where the locale is not UTF-8, and in a UTF-8 one a
// surrogate alone or bytes that are no UTF-8.
TEST(DirectStart, LeavesToTheLauncherWhatWineWouldChange)
{
    const std::string high = "\xed\xa0\x80";  // U+D800 alone
    run_options c = any_name();
    run_options utf8 = any_name();
    utf8.env = {"LC_ALL=C.UTF-8"};
    const std::vector<row> rows = {
        {{"-l", "日本", "-eq", "6"}, 0, "", "", c},
        {{"x", "日本", "y"}, 1, "日本: binary operator expected\n", "", c},
        {{"-l", high, "-eq", "3"}, 0, "", "", utf8},
        {{"x", high, "y"}, 1, high + ": binary operator expected\n", "", utf8},
        {{"-n", "\xff"}, 0, "", "", utf8},
    };
    for (const row &r : rows)
        EXPECT_EQ(direct_program(r.args, *r.options), "")
            << show_args(r.args);
    check(rows);
    EXPECT_NE(direct_program({"-l", "日本", "-eq", "6"}, utf8), "");
}

// Under "[", a direct start runs the "[.exe" beside verit.exe, and its
// diagnostics name it as Wine does; a run with a stream of its own, or
// whose output would show the name, keeps the launcher.
TEST(DirectStart, BracketFormAndWhatKeepsTheLauncher)
{
    const run_options bracket = any_name(named("["));
    ASSERT_NE(direct_program({"x", "]"}, bracket), "");
    check({
              {{"x", "]"}, 0},
              {{"x", "y"}, 1, "missing `]'\n"},
              {{"-n", "a b", "]"}, 0},
          },
          bracket);

    EXPECT_EQ(direct_program({"x"}, run_options{}), "");
    EXPECT_EQ(direct_program({"x"}, any_name(named("verit.exe"))), "");
    run_options closed = any_name();
    closed.close_stdout = true;
    EXPECT_EQ(direct_program({"x"}, closed), "");
    run_options other = any_name();
    other.bin = verit_path();
    EXPECT_EQ(direct_program({"x"}, other), "");
    // A vector too long for a command line is the launcher's to refuse.
    EXPECT_EQ(direct_program(std::vector<std::string>(10000, "xy"),
                             any_name()),
              "");
}

} // namespace
