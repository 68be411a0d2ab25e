// The help text, kept packed until it is asked for.
// SPDX-License-Identifier: ISC
#include <stdio.h>
#include <stdlib.h>

#include "packed_text.h"
#include "services.h"

#ifndef VERIT_BUG_REPORT_ADDRESS
// A build may define this macro itself. The value must be a C string, because it is passed as an
// argument for the last %s. It is not part of the packed text, so a percent sign in it is printed
// as it stands.
#define VERIT_BUG_REPORT_ADDRESS "bug-pellmark@example.org"
#endif

// The name the program was started under, twice, and the address go in.
static constexpr char help_format[] =
    "Usage: %s EXPRESSION\n"
    "  or:  [ EXPRESSION ]\n"
    "  or:  %s OPTION\n"
    "Exit with the status determined by EXPRESSION.\n"
    "\n"
    "  --help      display this help and exit\n"
    "  --version   output version information and exit\n"
    "\n"
    "EXPRESSION is true or false and sets exit status.  It is one of:\n"
    "\n"
    "  ( EXPRESSION )               EXPRESSION is true\n"
    "  ! EXPRESSION                 EXPRESSION is false\n"
    "  EXPRESSION1 -a EXPRESSION2   both EXPRESSION1 and EXPRESSION2 are true\n"
    "  EXPRESSION1 -o EXPRESSION2   either EXPRESSION1 or EXPRESSION2 is true\n"
    "\n"
    "  [-n] STRING          the length of STRING is nonzero\n"
    "  -z STRING            the length of STRING is zero\n"
    "  STRING1 = STRING2    the strings are equal\n"
    "  STRING1 != STRING2   the strings are not equal\n"
    "\n"
    "  INTEGER1 -eq INTEGER2   INTEGER1 is equal to INTEGER2\n"
    "  INTEGER1 -ge INTEGER2   INTEGER1 is greater than or equal to INTEGER2\n"
    "  INTEGER1 -gt INTEGER2   INTEGER1 is greater than INTEGER2\n"
    "  INTEGER1 -le INTEGER2   INTEGER1 is less than or equal to INTEGER2\n"
    "  INTEGER1 -lt INTEGER2   INTEGER1 is less than INTEGER2\n"
    "  INTEGER1 -ne INTEGER2   INTEGER1 is not equal to INTEGER2\n"
    "\n"
    "  FILE1 -ef FILE2   FILE1 and FILE2 have the same device and inode numbers\n"
    "  FILE1 -nt FILE2   FILE1 is newer (modification date) than FILE2\n"
    "  FILE1 -ot FILE2   FILE1 is older than FILE2\n"
    "\n"
    "  -b FILE     FILE exists and is block special\n"
    "  -c FILE     FILE exists and is character special\n"
    "  -d FILE     FILE exists and is a directory\n"
    "  -e FILE     FILE exists\n"
    "  -f FILE     FILE exists and is a regular file\n"
    "  -g FILE     FILE exists and is set-group-ID\n"
    "  -G FILE     FILE exists and is owned by the effective group ID\n"
    "  -k FILE     FILE exists and has its sticky bit set\n"
    "  -L FILE     FILE exists and is a symbolic link\n"
    "  -O FILE     FILE exists and is owned by the effective user ID\n"
    "  -p FILE     FILE exists and is a named pipe\n"
    "  -r FILE     FILE exists and is readable\n"
    "  -s FILE     FILE exists and has a size greater than zero\n"
    "  -S FILE     FILE exists and is a socket\n"
    "  -t [FD]     file descriptor FD (stdout by default) is opened on a terminal\n"
    "  -u FILE     FILE exists and its set-user-ID bit is set\n"
    "  -w FILE     FILE exists and is writable\n"
    "  -x FILE     FILE exists and is executable\n"
    "\n"
    "Beware that parentheses need to be escaped (e.g., by backslashes) for shells.\n"
    "INTEGER may also be -l STRING, which evaluates to the length of STRING.\n"
    "\n"
    "Report bugs to <%s>.\n";

// Neither path returns, as the [[noreturn]] declaration requires: a new branch must end in exit
// too. Both pass invoked_as straight to a %s, so it has to be set before the call.
void
print_usage(int status)
{
    if (status != 0) {
        fprintf(stderr, "Try `%s --help' for more information.\n",
                invoked_as);
        // The caller's nonzero status becomes the exit status unchanged.
        exit(status);
    }
    // The strings fill the three %s in order, and print_packed compares their number with the
    // format's at compile time. A literal "%%" in the help text would stop the build:
    // string_conversions gives 0 for any conversion but %s, and 0 is not 3. The text must also
    // stay 7-bit ASCII and end in a newline.
    print_packed<help_format>(stdout, invoked_as, invoked_as,
                              VERIT_BUG_REPORT_ADDRESS);
    // print_packed returns no result, so a failed write goes unnoticed here. It is left to
    // check_stdout_at_exit, run as an exit handler, to replace this 0 with status 1.
    exit(0);
}
