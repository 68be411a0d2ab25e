// What the standard streams tell of their buffers beyond the C standard.
// SPDX-License-Identifier: ISC
#pragma once

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Bytes written into the stream's buffer and not yet handed to DOS.
size_t __fpending(FILE *stream);

#ifdef __cplusplus
}
#endif
