// The locale: only the "C" locale exists, so choosing one changes nothing.
// SPDX-License-Identifier: ISC
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define LC_CTYPE 0
#define LC_NUMERIC 1
#define LC_TIME 2
#define LC_COLLATE 3
#define LC_MONETARY 4
#define LC_MESSAGES 5
#define LC_ALL 6

/// Always "C": every name, the empty one included, selects it.
char *setlocale(int category, const char *name);

#ifdef __cplusplus
}
#endif
