// Binary operators: string equality, signed 32-bit integer comparisons with
// "-l STRING" length operands, and the file comparisons.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <string.h>

#include "verit.h"

// The operators, grouped by kind: the string comparisons, the integer
// comparisons, the file times and the file identity.
static constexpr char binary_names[][4] = {
    "=", "!=", "-eq", "-ne", "-lt", "-le", "-gt", "-ge", "-nt", "-ot", "-ef",
};
enum { first_integer_op = 2, first_time_op = 8, same_file_op = 10 };
static constexpr int binary_op_count =
    (int)(sizeof binary_names / sizeof binary_names[0]);

// What each comparison answers when its left side is less than (bit 0),
// equal to (bit 1) or greater than (bit 2) its right side; the string
// comparisons know only unequal (bit 0) and equal, the file identity only
// other (bit 0) and the same file. An order of 3, no file to compare,
// makes every one false.
enum { no_order = 3 };
static constexpr unsigned char binary_answers[] = {
    2, 5, 2, 5, 1, 3, 4, 6, 4, 1, 2,
};
static_assert(sizeof binary_answers == binary_op_count,
              "one answer per operator");

// The operator's index in binary_names, or -1.
static int
find_binary_op(const char *text)
{
    for (int i = 0; i < binary_op_count; ++i)
        if (strcmp(text, binary_names[i]) == 0)
            return i;
    return -1;
}

int
is_binary_op(const char *text)
{
    return find_binary_op(text) >= 0;
}

static int
is_blank(char c)
{
    return c == ' ' || c == '\t';
}

static int
is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Blanks, an optional sign touching the digits, decimal digits, blanks.
// Values wrap modulo 2^32, so the arithmetic is done unsigned.
int
parse_integer_operand(const char *text, int32_t *value)
{
    const char *s = text;
    while (is_blank(*s))
        ++s;
    char sign = *s;
    if (sign == '+' || sign == '-')
        ++s;
    if (!is_digit(*s))
        return 0;
    uint32_t magnitude = 0;
    while (is_digit(*s))
        magnitude = magnitude * 10u + (uint32_t)(*s++ - '0');
    while (is_blank(*s))
        ++s;
    if (*s != '\0')
        return 0;
    *value = (int32_t)(sign == '-' ? 0u - magnitude : magnitude);
    return 1;
}

void
report_integer_expected(int after, const char *op)
{
    report_syntax_error(after ? "integer expression expected after %s"
                              : "integer expression expected before %s",
                        op);
}

// An empty name is no file: it fails without asking the file system.
static int
stat_nonempty(const char *name, file_status *st)
{
    if (name[0] == '\0') {
        errno = ENOENT;
        return -1;
    }
    return status_of(name, st);
}

// The string a length operand stands for: its length in decimal, with no
// sign and no leading zeros.
static const char *
length_text(const char *text, char (&buf)[16])
{
    uint32_t n = (uint32_t)strlen(text);
    char *s = buf + sizeof buf;
    *--s = '\0';
    do {
        *--s = (char)('0' + n % 10u);
        n /= 10u;
    } while (n != 0);
    return s;
}

// The order of two file times, or the identity of two files as an order;
// a file that cannot be examined gives no order. Kept out of eval_binary, so that
// the statuses and the buffers of the identity check are not part of the
// frame every comparison sets up.
[[gnu::noinline]] static int
compare_files(int op, int lengths, const char *const side[2])
{
    // "-ot" shares the report of "-nt".
    if (lengths)
        report_syntax_error("%s does not accept -l",
                            binary_names[op == same_file_op ? same_file_op
                                                            : first_time_op]);
    file_status st[2];
    for (int i = 0; i < 2; ++i)
        if (stat_nonempty(side[i], &st[i]) != 0)
            return no_order;
    if (op == same_file_op)
        return is_same_file(side[0], &st[0], side[1], &st[1]) != 0;
    return (st[0].mod_time >= st[1].mod_time)
           + (st[0].mod_time > st[1].mod_time);
}

// Evaluates one binary form at the cursor and leaves the cursor after it:
// three elements, plus one for each "-l" marker. Each comparison finds the
// order of its two sides and looks its answer up.
int
eval_binary()
{
    char **at = arg_list + arg_pos;  // the left operand or its "-l"
    char **end = arg_list + arg_limit;
    int lengths = 0;  // bit 0: the left side is a length, bit 1: the right

    if (strcmp(at[0], "-l") == 0) {
        ++at;
        if (at + 2 >= end || !is_binary_op(at[1]))
            report_syntax_error("%s: binary operator expected", at[1]);
        lengths = 1;
    }
    if (at + 3 < end && strcmp(at[2], "-l") == 0)
        lengths |= 2;

    int op = find_binary_op(at[1]);
    const char *side[2] = {at[0], at[2 + (lengths >> 1)]};
    arg_pos = (int)(at + 3 + (lengths >> 1) - arg_list);

    // A length stands for its decimal text, which every operator but the
    // file comparisons takes as it would take an operand so written.
    // side may point into buf after the loop, so buf stays out here.
    char buf[2][16];
    for (int i = 0; i < 2; ++i)
        if (lengths >> i & 1)
            side[i] = length_text(side[i], buf[i]);
    int order;
    if (op >= first_time_op) {
        order = compare_files(op, lengths, side);
    } else if (op < first_integer_op) {
        order = strcmp(side[0], side[1]) == 0;
    } else {
        int32_t value[2];
        for (int i = 0; i < 2; ++i)
            if (!parse_integer_operand(side[i], &value[i]))
                report_integer_expected(i, binary_names[op]);
        order = (value[0] >= value[1]) + (value[0] > value[1]);
    }
    return binary_answers[op] >> order & 1;
}
