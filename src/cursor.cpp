// The shared argument cursor and the evaluator's syntax-error reporters.
// SPDX-License-Identifier: ISC
#include <stdlib.h>

#include "verit.h"
#include "services.h"

char **arg_list;
int arg_limit;
int arg_pos;

// The general reporter writes the line: the name as started, ": ", and the
// format (a text of ours) with its one "%s" filled in.
void
report_syntax_error(const char *format, const char *arg)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    report_error(1, 0, format, arg ? arg : "");
#pragma GCC diagnostic pop
    exit(1);
}

void
report_missing_argument()
{
    report_syntax_error("argument expected", nullptr);
}
