// The DOS command line: the tail, @FILE, wildcards, CMDLINE, element 0.
// SPDX-License-Identifier: ISC
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos_suite.h"
#include "rows.h"
#include "run_dos.h"
#include "session/fixture.h"

namespace {

// A: is the fixture image (session/fixture.h), whose response files and
// names the tails use.

// Command tails as typed in the DOS folder CWD, one a row.
void
check_typed(const std::string &cwd, const std::vector<row> &rows)
{
    SCOPED_TRACE("typed in " + cwd);
    check(rows, typed(), typed_tail(in_folder(cwd)));
}

// Blanks and tabs split; quotes group and go; \" is a quote; other
// backslashes stay.
TEST(Dos, CommandTail)
{
    check_typed("C:\\", {
        {{""}, 1},
        {{" x"}, 0},
        {{" \"\""}, 1},
        {{" x y z"}, 1, "y: binary operator expected\n"},
        {{" x \"a b\" z"}, 1, "a b: binary operator expected\n"},
        {{" x \"\" z"}, 1, ": binary operator expected\n"},
        {{" x a\"b c\"d z"}, 1, "ab cd: binary operator expected\n"},
        {{" x a\\\"b z"}, 1, "a\"b: binary operator expected\n"},
        {{" x \"a\\\" b\" z"}, 1, "a\" b: binary operator expected\n"},
        {{" x a\\b\\ z"}, 1, "a\\b\\: binary operator expected\n"},
        {{" x \"a b\"\\ z"}, 1, "a b\\: binary operator expected\n"},
        {{"\tx\t=\tx\t"}, 0},
        {{"   x   =   x   "}, 0},
        {{" \"a b\" = \"a b\""}, 0},
        {{" -l \"a  b\" -eq 4"}, 0},
        {{" -n \"\""}, 1},
    });
}

// @FILE stands for the file's words, split alike (CR and LF are blanks
// there), files naming files; a word whose file does not open, or whose
// "@" is quoted, stays as typed.
TEST(Dos, ResponseFiles)
{
    check_typed("A:\\", {
        {{" @ARGS.RSP"}, 1, "a b: binary operator expected\n"},
        {{" @args.rsp"}, 1, "a b: binary operator expected\n"},
        {{" @NEST.RSP"}, 1, "a b: binary operator expected\n"},
        {{" @LINES.RSP"}, 0},
        {{" @LINES.RSP -a @LINES.RSP"}, 0},
        {{" x @NOFILE z"}, 1, "@NOFILE: binary operator expected\n"},
        {{" x \"@ARGS.RSP\" z"}, 1, "@ARGS.RSP: binary operator expected\n"},
        {{" x y@ARGS.RSP z"}, 1, "y@ARGS.RSP: binary operator expected\n"},
        {{" x @ z"}, 1, "@: binary operator expected\n"},
        {{" @NOFILE = @NOFILE"}, 0},
        // Text ends at its first Ctrl-Z, as COPY CON and EDLIN leave it.
        {{" @CTRLZ.RSP"}, 0},
        // A device is no response file, in any folder, with any extension.
        {{" x @NUL z"}, 1, "@NUL: binary operator expected\n"},
        {{" x @nul.txt z"}, 1, "@nul.txt: binary operator expected\n"},
        {{" x @PRN z"}, 1, "@PRN: binary operator expected\n"},
        {{" x @AUX z"}, 1, "@AUX: binary operator expected\n"},
        {{" x @CLOCK$ z"}, 1, "@CLOCK$: binary operator expected\n"},
        {{" x @A:\\SUB\\NUL.RSP z"}, 1,
         "@A:\\SUB\\NUL.RSP: binary operator expected\n"},
        // A name with a wildcard is never read: the word is a pattern.
        {{" x @*.RSP z"}, 1, "@*.RSP: binary operator expected\n"},
        {{" x @ARGS.RS? z"}, 1, "@ARGS.RS?: binary operator expected\n"},
        {{" x @\"ARGS.RS?\" z"}, 1, "@ARGS.RS?: binary operator expected\n"},
        // Last: read as a file, CON would wait for the keyboard.
        {{" x @CON z"}, 1, "@CON: binary operator expected\n"},
    });
    // Files name files to a depth of eight: R2 to R9 is eight, R1 nine.
    check_typed("A:\\DEEP", {
        {{" @R2.RSP"}, 0},
        {{" @R1.RSP"}, 1, "@FILE words nested too deeply\n"},
    });
    check_typed("A:\\", {
        // Only a first "@" makes an @FILE word.
        {{" aARGS.RSP = aARGS.RSP"}, 0},
        // A last word's backslash, at the file's very end, is literal.
        {{" x\\ @BSEND.RSP"}, 0},
    });
    // A path to the file, from another drive.
    check_typed("C:\\EMPTY", {
        {{" @A:\\ARGS.RSP"}, 1, "a b: binary operator expected\n"},
        {{" @a:args.rsp"}, 1, "a b: binary operator expected\n"},
    });
}

// An unquoted * or ? stands for the names that match, in the directory's
// order, after the directory part as typed; as typed when none does.
TEST(Dos, Wildcards)
{
    check_typed("A:\\WILD", {
        {{" x B?.TXT z"}, 1, "B1.TXT: binary operator expected\n"},
        {{" x b*.txt z"}, 1, "B1.TXT: binary operator expected\n"},
        {{" -n A*.TXT"}, 1, "A1.TXT: binary operator expected\n"},
        {{" A?.TXT = A2.TXT"}, 1, "too many arguments\n"},
        {{" x Q*.TXT z"}, 1, "Q*.TXT: binary operator expected\n"},
        {{" x \"B?.TXT\" z"}, 1, "B?.TXT: binary operator expected\n"},
        {{" x ..\\WILD\\B*.TXT z"}, 1,
         "..\\WILD\\B1.TXT: binary operator expected\n"},
        {{" x a:b?.* z"}, 1, "a:B1.TXT: binary operator expected\n"},
    });
    check_typed("A:\\", {
        {{" x wild/b*.txt z"}, 1, "wild/B1.TXT: binary operator expected\n"},
        // Wildcards in the last component only.
        {{" x W?LD\\B*.TXT z"}, 1, "W?LD\\B*.TXT: binary operator expected\n"},
        {{" x SU?\\*.EXE z"}, 1, "SU?\\*.EXE: binary operator expected\n"},
    });
    check_typed("A:\\WILD", {
        // A name without an extension has no final dot.
        {{" x NOE* z"}, 1, "NOEXT: binary operator expected\n"},
        {{" x NOEXT.* z"}, 1, "NOEXT: binary operator expected\n"},
        // A quoted "*" or "?" matches nothing: the word stays, unquoted.
        {{" x B\"?\".* z"}, 1, "B?.*: binary operator expected\n"},
    });
}

// Element 0: the path from the environment block, converted; or, from
// CMDLINE, its first word as given.
TEST(Dos, ElementZero)
{
    check_typed("C:\\EMPTY",
                {{{" x y z"}, 1, "y: binary operator expected\n"}});
    std::vector<row> rows;
    for (std::string name : {"verit", "C:\\TOOLS\\VERIT.EXE", "a b", ""})
        rows.push_back({{"x", "y", "z"}, 1, "y: binary operator expected\n",
                        "", named(name)});
    check(rows);
    dos_options d;
    d.tail = " --version";
    dos_result r = run_dos({}, {}, d);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("verit (Pellmark) ", 0), 0u) << r.out;
    d.tail = " --help";
    r = run_dos({}, {}, d);
    EXPECT_EQ(r.out.rfind("Usage: " + program_name + " EXPRESSION\n", 0),
              0u) << r.out;
}

