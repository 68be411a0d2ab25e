// Binary operators on strings and integers: equality, the integer operand
// syntax and its wrapping, "-l" length operands, every diagnostic in order.
// SPDX-License-Identifier: ISC
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"

namespace {

const std::vector<row> string_comparisons = {
    {{"a", "=", "a"}, 0},
    {{"a", "!=", "a"}, 1},
    {{"a", "=", "A"}, 1},
    {{"a", "!=", "A"}, 0},
    {{"", "=", ""}, 0},
    {{"", "!=", ""}, 1},
    {{"ab", "=", "abc"}, 1},
    {{"abc", "=", "ab"}, 1},
    {{"\xc3\xa9", "=", "\xc3\xa9"}, 0},
    {{"\xc3\xa9", "=", "e"}, 1},
    {{"=", "=", "="}, 0},
    {{"!=", "!=", "="}, 0},
    {{"-eq", "=", "-eq"}, 0},
    {{"7", "=", "07"}, 1},  // strings, not numbers
};

TEST(Binary, StringComparisons)
{
    for (const row &r : string_comparisons)
        check_both_names(r);
}

// Only the eleven whole names are operators.
const std::vector<row> not_operators = {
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
    check(not_operators);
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
    std::vector<row> rows;
    for (const integer_form &f : accepted) {
        rows.push_back({{f.text, "-eq", f.value}, 0});
        rows.push_back({{f.value, "-eq", f.text}, 0});
    }
    check(rows);
}

const char *const rejected[] = {
    "", " ", "\t", "+", "-", "+ 5", "- 5", "+\t5", "++5", "+-5", "--5",
    "-+5", "5-", "1 2", "1.5", "1e3", "0x10", "7\n", "\n7", "7\r", "\v7",
    "7\f", "x", "5x", "x5", "1,000",
};

TEST(Binary, RejectedIntegerForms)
{
    std::vector<row> rows;
    for (const char *text : rejected) {
        rows.push_back({{text, "-eq", "0"}, 1,
                        "integer expression expected before -eq\n"});
        rows.push_back({{"0", "-eq", text}, 1,
                        "integer expression expected after -eq\n"});
    }
    check(rows);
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
    std::vector<row> rows;
    for (const truth_row &t : integer_truth)
        for (int i = 0; i < 6; ++i)
            rows.push_back({{t.left, ops[i], t.right},
                            t.truth[i] == '1' ? 0 : 1});
    check(rows);
}

const std::vector<row> integer_diagnostics = {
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
    for (const row &r : integer_diagnostics)
        check_both_names(r);
}

// ---- Length operands ----

const std::vector<row> length_operands = {
    {{"-l", "abc", "-eq", "3"}, 0},
    {{"-l", "", "-eq", "0"}, 0},
    {{"3", "-eq", "-l", "abc"}, 0},
    {{"-l", "ab", "-lt", "-l", "abc"}, 0},
    {{"-l", "abc", "-lt", "-l", "ab"}, 1},
    {{"-l", "abc", "-ne", "-l", "xyz"}, 1},
    {{"-l", "\xc3\xa9", "-eq", "2"}, 0},  // bytes, not characters
    {{"-l", "-l", "-eq", "2"}, 0},
    // A left "-l" is the marker even before an operator name.
    {{"-l", "-eq", "-eq", "3"}, 0},
    // A right "-l" is the marker whenever an element follows it.
    {{"2", "-eq", "-l", "-a"}, 0},
    {{"5", "-eq", "-l"}, 1, "integer expression expected after -eq\n"},
    {{"-l", "x", "-eq", "-l"}, 1, "integer expression expected after -eq\n"},
    // Short of an element for the right operand, the operator is not found.
    {{"-l", "-eq", "3"}, 1, "3: binary operator expected\n"},
    {{"-l", "=", "="}, 1, "=: binary operator expected\n"},
    {{"-l", "=", "-l"}, 1, "-l: binary operator expected\n"},
    {{"-l", "-nt", "x"}, 1, "x: binary operator expected\n"},
    {{"-l", "=", "x", "y", "z"}, 1, "x: binary operator expected\n"},
    {{"!", "-l", "ab", "-eq", "2"}, 1},
};

TEST(Binary, LengthOperands)
{
    for (const row &r : length_operands)
        check_both_names(r);
}

TEST(Binary, LengthOfALongString)
{
    // A Windows command line holds at most 32,767 characters; DOS passes
    // the vector in CMDLINE, in an environment of at most 32 KiB.
    const size_t n = target_is_windows() ? 32000
                     : target_is_dos()   ? 30000
                                         : 100000;
    std::string long_text(n, 'x');
    check({
        {{"-l", long_text, "-eq", std::to_string(n)}, 0},
        {{"-l", long_text, "=", std::to_string(n)}, 0},
    });
}

// "=" and "!=" take the markers too; a length operand then stands for the
// decimal text of the length.
const std::vector<row> length_strings = {
    {{"-l", "abc", "=", "3"}, 0},
    {{"-l", "ab", "=", "-l", "xy"}, 0},
    {{"a", "=", "-l", "b"}, 1},
    {{"1", "=", "-l", "b"}, 0},
    {{"-l", "abc", "!=", "3"}, 1},
    {{"-l", "a", "!=", "-l", "bc"}, 0},
    {{"-l", "ab", "=", "-l", "xyz"}, 1},
    {{"-l", "", "=", "0"}, 0},
    {{"-l", "abcdefghij", "=", "10"}, 0},
    {{"-l", "abc", "=", "03"}, 1},
    {{"-l", "abc", "=", "+3"}, 1},
    {{"a", "=", "-l"}, 1},  // a bare "-l" at the end is a string
    {{"-l", "-l", "=", "2"}, 0},
};

TEST(Binary, LengthOperandsOfStringComparisons)
{
    for (const row &r : length_strings)
        check_both_names(r);
}

// A binary form followed by more: where the cursor ended shows in what
// comes after it.
const std::vector<row> cursor_after_form = {
    {{"a", "=", "a", "-a", "x"}, 0},
    {{"a", "=", "a", "-a", ""}, 1},
    {{"a", "=", "b", "-o", "x"}, 0},
    {{"1", "-eq", "1", "-a", "x"}, 0},
    {{"x", "-a", "1", "-eq", "1"}, 0},
    {{"-l", "abc", "-eq", "3", "-a", "x"}, 0},
    {{"-l", "abc", "-eq", "3", "-a", ""}, 1},
    {{"3", "-eq", "-l", "abc", "-a", "x"}, 0},
    {{"-l", "ab", "-lt", "-l", "abc", "-a", "x"}, 0},
    {{"-l", "ab", "-lt", "-l", "abc", "-a", ""}, 1},
    {{"-l", "abc", "-eq", "3", "x"}, 1, "too many arguments\n"},
    {{"3", "-eq", "-l", "abc", "x"}, 1, "too many arguments\n"},
    {{"-l", "ab", "-lt", "-l", "abc", "x"}, 1, "too many arguments\n"},
    {{"-l", "abc", "=", "3", "-a", "x"}, 0},
    {{"-l", "ab", "=", "-l", "xy", "-a", "x"}, 0},
    {{"a", "=", "-l", "b", "-o", "x"}, 0},
    {{"a", "=", "-l", "b", "x"}, 1, "too many arguments\n"},
    {{"a", "-nt", "-l", "b", "-o", "x"}, 1, "-nt does not accept -l\n"},
};

TEST(Binary, CursorAfterTheForm)
{
    for (const row &r : cursor_after_form)
        check_both_names(r);
}

} // namespace
