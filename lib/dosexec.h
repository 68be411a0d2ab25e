// Our stand-in for the DOS runtime's executable lookup behind "-x".
// SPDX-License-Identifier: ISC
#pragma once

#include <stddef.h>

/// The size of the buffer the lookup fills.
constexpr size_t dosexec_buffer_size = 512;

/// Try NAME with ".com", ".exe", ".bat", ".btm" appended and then NAME
/// itself (only NAME when its last component has a dot and the file system
/// keeps short names); leave the first that exists and is no directory in
/// BUF and return BUF, else null. ENV is accepted and never searched.
char *dosexec_find_on_path(const char *name, char *const *env,
                           char (&buf)[dosexec_buffer_size]);
