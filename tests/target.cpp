// What the binary under test is.
// SPDX-License-Identifier: ISC
#include "target.h"

#include <string.h>

#include "support.h"

// What the build of a Windows or DOS test program sets.
#ifndef VERIT_TEST_TARGET_BUILT
#define VERIT_TEST_TARGET_BUILT ""
#endif

static bool
target_is(const char *name)
{
    return strcmp(setting("VERIT_TEST_TARGET", VERIT_TEST_TARGET_BUILT),
                  name) == 0;
}

bool
target_is_windows()
{
    return target_is("windows");
}

bool
target_is_dos()
{
    return target_is("dos");
}

bool
target_writes_crlf()
{
    return target_is_windows() || target_is_dos();
}