// The block's variables end at its first pair of NULs, whatever comes
// first; the program's path follows its count of strings. The tail is the
// line unless its length byte is 7Fh and CMDLINE is set.
TEST(Dos, EnvironmentBlock)
{
    const std::string y = "y: binary operator expected\n";
    // 126 bytes: with its CR the tail fills the PSP's 127.
    std::string full_tail = " x" + std::string(120, ' ') + " y z";
    ASSERT_EQ(full_tail.size(), 126u);
    dos_options d = in_folder("A:\\");
    check({
        labelled("no variables", {{" x y z"}, 1, y, "", typed({})}),
        labelled("an empty string first",
                 {{" x y z"}, 1, y, "", typed({"", "A=1"})}),
        labelled("a short tail, CMDLINE left over",
                 {{" x y z"}, 1, y, "", typed({"CMDLINE=V a b c"})}),
    }, {}, typed_tail(d));
    // A parent with no environment of its own passing none: DOS writes
    // the block of no variables as one NUL before the count and the path.
    dos_options none = d;
    none.no_environment = true;
    check({labelled("no environment", {{" x y z"}, 1, y, "", typed({})})},
          {}, typed_tail(none));
    {
        SCOPED_TRACE("no environment");
        none.tail = " --help";
        dos_result r = run_dos({}, {}, none);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("Usage: " + program_name + " EXPRESSION\n", 0),
                  0u) << r.out.substr(0, 80);
        // The tail's length byte 7Fh with no CMDLINE to be had.
        none.tail = " x y z";
        none.tail_length = 0x7f;
        r = run_dos({}, {}, none);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, program_name + ": " + y);
    }
    d.tail_length = 0x7f;
    check({
        labelled("CMDLINE after an empty string",
                 {{" a"}, 1, y, "", typed({"", "CMDLINE=V x y z"}, "V")}),
        labelled("CMDLINE=", {{" a"}, 1, "", "", typed({"CMDLINE="})}),
        labelled("7Fh, no CMDLINE", {{full_tail}, 1, y, "", typed()}),
        labelled("7Fh, a short tail, no CMDLINE",
                 {{" x y z"}, 1, y, "", typed()}),
        labelled("7Fh, XCMDLINE",
                 {{full_tail}, 1, y, "", typed({"XCMDLINE=V a"})}),
        // Names are compared whole: COMSPEC is as long as CMDLINE.
        labelled("7Fh, COMSPEC before CMDLINE",
                 {{" a"}, 1, y, "",
                  typed({"COMSPEC=Z:\\COMMAND.COM", "CMDLINE=V x y z"},
                        "V")}),
    }, {}, typed_tail(d));
    // A length byte past the PSP's 127 bytes of tail counts 127, the
    // bytes there; none after them is the tail's.
    dos_options over = in_folder("A:\\");
    over.tail_length = 0x80;
    std::string filled = " x" + std::string(121, ' ') + " = x";
    ASSERT_EQ(filled.size(), 127u);
    check({labelled("80h, 127 bytes and no CR",
                    {{filled}, 0, "", "", typed()})},
          {}, typed_tail(over));
    // A count of 0 means no path, whatever bytes follow it: the launcher
    // has the block hold what the case gives after its first pair of NULs,
    // here a count of 0 and a path.
    check({labelled("a count of 0, then bytes",
                    {{" x y z"}, 1, y, "",
                     typed({"A=1", "", "", "", "C:\\BIN\\VERIT.EXE"}, "")})},
          {}, typed_tail(in_folder("A:\\")));
}

