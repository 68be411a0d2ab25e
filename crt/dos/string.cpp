// The string routines the program and the runtime use.
// SPDX-License-Identifier: ISC
#include <string.h>

size_t
strlen(const char *s)
{
    const char *p = s;
    size_t n = (size_t)-1;
    // The scan stops one byte past the NUL, hence the final minus 1: for "abc" p ends at s + 4,
    // giving 3.
    asm("repne scasb" : "+D"(p), "+c"(n) : "a"(0) : "memory");
    return (size_t)(p - s) - 1;
}

int
strcmp(const char *a, const char *b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    // Compared unsigned, so byte 0x80 sorts above 0x7f.
    return (unsigned char)*a - (unsigned char)*b;
}

int
strncmp(const char *a, const char *b, size_t n)
{
    for (; n != 0; --n, ++a, ++b)
        if (*a != *b || *a == '\0')
            return (unsigned char)*a - (unsigned char)*b;
    return 0;
}

char *
strcpy(char *dst, const char *src)
{
    memcpy(dst, src, strlen(src) + 1);
    return dst;
}

char *
strchr(const char *s, int c)
{
    for (;; ++s) {
        // Tested before the end, so a C of 0 finds the terminator itself.
        if (*s == (char)c)
            return const_cast<char *>(s);
        if (*s == '\0')
            return nullptr;
    }
}

char *
strrchr(const char *s, int c)
{
    const char *last = nullptr;
    for (;; ++s) {
        if (*s == (char)c)
            last = s;
        if (*s == '\0')
            return const_cast<char *>(last);
    }
}

char *
strstr(const char *haystack, const char *needle)
{
    size_t n = strlen(needle);
    for (const char *p = haystack;; ++p) {
        // An empty needle matches at once, as strncmp gives 0 for no bytes; near the end, strncmp
        // stops at the haystack's NUL and reads nothing beyond it.
        if (strncmp(p, needle, n) == 0)
            return const_cast<char *>(p);
        if (*p == '\0')
            return nullptr;
    }
}
