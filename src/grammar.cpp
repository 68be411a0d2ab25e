// The general grammar: "-o" over "-a" over primaries ("!" runs, groups,
// binary forms, unary predicates, strings), parsed and evaluated in one
// left-to-right pass with every operand evaluated.
// SPDX-License-Identifier: ISC
#include <string.h>

#include "verit.h"

// How many groups may be open at once.
static constexpr int max_open_groups = 1000;

// What an open group keeps of the expression around it, one bit each: the
// parity of the "!" run before its "(" and the disjunction and conjunction
// folded so far. Groups live here rather than on the call stack, so that
// neither the nesting nor the length of a chain depends on the stack a
// caller left us.
enum : unsigned char { saved_parity = 1, saved_or = 2, saved_and = 4 };
static unsigned char groups[max_open_groups];
static int open_groups;

static int
at_word(const char *word)
{
    return arg_pos < arg_limit && strcmp(arg_list[arg_pos], word) == 0;
}

// Consumes a run of "!" at the cursor and returns 1 for an odd run; a
// primary must follow it.
static int
skip_negations()
{
    int parity = 0;
    while (strcmp(arg_list[arg_pos], "!") == 0) {
        if (++arg_pos >= arg_limit)
            report_missing_argument();
        parity ^= 1;
    }
    return parity;
}

// A primary that is not a group: a binary form, a unary predicate or a
// string, which is true when it is not empty.
static int
eval_simple_primary()
{
    int p = arg_pos;
    const char *a = arg_list[p];

    // One element of look-ahead finds a binary form before a predicate, so
    // "-n = -n" compares two strings.
    if (p + 3 <= arg_limit && is_binary_op(arg_list[p + 1]))
        return eval_binary();
    if (p + 4 <= arg_limit && strcmp(a, "-l") == 0
        && is_binary_op(arg_list[p + 2]))
        return eval_binary();

    if (is_unary_form(a))
        return eval_unary();

    arg_pos = p + 1;
    return a[0] != '\0';
}

// Each pass of the outer loop starts a primary; a "(" opens a group and
// starts the expression inside it. The inner loop folds a primary's value
// into the conjunction and the disjunction, and closes every group that
// ends there. Both sides of "-a" and "-o" are always evaluated.
int
eval_expression()
{
    int outer = open_groups;
    int or_value = 0;
    int and_value = 1;
    for (;;) {
        if (arg_pos >= arg_limit)
            report_missing_argument();
        int parity = skip_negations();
        if (strcmp(arg_list[arg_pos], "(") == 0) {
            if (open_groups >= max_open_groups)
                report_syntax_error("expression nested too deeply",
                                    nullptr);
            if (++arg_pos >= arg_limit)
                report_missing_argument();
            groups[open_groups++] = (unsigned char)(
                (parity ? saved_parity : 0) | (or_value ? saved_or : 0)
                | (and_value ? saved_and : 0));
            or_value = 0;
            and_value = 1;
            continue;
        }

        int value = eval_simple_primary() ^ parity;
        for (;;) {
            and_value &= value;
            if (at_word("-a"))
                break;
            or_value |= and_value;
            and_value = 1;
            if (at_word("-o"))
                break;
            if (open_groups == outer)
                return or_value;

            // The element at arg_limit may be looked at here: it is the
            // null that ends the vector, or the closing "]".
            const char *close = arg_list[arg_pos];
            if (close == nullptr)
                report_syntax_error("')' expected", nullptr);
            if (strcmp(close, ")") != 0)
                report_syntax_error("')' expected, found %s", close);
            ++arg_pos;
            unsigned char saved = groups[--open_groups];
            value = or_value ^ ((saved & saved_parity) != 0);
            or_value = (saved & saved_or) != 0;
            and_value = (saved & saved_and) != 0;
        }
        ++arg_pos;  // past the "-a" or "-o"
    }
}