// The vector's pointers and the text it is split from share the free
// space: 8,000 one-letter words fit (6 bytes each), 12,000 do not, nor
// does a file longer than the space.
TEST(Dos, VectorSize)
{
    check_typed("A:\\", {
        {{" @FITS.RSP"}, 1, "too many arguments\n"},  // 8,000 words
        {{" @MANY.RSP"}, 1, "Argument list too long\n"},  // 12,000 words
        {{" @HUGE.RSP"}, 1, "Argument list too long\n"},  // over the space
        // Over 32 KiB, read in two and moved over itself: both ends stay.
        {{" @ENDS.RSP"}, 0},
        // A file read into the room another file's text has left.
        {{" @PAD.RSP @L40000.RSP"}, 1, "Argument list too long\n"},
    });
    // Each file read gives its handle back: a run has 20.
    std::string empties = "V";
    for (int i = 0; i < 17; ++i)
        empties += " @EMPTY.TXT";
    dos_options d = in_folder("A:\\");
    d.tail = " a";
    d.tail_length = 0x7f;
    run_options o;
    o.env = {"CMDLINE=" + empties + " 3 -lt 5"};
    dos_result r = run_dos({}, o, d);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// A wildcard whose names overflow the vector ends its long-name search,
// which the system would hold open: words fill the space to where the
// names of LONG\*.* no longer fit, from both sides of that point.
TEST(Dos, OverflowingWildcardEndsItsSearch)
{
    dos_options d = in_folder("A:\\");
    d.tail = " a";
    d.tail_length = 0x7f;
    d.long_names = true;
    d.trace = true;
    int overflowed = 0;
    for (int words = 8300; words <= 8600; words += 20) {
        SCOPED_TRACE(std::to_string(words) + " words, then LONG\\*.*");
        std::string line = "V";
        for (int i = 0; i < words; ++i)
            line += " x";
        run_options o;
        o.env = {"CMDLINE=" + line + " LONG\\*.*"};
        dos_result r = run_dos({}, o, d);
        EXPECT_FALSE(r.searches_left_open);
        if (calls_of(r, 0x714e) != 0 && r.err == "V: Argument list too long\n")
            ++overflowed;
    }
    if (!dos_recording()) {
        EXPECT_GE(overflowed, 1) << "no run overflowed within the names";
    }
}

// Lines of every length are written whole, a buffer after another:
// diagnostics as long as a response file's word, the usage line as long
// as CMDLINE's first word. The 40,000-byte file, larger than 32 KiB and
// than half the free space, is read in two and moved over itself.
TEST(Dos, LongLines)
{
    std::vector<row> words;
    for (const dos_fixture::made_entry &e : dos_fixture::made_image) {
        if (strcmp(e.unit, "w") != 0)
            continue;
        const std::string err =
            std::string(e.count, 'w') + ": binary operator expected";
        EXPECT_EQ((program_name + ": " + err).size(),
                  e.count + dos_fixture::long_line_word) << e.path;
        words.push_back({{std::string(" @") + e.path}, 1, err + "\n"});
    }
    check_typed("A:\\", words);
    for (size_t n : {4094u, 4095u, 9000u}) {
        SCOPED_TRACE("a usage line of " + std::to_string(n));
        run_options o;
        o.argv0 = "C:\\" + std::string(n - 21, 'V');
        const std::string line = "Usage: " + o.argv0 + " EXPRESSION";
        EXPECT_EQ(line.size(), n);
        run_result r = run({"--help"}, o);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(line + "\n", 0), 0u);
        EXPECT_EQ(r.err, "");
    }
    const std::string word(9000, 'w');
    check({{"(", "x", "=", "x", word}, 1,
           "')' expected, found " + word + "\n"});
}

