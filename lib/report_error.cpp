// The general error reporter and the name it prefixes to every line.
// SPDX-License-Identifier: ISC
#include <locale.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform.h"
#include "services.h"

const char *invoked_as;
int stdout_closed;

// stderr is unbuffered; a buffer of its own keeps a diagnostic in one write,
// so lines from processes sharing the stream do not interleave. The buffer
// is the caller's, on its stack: a static one would put the C library's
// start-up data on a page of its own, at a cost to every run.
void
buffer_stderr_line(char (&line)[stderr_line_size])
{
    // A console that gathers its text gets the line whole.
    if (gather_console_text(stderr))
        return;
    setvbuf(stderr, line, _IOFBF, sizeof line);
}

// The locale decides only the language of the system's error texts, so it
// is chosen from the environment just before the first of them, and a run
// that reports none never pays for reading it.
static void
choose_message_locale()
{
    static int chosen;
    if (!chosen)
        setlocale(LC_ALL, "");
    chosen = 1;
}

void
report_error(int status, int errnum, const char *format, ...)
{
    if (!stdout_closed)
        fflush(stdout);
    char line[stderr_line_size];
    buffer_stderr_line(line);
    fprintf(stderr, "%s: ", invoked_as ? invoked_as : "");
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    if (errnum != 0) {
        choose_message_locale();
        fprintf(stderr, ": %s", strerror(errnum));
    }
    fputs("\n", stderr);
    fflush(stderr);
    if (status != 0)
        exit(status);
    // The buffer goes out of scope here.
    setvbuf(stderr, nullptr, _IONBF, 0);
}
