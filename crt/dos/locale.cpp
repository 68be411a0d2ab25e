// The locale: DOS programs here know only the "C" locale.
// SPDX-License-Identifier: ISC
#include <locale.h>

char *
setlocale(int category, const char *name)
{
    (void)category;
    (void)name;
    static char c_locale[] = "C";
    return c_locale;
}
