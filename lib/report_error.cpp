// The general error reporter and the name it prefixes to every line.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "services.h"

const char *invoked_as;
int stdout_closed;

void
buffer_stderr_line()
{
    // stderr is unbuffered; a buffer of its own keeps a diagnostic in one
    // write, so lines from processes sharing the stream do not interleave.
    static char line[4096];
    setvbuf(stderr, line, _IOFBF, sizeof line);
}

void
report_error(int status, int errnum, const char *format, ...)
{
    if (!stdout_closed)
        fflush(stdout);
    buffer_stderr_line();
    fprintf(stderr, "%s: ", invoked_as ? invoked_as : "");
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    if (errnum != 0)
        fprintf(stderr, ": %s", strerror(errnum));
    fputs("\n", stderr);
    fflush(stderr);
    if (status != 0)
        exit(status);
}
