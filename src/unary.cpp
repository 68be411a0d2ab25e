// Unary predicates: file kinds, mode bits, size, ownership, access checks,
// string emptiness and the terminal check.
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "verit.h"
#include "dosexec.h"

// Only a byte value can name a letter: strchr would cut a wider value down
// to its low byte and find a letter that was never passed.
int
is_unary_op_char(int c)
{
    return c > 0 && c <= UCHAR_MAX
           && strchr("abcdefgkLhprsStuwxOGnz", c) != nullptr;
}

// "-t" takes an integer descriptor when anything follows it, else stdout.
static int
eval_terminal()
{
    int32_t fd = 1;
    if (++arg_pos < arg_limit) {
        if (!parse_integer_operand(arg_list[arg_pos], &fd))
            report_integer_expected("after -t");
        ++arg_pos;
    }
    return isatty(fd) == 1;
}

// Executable as it stands, or as the first DOS-style candidate the
// executable lookup finds for it.
static int
is_executable(const char *name)
{
    if (access(name, X_OK) == 0)
        return 1;
    char found[dosexec_buffer_size];
    if (dosexec_find_on_path(name, nullptr, found) == nullptr)
        return 0;
    return access(found, X_OK) == 0;
}

static int
test_status(char letter, const char *name)
{
    struct stat st;
    if (stat_nonempty(name, &st) != 0)
        return 0;
    switch (letter) {
    case 'f':
        return S_ISREG(st.st_mode);
    case 'd':
        return S_ISDIR(st.st_mode);
    case 'c':
        return S_ISCHR(st.st_mode);
    case 'b':
        return S_ISBLK(st.st_mode);
    case 'p':
        return S_ISFIFO(st.st_mode);
    case 'S':
        return S_ISSOCK(st.st_mode);
    case 'u':
        return (st.st_mode & S_ISUID) != 0;
    case 'g':
        return (st.st_mode & S_ISGID) != 0;
    case 'k':
        return (st.st_mode & S_ISVTX) != 0;
    case 's':
        return st.st_size > 0;
    case 'O':
        return st.st_uid == geteuid();
    case 'G':
        return st.st_gid == getegid();
    default:  // "-a", "-e": it exists
        return 1;
    }
}

// Evaluates the predicate at the cursor; every one but "-t" consumes its
// operator and the element after it, whatever that holds.
int
eval_unary()
{
    char letter = arg_list[arg_pos][1];
    if (letter == 't')
        return eval_terminal();
    if (++arg_pos >= arg_limit)
        report_missing_argument();
    const char *operand = arg_list[arg_pos++];

    switch (letter) {
    case 'n':
        return operand[0] != '\0';
    case 'z':
        return operand[0] == '\0';
    case 'r':
        return access(operand, R_OK) == 0;
    case 'w':
        return access(operand, W_OK) == 0;
    case 'x':
        return is_executable(operand);
    case 'L':
    case 'h': {
        struct stat st;
        if (operand[0] == '\0' || lstat(operand, &st) != 0)
            return 0;
        return S_ISLNK(st.st_mode);
    }
    default:
        return test_status(letter, operand);
    }
}
