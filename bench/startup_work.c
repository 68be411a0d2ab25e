// The start-up baseline: a static program on the C library that does only
// what every run of verit must do before it looks at its operands.
// SPDX-License-Identifier: ISC
#include <stdlib.h>

static void
at_exit(void)
{
}

int
main(void)
{
    atexit(at_exit);
    exit(0);
}
