// What the runtime's files share among themselves, beyond the C library's
// headers and the INT 21h layer.
// SPDX-License-Identifier: ISC
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "args.h"

/// The free memory left after the argument vector: getenv copies values
/// into it.
extern arg_space dos_free_space;

/// Flush both streams before the program ends.
void dos_flush_streams();

/// Writes that stay in the runtime's buffers until there are enough of
/// them to write at once.
/// The counts are 16-bit, the flags bytes: the code that reads them is
/// shorter so.
struct dos_stream {
    char *buf;
    uint16_t size;
    uint16_t pos;      // bytes waiting in buf; 0 once closed
    uint8_t handle;
    uint8_t mode;      // _IOFBF, or _IONBF: flushed at the end of each call
    uint8_t error;     // a write failed
    uint8_t closed;
};

/// Put SIZE bytes on STREAM, a CR before each LF.
void dos_put(FILE *stream, const char *data, size_t size);
/// Flush after a call, as the stream's mode wants.
void dos_end_call(FILE *stream);
