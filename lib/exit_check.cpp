// The exit-time check that everything written to stdout was delivered.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform.h"
#include "services.h"

// Output lost in an earlier flush leaves only the error indicator behind, so
// nothing pending is no proof of delivery unless the indicator is clear.
void
check_stdout_at_exit()
{
    int had_error = ferror(stdout);
    // One test for both: most runs have neither.
    if ((pending_output_bytes(stdout) | (size_t)had_error) == 0)
        return;
    errno = 0;
    int close_failed = fclose(stdout) != 0;
    int close_errno = close_failed ? errno : 0;
    stdout_closed = 1;
    if (!close_failed && !had_error)
        return;
    report_error(0, close_errno, "write error");
    // We are inside exit already, and a second exit is undefined.
    _Exit(1);
}
