// The command line of verit.exe: element 0 and the bracket form, arguments
// as typed, a batch file, and text outside the code page in UTF-16.
// SPDX-License-Identifier: ISC
#include <string>
#include <vector>

#include "windows_fixture.h"

namespace {

// "[" is the last component after "\", "/" or ":", less a final ".exe" in
// any case; diagnostics still begin with the name as given.
TEST_F(Windows, BracketForm)
{
    for (std::string name :
         {"[", "[.exe", "[.EXE", "[.Exe", "C:\\tools\\[.EXE", "C:\\tools\\[",
          "/usr/bin/[", "./[", "dir/[.exe", "C:[.exe",
          "C:\\Program Files\\verit\\[.exe", "\\\\server\\share\\[.exe"})
        check({
                  {{"x", "]"}, 0},
                  {{"x", "y"}, 1, "missing `]'\n"},
                  {{"3", "-lt", "5", "]"}, 0},
              },
              named(name));
    for (std::string name :
         {"[[", "[.ex", "[.exe.exe", "[.com", "x[", ".exe", "verit",
          "verit.exe", "C:\\[\\verit.exe", "[.exe\\"})
        check({
                  {{"x", "]"}, 1, "argument expected\n"},
                  {{"]"}, 0},
              },
              named(name));
}

// No wildcard is expanded: "*" reaches verit as typed, in a directory that
// has files for it to match.
TEST_F(Windows, ArgumentsAsTyped)
{
    check({
              {{"*"}, 0},
              {{"*", "=", "*"}, 0},
              {{"*.bat", "=", "*.bat"}, 0},
              {{"x*", "!=", "x*"}, 1},
              {{"-l", "*", "-eq", "1"}, 0},
              {{"-l", "*.*", "-eq", "3"}, 0},
              {{"-e", "*"}, 1},
              {{"-e", "*.bat"}, 1},
              {{"-f", "batc?.bat"}, 1},
              {{"-x", "*"}, 1},
          },
          here());
}

// The nesting bound, with vectors a command line holds.
TEST_F(Windows, NestingBound)
{
    auto nested = [](size_t n, const char *last) {
        std::vector<std::string> v(n, "(");
        v.push_back("x");
        v.insert(v.end(), n, ")");
        if (*last)
            v.push_back(last);
        return v;
    };
    std::vector<std::string> open_groups(1000, "(");
    open_groups.push_back("x");
    check({
        {nested(1000, ""), 0},
        {nested(1001, ""), 1, "expression nested too deeply\n"},
        {open_groups, 1, "')' expected\n"},
        {nested(1000, "]"), 0, "", "", named("[")},
    });
}

// A batch file run by cmd: "[ ... ]" finds "[.exe" beside it, and its
// answers reach "if errorlevel". (Wine 8's cmd runs what follows "&&" and
// "||" whatever the status, so they show nothing here.) Each numbered line
// is echoed in one outcome only.
TEST_F(Windows, BatchFile)
{
    const std::string bat = at("batch");
    make_dir(bat, 0755);
    const std::string bin = verit_path();
    const std::string exe_dir = bin.substr(0, bin.rfind('/') + 1);
    for (const char *exe : {"verit.exe", "[.exe"})
        copy_file(exe_dir + exe, bat + "/" + exe);
    make_file(bat + "/t.bat",
              "@echo off\r\n"
              "[ abc = abc ]\r\n"
              "if errorlevel 1 (echo 1 false) else (echo 1 true)\r\n"
              "[ abc = abd ]\r\n"
              "if errorlevel 1 (echo 2 false) else (echo 2 true)\r\n"
              "[ 3 -lt 5 -a -f t.bat ]\r\n"
              "if errorlevel 1 (echo 3 false) else (echo 3 true)\r\n"
              "[ \"a b\" = \"a b\" ]\r\n"
              "if errorlevel 1 (echo 4 false) else (echo 4 true)\r\n"
              "[ -x verit ]\r\n"
              "if not errorlevel 1 echo 5 true\r\n"
              "[ -x t ]\r\n"
              "if not errorlevel 1 echo 6 true\r\n"
              "[ * = * ]\r\n"
              "if not errorlevel 1 echo 7 true\r\n"
              "[ x y\r\n"
              "if errorlevel 1 echo 8 false\r\n"
              "[.exe -d . ]\r\n"
              "if not errorlevel 1 echo 9 true\r\n"
              "verit -t 1 > NUL\r\n"
              "if errorlevel 1 echo 10 false\r\n"
              "verit -c NUL\r\n"
              "if not errorlevel 1 echo 11 true\r\n"
              "%~dp0[.exe -n x ]\r\n"
              "if not errorlevel 1 echo 12 true\r\n"
              "[ -z x ]\r\n"
              "if errorlevel 1 echo 13 false\r\n",
              0644);
    run_options o;
    o.cwd = bat;
    o.bin = "C:\\windows\\system32\\cmd.exe";
    o.argv0 = "cmd";
    run_result r = run({"/c", "t.bat"}, o);
    EXPECT_EQ(r.out, "1 true\n2 false\n3 true\n4 true\n5 true\n6 true\n"
                     "7 true\n8 false\n9 true\n10 false\n11 true\n12 true\n"
                     "13 false\n");
    EXPECT_EQ(r.err, "[: missing `]'\n");
}

// Strings compare and count as their UTF-8 bytes, as on Linux; a surrogate
// alone keeps three bytes of its own (WTF-8), and a diagnostic repeats the
// operand as given.
TEST_F(Windows, TextOutsideTheCodePage)
{
    const std::string high = "\xed\xa0\x80";  // U+D800 alone
    const std::string low = "\xed\xb0\x80";   // U+DC00 alone
    check({
              {{"日本", "=", "日日"}, 1},
              {{"日本", "=", "日本"}, 0},
              {{"日本", "!=", "日日"}, 0},
              {{"Ωmega", "=", "ωmega"}, 1},
              {{"café", "=", "cafe"}, 1},
              {{"-l", "日本", "-eq", "6"}, 0},
              {{"-l", "Ωmega", "-eq", "6"}, 0},
              {{"-l", "café", "-eq", "5"}, 0},
              {{"-l", "😀", "-eq", "4"}, 0},  // past the BMP: a surrogate pair
              {{"-l", "日本", "=", "6"}, 0},
              {{"-l", high, "-eq", "3"}, 0},
              {{high, "=", low}, 1},
              {{high, "=", high}, 0},
              {{high + low, "=", "\xf0\x90\x80\x80"}, 0},  // a pair is one
              {{"x", "日本", "y"}, 1, "日本: binary operator expected\n"},
              {{"x", high, "y"}, 1, high + ": binary operator expected\n"},
          },
          in_utf8());
    check({
              {{"日本", "=", "日本", "]"}, 0},
              {{"x", "日本", "y", "]"}, 1, "日本: binary operator expected\n"},
          },
          in_utf8(named("[")));
}

// Every length of UTF-8 at its bounds, from the command line's UTF-16:
// "-l" counts the bytes, and a diagnostic repeats them as they are. A
// surrogate alone, a high one before what is no low one, or a low one
// first, keeps three bytes.
TEST_F(Windows, EncodingAtItsBounds)
{
    struct encoded {
        const char *text;
        int bytes;
    };
    const encoded texts[] = {
        {"\x7f", 1},                         // U+007F
        {"\xc2\x80", 2},                     // U+0080
        {"\xdf\xbf", 2},                     // U+07FF
        {"\xe0\xa0\x80", 3},                 // U+0800
        {"\xef\xbf\xbf", 3},                 // U+FFFF
        {"\xf0\x90\x80\x80", 4},             // U+10000
        {"\xf4\x8f\xbf\xbf", 4},             // U+10FFFF
        {"\xed\xb0\x80", 3},                 // U+DC00 alone
        {"\xed\xa0\x80\xee\x80\x80", 6},     // U+D800, then U+E000
        {"\xed\xb0\x80\xed\xb0\x80", 6},     // U+DC00 twice: it leads no pair
    };
    std::vector<row> rows;
    std::string all;
    int total = 0;
    auto add = [&rows](const std::string &text, int bytes) {
        rows.push_back({{"-l", text, "-eq", std::to_string(bytes)}, 0});
        rows.push_back(
            {{"x", text, "y"}, 1, text + ": binary operator expected\n"});
    };
    for (const encoded &e : texts) {
        add(e.text, e.bytes);
        all += e.text;
        total += e.bytes;
    }
    add(all, total);
    check(rows, in_utf8());
}

// A program in a folder whose name is outside the code page: element 0
// begins its diagnostics and its help text as given, in UTF-8.
TEST_F(Windows, ProgramInAFolderOutsideTheCodePage)
{
    const std::string exe = read_file(verit_path());
    ASSERT_FALSE(exe.empty());
    for (const char *folder_name : {"Zoë", "日本"}) {
        SCOPED_TRACE(folder_name);
        const std::string home = at(folder_name);
        make_dir(home, 0755);
        make_file(home + "/verit.exe", exe, 0755);
        make_file(home + "/[.exe", exe, 0755);

        run_options o = here(in_utf8());
        o.bin = home + "/verit.exe";
        o.argv0 = windows_path(o.bin);
        check({
                  {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
                  {{"-f", "日本語.txt"}, 0},
              },
              o);
        run_result help = run({"--help"}, o);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.substr(0, help.out.find('\n') + 1),
                  "Usage: " + o.argv0 + " EXPRESSION\n");

        o.bin = home + "/[.exe";
        o.argv0 = windows_path(o.bin);
        check({
                  {{"-f", "日本語.txt", "]"}, 0},
                  {{"x", "y"}, 1, "missing `]'\n"},
              },
              o);
    }
}

} // namespace
