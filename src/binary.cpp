// Binary operators: string equality, signed 32-bit integer comparisons with
// "-l STRING" length operands, and the file comparisons.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <string.h>

#include "verit.h"

enum class op_kind { string_eq, string_ne, integer, newer, older, same_file };

struct binary_op {
    const char *name;
    op_kind kind;
    const char *before;  // integer operators: the suffixes of their reports
    const char *after;
};

static constexpr binary_op binary_ops[] = {
    {"=", op_kind::string_eq, nullptr, nullptr},
    {"!=", op_kind::string_ne, nullptr, nullptr},
    {"-eq", op_kind::integer, "before -eq", "after -eq"},
    {"-ne", op_kind::integer, "before -ne", "after -ne"},
    {"-lt", op_kind::integer, "before -lt", "after -lt"},
    {"-le", op_kind::integer, "before -le", "after -le"},
    {"-gt", op_kind::integer, "before -gt", "after -gt"},
    {"-ge", op_kind::integer, "before -ge", "after -ge"},
    {"-nt", op_kind::newer, nullptr, nullptr},
    {"-ot", op_kind::older, nullptr, nullptr},
    {"-ef", op_kind::same_file, nullptr, nullptr},
};

static const binary_op *
find_binary_op(const char *text)
{
    for (const binary_op &op : binary_ops)
        if (strcmp(text, op.name) == 0)
            return &op;
    return nullptr;
}

int
is_binary_op(const char *text)
{
    return find_binary_op(text) != nullptr;
}

static int
is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Blanks, an optional sign touching the digits, decimal digits, blanks.
// Values wrap modulo 2^32, so the arithmetic is done unsigned.
int
parse_integer_operand(const char *text, int32_t *value)
{
    *value = 0;
    const char *s = text;
    while (is_blank(*s))
        ++s;
    int negative = 0;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    if (*s < '0' || *s > '9')
        return 0;
    uint32_t magnitude = 0;
    while (*s >= '0' && *s <= '9')
        magnitude = magnitude * 10u + (uint32_t)(*s++ - '0');
    while (is_blank(*s))
        ++s;
    if (*s != '\0')
        return 0;
    *value = (int32_t)(negative ? 0u - magnitude : magnitude);
    return 1;
}

void
report_integer_expected(const char *suffix)
{
    report_syntax_error("integer expression expected %s\n", suffix);
}

// An empty name is no file: it fails without asking the file system.
int
stat_nonempty(const char *name, file_status *st)
{
    if (name[0] == '\0') {
        errno = ENOENT;
        return -1;
    }
    return status_of(name, st);
}

int
file_mod_time(const char *name, int64_t *when)
{
    file_status st;
    if (stat_nonempty(name, &st) != 0)
        return 0;
    *when = st.mod_time;
    return 1;
}

static int32_t
length_of(const char *text)
{
    return (int32_t)(uint32_t)strlen(text);
}

// The string a length operand stands for in "=" and "!=": its length in
// decimal, with no sign and no leading zeros.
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

static int
compare_integers(const char *name, int32_t left, int32_t right)
{
    switch (name[1]) {
    case 'e':
        return left == right;
    case 'n':
        return left != right;
    case 'l':
        return name[2] == 't' ? left < right : left <= right;
    default:
        return name[2] == 't' ? left > right : left >= right;
    }
}

// Evaluates one binary form at the cursor and leaves the cursor after it:
// three elements, plus one for each "-l" marker.
int
eval_binary()
{
    int p = arg_pos;
    int k = p + 1;
    int left_is_length = 0;
    int right_is_length = 0;

    if (strcmp(arg_list[p], "-l") == 0) {
        k = p + 2;
        if (p + 3 >= arg_limit || !is_binary_op(arg_list[k]))
            report_syntax_error("%s: binary operator expected\n",
                                arg_list[k]);
        left_is_length = 1;
        arg_pos = p + 1;
    }
    if (k + 2 < arg_limit && strcmp(arg_list[k + 1], "-l") == 0) {
        right_is_length = 1;
        ++arg_pos;
    }

    const binary_op *op = find_binary_op(arg_list[k]);
    const char *left = arg_list[k - 1];
    const char *right = arg_list[k + 1 + right_is_length];
    int any_length = left_is_length || right_is_length;
    arg_pos += 3;

    switch (op->kind) {
    case op_kind::string_eq:
    case op_kind::string_ne: {
        // left and right may point into these after the ifs below, so
        // they cannot move into them.
        // cppcheck-suppress variableScope
        char left_buf[16];
        // cppcheck-suppress variableScope
        char right_buf[16];
        if (left_is_length)
            left = length_text(left, left_buf);
        if (right_is_length)
            right = length_text(right, right_buf);
        int equal = strcmp(left, right) == 0;
        return op->kind == op_kind::string_eq ? equal : !equal;
    }
    case op_kind::integer: {
        int32_t lv;
        int32_t rv;
        if (left_is_length)
            lv = length_of(left);
        else if (!parse_integer_operand(left, &lv))
            report_integer_expected(op->before);
        if (right_is_length)
            rv = length_of(right);
        else if (!parse_integer_operand(right, &rv))
            report_integer_expected(op->after);
        return compare_integers(op->name, lv, rv);
    }
    case op_kind::newer:
    case op_kind::older: {
        if (any_length)
            report_syntax_error("-nt does not accept -l\n", nullptr);
        int64_t lt;
        int64_t rt;
        if (!file_mod_time(left, &lt) || !file_mod_time(right, &rt))
            return 0;
        return op->kind == op_kind::newer ? lt > rt : lt < rt;
    }
    case op_kind::same_file: {
        if (any_length)
            report_syntax_error("-ef does not accept -l\n", nullptr);
        file_status ls;
        file_status rs;
        if (stat_nonempty(left, &ls) != 0 || stat_nonempty(right, &rs) != 0)
            return 0;
        return is_same_file(left, &ls, right, &rs);
    }
    }
    return 0;
}
