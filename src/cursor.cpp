// The shared argument cursor and the evaluator's syntax-error reporters.
// SPDX-License-Identifier: ISC
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "verit.h"
#include "services.h"

char **arg_list;
int arg_limit;
int arg_pos;

// The line is the name as started, ": ", and the format with its one "%s"
// (its only "%") filled in; it is written piecewise so no caller text is
// ever a format.
void
report_syntax_error(const char *format, const char *arg)
{
    char line[stderr_line_size];
    buffer_stderr_line(line);
    const char *name = arg_list[0];
    fputs(name ? name : "", stderr);
    fputs(": ", stderr);
    const char *hole = strchr(format, '%');
    if (hole) {
        fwrite(format, 1, (size_t)(hole - format), stderr);
        fputs(arg ? arg : "", stderr);
        format = hole + 2;
    }
    fputs(format, stderr);
    fflush(stderr);
    exit(1);
}

void
report_missing_argument()
{
    report_syntax_error("argument expected\n", nullptr);
}
