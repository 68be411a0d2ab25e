// Hostile conditions: every byte as an operand, missing or broken standard
// streams, broken locales and odd environments.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"
#include "run.h"
#include "support.h"
#include "vector_limits.h"

namespace {

std::string
byte_text(int b)
{
    return std::string(1, (char)b);
}

int
is_digit(int b)
{
    return b >= '0' && b <= '9';
}

// Whatever happens, verit ends with 0 or 1, writes nothing on stdout but
// its texts, and at most one line on stderr: what every run must show,
// whatever its answer.
void
expect_sane(const run_result &r)
{
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.empty()
                || (r.err.back() == '\n'
                    && std::count(r.err.begin(), r.err.end(), '\n') == 1))
        << show_args({r.err});
}

// Help and version texts lost on their way to O's stdout: status 1 and the
// one line that says so, with the system's text for ERRNUM.
void
expect_lost_texts(const std::vector<std::string> &options,
                  const run_options &o, int errnum)
{
    for (const std::string &option : options) {
        SCOPED_TRACE(option);
        run_result r = run({option}, o);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(is_write_error(r.err, o.argv0, errnum)) << r.err;
    }
}

// ---- Every byte 0x01-0xFF as an operand ----

TEST(EveryByte, LoneOperandIsANonEmptyString)
{
    for (int b = 1; b <= 0xff; ++b)
        check_both_names({{byte_text(b)}, 0});
}

class EveryByteUnary : public testing::TestWithParam<char> {};

// Whether the one-byte name B is a file in an empty folder: "." and "/",
// and "\", the root, on Windows and DOS.
bool
names_a_file(int b)
{
    return b == '.' || b == '/'
           || (b == '\\' && (target_is_windows() || target_is_dos()));
}

// In an empty folder no other one-byte name is a file, so every file
// predicate is false for the others; those are only required to be
// answered sanely.
TEST_P(EveryByteUnary, AsOperand)
{
    const char letter = GetParam();
    const std::string op = std::string("-") + letter;
    temp_folder dir("hostile");
    run_options o;
    o.cwd = dir.path();
    // No answer here is checked for the name verit was started under.
    o.any_name = true;
    std::vector<row> rows;
    for (int b = 1; b <= 0xff; ++b) {
        const std::vector<std::string> args = {op, byte_text(b)};
        if (letter == 'n') {
            rows.push_back({args, 0});
        } else if (letter == 'z') {
            rows.push_back({args, 1});
        } else if (letter == 't') {
            // Descriptors 0 to 9 are no terminals here; anything else is no
            // integer.
            rows.push_back({args, 1, is_digit(b) ? ""
                                : "integer expression expected after -t\n"});
        } else if (!names_a_file(b)) {
            rows.push_back({args, 1});
        } else {
            SCOPED_TRACE(show_args(args));
            expect_sane(run(args, o));
        }
    }
    check(rows, o);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, EveryByteUnary,
    testing::ValuesIn(std::vector<char>{
        'a', 'b', 'c', 'd', 'e', 'f', 'g', 'k', 'L', 'h', 'p', 'r', 's', 'S',
        't', 'u', 'w', 'x', 'O', 'G', 'n', 'z'}),
    [](const testing::TestParamInfo<char> &param) {
        // GoogleTest names are case-insensitive in filters: mark capitals.
        char c = param.param;
        return c >= 'A' && c <= 'Z' ? std::string("upper_") + (char)(c + 32)
                                    : std::string(1, c);
    });

TEST(EveryByte, EachSideOfStringEquality)
{
    std::vector<row> rows;
    for (int b = 1; b <= 0xff; ++b) {
        std::string s = byte_text(b);
        // Three operands led by "!" are the negation of the two after it,
        // and "=" followed by one operand is no unary form.
        if (b == '!')
            rows.push_back({{s, "=", "x"}, 1, "argument expected\n"});
        else
            rows.push_back({{s, "=", "x"}, b == 'x' ? 0 : 1});
        rows.push_back({{"x", "=", s}, b == 'x' ? 0 : 1});
    }
    check(rows);
}

TEST(EveryByte, EachSideOfIntegerEquality)
{
    const std::string before = "integer expression expected before -eq\n";
    const std::string after = "integer expression expected after -eq\n";
    std::vector<row> rows;
    for (int b = 1; b <= 0xff; ++b) {
        std::string s = byte_text(b);
        if (b == '!')
            rows.push_back({{s, "-eq", "0"}, 1, "argument expected\n"});
        else if (is_digit(b))
            rows.push_back({{s, "-eq", "0"}, b == '0' ? 0 : 1});
        else
            rows.push_back({{s, "-eq", "0"}, 1, before});
        if (is_digit(b))
            rows.push_back({{"0", "-eq", s}, b == '0' ? 0 : 1});
        else
            rows.push_back({{"0", "-eq", s}, 1, after});
    }
    check(rows);
}

// ---- Standard streams ----

std::string
baseline_out(const std::vector<std::string> &args,
             const std::string &argv0 = "verit")
{
    run_result r = run(args, named(argv0));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out, "");
    return r.out;
}

