// The two standard output streams, stdout and stderr, in text mode (a CR
// before each LF), and the formatted output the program writes on them.
// SPDX-License-Identifier: ISC
#pragma once

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct dos_stream FILE;

extern FILE *const stdout;
extern FILE *const stderr;

#define EOF (-1)
#define _IOFBF 0
#define _IOLBF 1
#define _IONBF 2
#define BUFSIZ 512

size_t fwrite(const void *data, size_t size, size_t count, FILE *stream);
int fputs(const char *text, FILE *stream);
int fputc(int c, FILE *stream);
/// Formatted output of %s with no flags or widths; "%X" puts X itself.
int fprintf(FILE *stream, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
int vfprintf(FILE *stream, const char *format, va_list args)
    __attribute__((format(printf, 2, 0)));
int printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
int fflush(FILE *stream);
/// Flush, then close the handle; the stream takes no output afterwards.
int fclose(FILE *stream);
int ferror(FILE *stream);
void clearerr(FILE *stream);
/// BUF becomes the stream's buffer (the runtime's own when null).
int setvbuf(FILE *stream, char *buf, int mode, size_t size);

#ifdef __cplusplus
}
#endif
