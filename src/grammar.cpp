// The general grammar: "-o" over "-a" over primaries ("!" runs, groups,
// binary forms, unary predicates, strings), parsed and evaluated in one
// left-to-right pass with every operand evaluated.
#include <limits.h>
#include <stdint.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include "verit.h"

// How many groups may be open at once. Each open group costs a few small
// stack frames, so this stays far inside any stack left beside the largest
// argument vector.
static constexpr int max_open_groups = 1000;
// The frames of one open group take about 100 bytes, up to twice that in
// a sanitizer build; counting 256 for each, groups may fill half the stack
// that the limit leaves beside what is in use.
static constexpr uintptr_t group_stack_bytes = 256;
static int open_groups;
static int group_limit = -1;  // known once the first group opens

static uintptr_t
string_end(const char *s)
{
    return (uintptr_t)(s + strlen(s) + 1);
}

// How much stack is in use: from its top, where the kernel put the
// argument and environment strings with the program's path above them,
// down to here. 0 when the strings are not above us.
static uintptr_t
stack_in_use()
{
    const char *last = arg_list[arg_limit] ? arg_list[arg_limit]
                                           : arg_list[arg_limit - 1];
    uintptr_t top = string_end(last);
    for (char **e = environ; e && *e; ++e)
        if (string_end(*e) > top)
            top = string_end(*e);
    top += PATH_MAX + sizeof(void *);
    // The frame, not a local, which a sanitizer may keep off the stack.
    uintptr_t here = (uintptr_t)__builtin_frame_address(0);
    return top > here ? top - here : 0;
}

// The default 8 MiB stack holds max_open_groups many times over; a limit
// set lower by whoever started us may hold fewer, or none.
static int
groups_that_fit()
{
    struct rlimit stack;
    if (getrlimit(RLIMIT_STACK, &stack) != 0
        || stack.rlim_cur == RLIM_INFINITY)
        return max_open_groups;
    uintptr_t used = stack_in_use();
    if (stack.rlim_cur <= used)
        return 0;
    uintptr_t fit = (uintptr_t)(stack.rlim_cur - used) / 2 / group_stack_bytes;
    return fit < (uintptr_t)max_open_groups ? (int)fit : max_open_groups;
}

static int
at_word(int pos, const char *word)
{
    return pos < arg_limit && strcmp(arg_list[pos], word) == 0;
}

static int
eval_primary()
{
    int p = arg_pos;
    if (p >= arg_limit)
        report_missing_argument();
    const char *a = arg_list[p];

    // A run of "!" negates the one primary after it, once per "!".
    if (strcmp(a, "!") == 0) {
        int parity = 0;
        do {
            if (++arg_pos >= arg_limit)
                report_missing_argument();
            parity ^= 1;
        } while (strcmp(arg_list[arg_pos], "!") == 0);
        return eval_primary() ^ parity;
    }

    if (strcmp(a, "(") == 0) {
        if (group_limit < 0)
            group_limit = groups_that_fit();
        if (open_groups >= group_limit)
            report_syntax_error("expression nested too deeply\n", nullptr);
        if (++arg_pos >= arg_limit)
            report_missing_argument();
        ++open_groups;
        int value = eval_expression();
        // The element at arg_limit may be looked at here: it is the null
        // that ends the vector, or the closing "]".
        const char *close = arg_list[arg_pos];
        if (close == nullptr)
            report_syntax_error("')' expected\n", nullptr);
        if (strcmp(close, ")") != 0)
            report_syntax_error("')' expected, found %s\n", close);
        ++arg_pos;
        --open_groups;
        return value;
    }

    if (p + 3 <= arg_limit && is_binary_op(arg_list[p + 1]))
        return eval_binary();
    if (p + 4 <= arg_limit && strcmp(a, "-l") == 0
        && is_binary_op(arg_list[p + 2]))
        return eval_binary();

    if (a[0] == '-' && a[1] != '\0' && a[2] == '\0') {
        if (is_unary_op_char((unsigned char)a[1]))
            return eval_unary();
        report_syntax_error("%s: unary operator expected\n", a);
    }

    // Any other element is a string, true when it is not empty.
    arg_pos = p + 1;
    return a[0] != '\0';
}

// A chain of "-a" is folded in a loop rather than by recursion, so that its
// length is bounded by nothing but the argument vector; both sides are
// always evaluated.
static int
eval_and()
{
    int value = eval_primary();
    while (at_word(arg_pos, "-a")) {
        ++arg_pos;
        int right = eval_primary();
        value &= right;
    }
    return value;
}

static int
eval_or()
{
    int value = eval_and();
    while (at_word(arg_pos, "-o")) {
        ++arg_pos;
        int right = eval_and();
        value |= right;
    }
    return value;
}

int
eval_expression()
{
    if (arg_pos >= arg_limit)
        report_missing_argument();
    return eval_or();
}
