// Unary predicates: file kinds, mode bits, size, ownership, access checks,
// string emptiness and the terminal check.
// SPDX-License-Identifier: ISC
#include <string.h>

#include "verit.h"
#include "dosexec.h"

int
is_unary_form(const char *text)
{
    return text[0] == '-' && text[1] != '\0' && text[2] == '\0';
}

// "-t" takes an integer descriptor when anything follows it, else stdout.
static int
eval_terminal()
{
    int32_t fd = 1;
    if (++arg_pos < arg_limit) {
        if (!parse_integer_operand(arg_list[arg_pos], &fd))
            report_integer_expected(1, "-t");
        ++arg_pos;
    }
    return is_terminal(fd);
}

// Executable as it stands, or as the first DOS-style candidate the
// executable lookup finds for it. Kept out of eval_unary, so that the
// lookup's buffer deepens the stack of "-x" alone, not that of every
// predicate.
[[gnu::noinline]] static int
is_executable(const char *name)
{
    if (can_execute(name))
        return 1;
    char found[dosexec_buffer_size];
    if (dosexec_find_on_path(name, nullptr, found) == nullptr)
        return 0;
    return can_execute(found);
}

// The letters of the file kind predicates, in the order of file_kind; "-L"
// alone examines a link itself rather than what it names.
static constexpr char kind_letters[] = "fdcbpSL";
static_assert((int)file_kind::symlink == sizeof kind_letters - 2,
              "one letter per kind");

static int
test_status(char letter, const char *name)
{
    if (letter == 'h')
        letter = 'L';
    int kind = 0;
    while (kind_letters[kind] != '\0' && kind_letters[kind] != letter)
        ++kind;
    int is_kind = kind_letters[kind] != '\0';
    // An empty name is no file: it fails without asking the file system.
    if (name[0] == '\0')
        return 0;
    // "-L" examines the link itself; a kind, or being there at all, asks
    // for the kind alone.
    file_status st;
    int failed;
    if (letter == 'L')
        failed = link_status_of(name, &st);
    else if (is_kind || letter == 'e' || letter == 'a')
        failed = kind_of(name, &st);
    else
        failed = status_of(name, &st);
    if (failed != 0)
        return 0;
    if (is_kind)
        return st.kind == (file_kind)kind;
    switch (letter) {
    case 'u':
        return st.set_user_id;
    case 'g':
        return st.set_group_id;
    case 'k':
        return st.sticky;
    case 's':
        return st.size > 0;
    case 'O':
        return st.owner == effective_user();
    case 'G':
        return st.group == effective_group();
    default:  // "-a", "-e": it exists
        return 1;
    }
}

// Evaluates the predicate at the cursor, whose element has the unary form;
// every one but "-t" consumes its operator and the element after it,
// whatever that holds.
int
eval_unary()
{
    const char *op = arg_list[arg_pos];
    char letter = op[1];
    if (strchr("abcdefgkLhprsStuwxOGnz", letter) == nullptr)
        report_syntax_error("%s: unary operator expected", op);
    if (letter == 't')
        return eval_terminal();
    if (++arg_pos >= arg_limit)
        report_missing_argument();
    const char *operand = arg_list[arg_pos++];

    if (letter == 'n' || letter == 'z')
        return (operand[0] != '\0') ^ (letter == 'z');
    if (letter == 'r')
        return can_read(operand);
    if (letter == 'w')
        return can_write(operand);
    if (letter == 'x')
        return is_executable(operand);
    return test_status(letter, operand);
}
