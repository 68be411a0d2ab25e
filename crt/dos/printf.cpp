// Formatted output: the conversions %s, %c, %d, %u and %%, with no flags,
// widths or precisions.
// SPDX-License-Identifier: ISC
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "runtime.h"

// The decimal digits of N, with a sign when it is negative.
static size_t
put_decimal(FILE *s, uint32_t n, int negative)
{
    char digits[12];
    char *p = digits + sizeof digits;
    do {
        *--p = (char)('0' + n % 10u);
        n /= 10u;
    } while (n != 0);
    if (negative)
        *--p = '-';
    size_t length = (size_t)(digits + sizeof digits - p);
    dos_put(s, p, length);
    return length;
}

int
vfprintf(FILE *s, const char *format, va_list args)
{
    size_t count = 0;
    const char *p = format;
    while (*p != '\0') {
        const char *percent = strchr(p, '%');
        size_t run = percent ? (size_t)(percent - p) : strlen(p);
        dos_put(s, p, run);
        count += run;
        if (percent == nullptr)
            break;
        p = percent + 2;
        switch (percent[1]) {
        case 's': {
            const char *text = va_arg(args, const char *);
            if (text == nullptr)
                text = "(null)";
            size_t n = strlen(text);
            dos_put(s, text, n);
            count += n;
            break;
        }
        case 'c': {
            char c = (char)va_arg(args, int);
            dos_put(s, &c, 1);
            ++count;
            break;
        }
        case 'd': {
            int n = va_arg(args, int);
            count += put_decimal(s, n < 0 ? 0u - (uint32_t)n : (uint32_t)n,
                                 n < 0);
            break;
        }
        case 'u':
            count += put_decimal(s, va_arg(args, unsigned), 0);
            break;
        case '\0':
            p = percent + 1;
            break;
        default:  // %% and what is not supported: the character itself
            dos_put(s, percent + 1, 1);
            ++count;
            break;
        }
    }
    dos_end_call(s);
    return s->error ? -1 : (int)count;
}

int
fprintf(FILE *s, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vfprintf(s, format, args);
    va_end(args);
    return n;
}

int
printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vfprintf(stdout, format, args);
    va_end(args);
    return n;
}