TEST(Streams, StdoutClosed)
{
    run_options o;
    o.close_stdout = true;
    check({
        {{"x"}, 0},
        {{"x", "=", "y"}, 1},
        {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
    }, o);
    for (const char *opt : {"--help", "--version"}) {
        SCOPED_TRACE(opt);
        run_result r = run({opt}, o);
        expect_sane(r);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("verit: write error", 0), 0u) << r.err;
    }
}

TEST(Streams, StderrClosed)
{
    run_options o;
    o.close_stderr = true;
    check({
        {{"x", "y", "z"}, 1},
        {{"--help"}, 0, "", baseline_out({"--help"})},
    }, o);
    // Nowhere to report the lost help text, but the status still says so.
    run_options full = o;
    full.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full.stdout_fd, 0);
    check({{"--help"}, 1}, full);
    close(full.stdout_fd);
    // Wine, started with stdout and stderr both closed, now and then takes
    // the number of one for a file of its own, which verit then writes to.
    if (!target_is_windows()) {
        run_options both = o;
        both.close_stdout = true;
        check({{"--version"}, 1}, both);
    }
}

TEST(Streams, StdinClosed)
{
    run_options o;
    o.close_stdin = true;
    check({
        {{"x"}, 0},
        {{"-t", "0"}, 1},
        {{"-t", "0", "-o", "5", "-gt", "x"}, 1,
         "integer expression expected after -gt\n"},
        {{"--help"}, 0, "", baseline_out({"--help"})},
    }, o);
}

TEST(Streams, StdoutOnDevFull)
{
    run_options o;
    o.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(o.stdout_fd, 0);
    check({
        {{"x"}, 0},
        {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
    }, o);
    expect_lost_texts({"--help", "--version", "--h", "--v"}, o, ENOSPC);
    close(o.stdout_fd);
}

// ---- Environment ----

// The rows whose answers no environment may change.
void
expect_unaffected(const std::vector<std::string> &env)
{
    SCOPED_TRACE(show_args(env));
    run_options o;
    o.env = env;
    check({
        {{"x"}, 0},
        {{"x", "=", "X"}, 1},
        {{"-l", "\xc3\xa9", "-eq", "2"}, 0},
        {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
        {{"a", "-lt", "1"}, 1, "integer expression expected before -lt\n"},
        {{"--help"}, 0, "", baseline_out({"--help"})},
        {{"--version"}, 0, "", baseline_out({"--version"})},
    }, o);
    o.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    expect_lost_texts({"--help"}, o, ENOSPC);
    close(o.stdout_fd);
}

TEST(Environment, UnknownAndMalformedLocales)
{
    expect_unaffected({"LANG=xx_XX.UTF-8"});
    expect_unaffected({"LC_ALL=xx_XX.ISO-8859-99"});
    expect_unaffected({"LC_ALL=de_DE.UTF-8@@@", "LANG=C"});
    expect_unaffected({"LC_ALL=../../../../../../etc/passwd"});
    expect_unaffected({"LANG=/", "LC_MESSAGES=\xff\xfe", "LC_CTYPE=="});
    // A DOS environment holds at most 32 KiB.
    expect_unaffected(
        {"LC_ALL=" + std::string(target_is_dos() ? 30000 : 100000, 'e')});
    expect_unaffected({"LC_ALL=C.UTF-8"});
}

TEST(Environment, PosixlyCorrectEmptyAndHuge)
{
    const std::string help = baseline_out({"--help"});
    const std::string bracket_help = baseline_out({"--help"}, "[");
    const std::string version = baseline_out({"--version"});
    const std::string name = "POSIXLY_CORRECT=";
    std::vector<std::string> values = {name};
    // A Windows environment variable holds at most 32,767 characters, a
    // DOS environment 32 KiB in all.
    if (!target_is_windows() && !target_is_dos())
        values.push_back(name + std::string(largest_single_argument()
                                            - name.size(), 'y'));
    for (const std::string &var : values) {
        SCOPED_TRACE(var.size());
        run_options o;
        o.env = {"LC_ALL=C", var};
        run_options b = o;
        b.argv0 = "[";
        // Present, whatever its value: the unclosed bracketed option is
        // just an operand short of its "]".
        check({
            {{"--help"}, 1},
            {{"--help", "]"}, 0, "", bracket_help},
            {{"x", "]"}, 0},
        }, b);
        check({
            {{"--help"}, 0, "", help},
            {{"--v"}, 0, "", version},
            {{"--help", "x"}, 1, "argument expected\n"},
        }, o);
    }
}

TEST(Environment, Empty)
{
    run_options o;
    o.env = {};
    run_options b = o;
    b.argv0 = "[";
    check({
        {{"x"}, 0},
        {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
        {{"-x", "sh"}, 1},
        {{"--version"}, 0, "", baseline_out({"--version"})},
        {{"--help"}, 0, "", baseline_out({"--help"}, "["), b},
    }, o);
}

} // namespace
