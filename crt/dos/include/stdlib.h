// Process end, exit handlers and the environment.
// SPDX-License-Identifier: ISC
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1

/// Register FN to run at exit, the last registered first; 0 on success.
int atexit(void (*fn)());
/// Run the exit handlers, flush the streams and end with STATUS & 255.
__attribute__((__noreturn__)) void exit(int status);
/// End at once with STATUS: no handlers, no flush.
__attribute__((__noreturn__)) void _Exit(int status);
/// The value of the environment variable NAME, or null.
char *getenv(const char *name);

#ifdef __cplusplus
}
#endif