// Only POSIXLY_CORRECT counts, with any value; whether it is set does not
// depend on the room its value would take (the response file's blanks
// leave less than the value's 24,000 bytes).
TEST(Dos, PosixlyCorrect)
{
    struct env_case {
        std::string label;
        std::vector<std::string> env;
        std::string cmdline;
        bool help;
    };
    const std::string long_value(24000, 'p');
    const env_case cases[] = {
        {"POSIXLY_CORRECT=1", {"POSIXLY_CORRECT=1"}, "[ --help", false},
        {"POSIXLY_CORRECT=", {"POSIXLY_CORRECT="}, "[ --help", false},
        {"after an empty string", {"", "POSIXLY_CORRECT=1"}, "[ --help",
         false},
        {"POSIXLY_CORRECTLY=1", {"POSIXLY_CORRECTLY=1"}, "[ --help", true},
        {"POSIXLY_CORREC=1", {"POSIXLY_CORREC=1"}, "[ --help", true},
        {"XPOSIXLY_CORRECT=1", {"XPOSIXLY_CORRECT=1"}, "[ --help", true},
        {"POSIXLY_CORRECX=1", {"POSIXLY_CORRECX=1"}, "[ --help", true},
        {"QOSIXLY_CORRECT=1", {"QOSIXLY_CORRECT=1"}, "[ --help", true},
        {"unset, a full space", {}, "[ @A:\\PAD.RSP --help", true},
        {"a long value, a full space", {"POSIXLY_CORRECT=" + long_value},
         "[ @A:\\PAD.RSP --help", false},
    };
    dos_options d;
    d.tail = " a";
    d.tail_length = 0x7f;
    for (const env_case &c : cases) {
        SCOPED_TRACE(c.label + ", CMDLINE=" + c.cmdline);
        run_options o;
        o.env = c.env;
        o.env.push_back("CMDLINE=" + c.cmdline);
        dos_result r = run_dos({}, o, d);
        EXPECT_EQ(r.status, c.help ? 0 : 1);
        EXPECT_EQ(r.out.rfind("Usage: [ EXPRESSION", 0) == 0, c.help)
            << r.out.substr(0, 80);
        EXPECT_EQ(r.err, "");
    }
}

