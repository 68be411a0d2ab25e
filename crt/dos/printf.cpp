// Formatted output: the conversion %s, with no flags, widths or precisions;
// any other character after a '%' (as in "%%") stands for itself.
// SPDX-License-Identifier: ISC
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "runtime.h"

// Each character of the format in turn, or what its conversion puts: the
// formats are short, so a put per character costs little.
int
vfprintf(FILE *s, const char *format, va_list args)
{
    size_t count = 0;
    for (const char *p = format; *p != '\0'; ++p) {
        const char *text = p;
        size_t n = 1;
        if (*p == '%') {
            if (*++p == '\0')
                break;
            text = p;
            if (*p == 's') {
                text = va_arg(args, const char *);
                if (text == nullptr)
                    text = "(null)";
                n = strlen(text);
            }
        }
        dos_put(s, text, n);
        count += n;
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
