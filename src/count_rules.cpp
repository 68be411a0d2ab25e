// The argument-count rules: expressions of one to four operands get a meaning
// from how many operands there are before the general grammar is used.
// SPDX-License-Identifier: ISC
#include <string.h>

#include "verit.h"

static int
is(const char *text, const char *word)
{
    return strcmp(text, word) == 0;
}

// A lone "-t" asks about stdout; any other lone operand is true when it is
// not empty.
int
eval_one_operand(const char *text)
{
    if (is(text, "-t"))
        return is_terminal(1);
    return text[0] != '\0';
}

int
eval_two_operands()
{
    const char *a = arg_list[arg_pos];
    if (is(a, "!"))
        return !eval_one_operand(arg_list[arg_pos + 1]);
    if (is_unary_form(a))
        return eval_unary();
    report_missing_argument();
}

int
eval_three_operands()
{
    int p = arg_pos;
    const char *a = arg_list[p];
    const char *m = arg_list[p + 1];
    int value;
    if (is(a, "!")) {
        arg_pos = p + 1;
        value = !eval_two_operands();
        arg_pos = arg_limit;
        return value;
    }
    if (is_binary_op(m)) {
        value = eval_binary();
        arg_pos = arg_limit;
        return value;
    }
    // A connective in the middle, or a first operand starting with "(",
    // hands the three to the grammar.
    if (is(m, "-a") || is(m, "-o") || a[0] == '(')
        return eval_expression();
    report_syntax_error("%s: binary operator expected", m);
}

int
eval_by_count()
{
    int value = 0;
    switch (arg_limit - 1) {
    case 0:
        break;
    case 1:
        value = eval_one_operand(arg_list[1]);
        break;
    case 2:
        value = eval_two_operands();
        break;
    case 3:
        return eval_three_operands();
    case 4:
        if (is(arg_list[1], "!")) {
            arg_pos = 2;
            return !eval_three_operands();
        }
        return eval_expression();
    default:
        return eval_expression();
    }
    arg_pos = arg_limit;
    return value;
}