// "[" is the last component after "\", "/" or ":", less a final ".exe" in
// any case. DOS names cannot hold "[", so only CMDLINE brings it.
TEST(Dos, BracketForm)
{
    std::vector<row> rows;
    for (std::string name :
         {"[", "[.exe", "[.EXE", "C:\\TOOLS\\[.EXE", "c:/bin/[.exe", "A:["}) {
        rows.push_back({{"x", "]"}, 0, "", "", named(name)});
        rows.push_back({{"x", "y"}, 1, "missing `]'\n", "", named(name)});
    }
    for (std::string name : {"[[", "[.com", "[.exe.exe", "x[", "VERIT.EXE"}) {
        rows.push_back({{"x", "]"}, 1, "argument expected\n", "",
                        named(name)});
        rows.push_back({{"]"}, 0, "", "", named(name)});
    }
    check(rows);
}

// A long-name volume names a copy "[.EXE", which DOS then gives as the
// program's path: it takes the bracket form. Its 8.3 name (_~1.EXE, the
// launcher's copy) does not; from A:, element 0 is "a:/...".
TEST(Dos, BracketFormOnLongNames)
{
    dos_options d;
    d.long_names = true;
    d.program = "A:\\[.EXE";
    const std::string name = "a:/[.exe";
    check({
        {{" x ]"}, 0, "", "", typed({"LC_ALL=C"}, name)},
        {{" x y"}, 1, "missing `]'\n", "", typed({"LC_ALL=C"}, name)},
    }, {}, typed_tail(d));
    d.long_names = false;
    d.program = "A:\\_~1.EXE";
    check({{{" x y z"}, 1, "y: binary operator expected\n", "",
            typed({"LC_ALL=C"}, "a:/_~1.exe")}},
          {}, typed_tail(d));
}

// Vectors far beyond the tail's 126 bytes, through CMDLINE: chains of
// 2000 operands.
TEST(Dos, ChainThroughCmdline)
{
    std::vector<std::string> last_empty = chain(2000, "-a", "x");
    last_empty.back() = "";
    std::vector<std::string> last_bad = chain(2000, "-a", "x");
    last_bad.back() = "-q";
    check({
        labelled("-a chain of 2000 x", {chain(2000, "-a", "x"), 0}),
        labelled("-a chain of 2000, the last empty", {last_empty, 1}),
        labelled("-a chain of 2000 ending in -q",
                 {last_bad, 1, "-q: unary operator expected\n"}),
        labelled("-o chain of 2000 x", {chain(2000, "-o", "x"), 0}),
        labelled("-o chain of 2000 empty", {chain(2000, "-o", ""), 1}),
    });
}

std::vector<std::string>
nested(size_t n)
{
    std::vector<std::string> v(n, "(");
    v.push_back("x");
    v.insert(v.end(), n, ")");
    return v;
}

// The nesting bound, through CMDLINE.
TEST(Dos, NestingBound)
{
    std::vector<std::string> bracketed = nested(1000);
    bracketed.push_back("]");
    std::vector<std::string> open_groups(1000, "(");
    open_groups.push_back("x");
    check({
        labelled("1000 nested groups", {nested(1000), 0}),
        labelled("1001 nested groups",
                 {nested(1001), 1, "expression nested too deeply\n"}),
        labelled("1000 groups left open",
                 {open_groups, 1, "')' expected\n"}),
        labelled("1000 nested groups, bracketed",
                 {bracketed, 0, "", "", named("[")}),
    });
}

} // namespace
