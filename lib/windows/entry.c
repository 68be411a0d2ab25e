// The program's entry on Windows: the C runtime splits the wide command
// line, and main gets those elements in UTF-8.
// SPDX-License-Identifier: ISC
#include <stddef.h>
#include <wchar.h>

#include "wide.h"

// Arguments reach main as typed: the C runtime expands no wildcards. (The
// name is the C runtime's.)
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
int _dowildcard = 0;

int main(int argc, char **argv);
int wmain(int argc, wchar_t **wargv);

// The converted vector lives in this frame, which outlasts main's: exactly
// its size, and no heap. (C, unlike C++, lets it call main.)
int
wmain(int argc, wchar_t **wargv)
{
    size_t size = 1;
    for (int i = 0; i < argc; ++i)
        size += utf8_from_wide(wargv[i], NULL) + 1;
    char text[size];
    char *argv[argc + 1];
    char *next = text;
    for (int i = 0; i < argc; ++i) {
        argv[i] = next;
        next += utf8_from_wide(wargv[i], next) + 1;
    }
    argv[argc] = NULL;
    return main(argc, argv);
}
