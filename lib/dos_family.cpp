// The rules of the DOS family, which DOS and Windows both keep: the bracket
// form's program name, in any case, one fixed identity, and what can be
// read and run. These are the seam's answers on both.
// SPDX-License-Identifier: ISC
#include <string.h>

#include "platform.h"

static char
lower_ascii(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

// Whether NAME, N characters, ends in SUFFIX, four lower-case ASCII
// characters, in any case.
static int
ends_with_nocase(const char *name, size_t n, const char *suffix)
{
    if (n < 4)
        return 0;
    for (unsigned i = 0; i < 4; ++i)
        if (lower_ascii(name[n - 4 + i]) != suffix[i])
            return 0;
    return 1;
}

// ".com", ".exe", ".bat" or ".btm", in any case.
static int
has_program_extension(const char *name)
{
    static constexpr char extensions[] = ".com.exe.bat.btm";
    size_t n = strlen(name);
    for (unsigned i = 0; i < sizeof extensions - 1; i += 4)
        if (ends_with_nocase(name, n, extensions + i))
            return 1;
    return 0;
}

// "[" as the last component (after "\", "/" or ":"), with or without a
// final ".exe": cmd passes the name as typed, DOS and most launchers a full
// path. Only the name's end is looked at: every run asks.
int
is_bracket_name(const char *argv0)
{
    size_t n = strlen(argv0);
    if (ends_with_nocase(argv0, n, ".exe"))
        n -= 4;
    if (n == 0 || argv0[n - 1] != '[')
        return 0;
    if (n == 1)
        return 1;
    char c = argv0[n - 2];
    return c == '\\' || c == '/' || c == ':';
}

// One fixed identity; the statuses report it for every file.
uint64_t
effective_user()
{
    return 0;
}

uint64_t
effective_group()
{
    return 0;
}

// Everything that exists can be read.
int
can_read(const char *name)
{
    file_status st;
    return kind_of(name, &st) == 0;
}

// DOS runs a directory (by changing into it) and the files its extensions
// name as programs and batch files.
int
can_execute(const char *name)
{
    file_status st;
    if (kind_of(name, &st) != 0)
        return 0;
    if (st.kind == file_kind::directory)
        return 1;
    if (st.kind != file_kind::regular)
        return 0;
    return has_program_extension(name);
}
