// The memory routines, on the 386's string instructions: the compiler calls
// them too, for copies and clearings of its own.
// SPDX-License-Identifier: ISC
#include <string.h>

void *
memcpy(void *dst, const void *src, size_t n)
{
    void *d = dst;
    asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
    return dst;
}

// A copy to a higher address runs backwards, so that an overlap is read
// before it is written.
void *
memmove(void *dst, const void *src, size_t n)
{
    if ((const char *)dst <= (const char *)src
        || (const char *)dst >= (const char *)src + n)
        return memcpy(dst, src, n);
    void *d = (char *)dst + n - 1;
    const void *s = (const char *)src + n - 1;
    asm volatile("std\n\t"
                 "rep movsb\n\t"
                 "cld"
                 : "+D"(d), "+S"(s), "+c"(n)
                 :
                 : "memory");
    return dst;
}

void *
memset(void *dst, int c, size_t n)
{
    void *d = dst;
    asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(c) : "memory");
    return dst;
}

int
memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i])
            return p[i] - q[i];
    return 0;
}

void *
memchr(const void *s, int c, size_t n)
{
    if (n == 0)
        return nullptr;
    const char *p = (const char *)s;
    bool found;
    asm("repne scasb"
        : "+D"(p), "+c"(n), "=@ccz"(found)
        : "a"(c)
        : "memory");
    return found ? const_cast<char *>(p - 1) : nullptr;
}
