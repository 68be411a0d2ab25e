// Names as the wide file API on Windows takes them, and the names that are
// a named pipe or a DOS device rather than a file.
// SPDX-License-Identifier: ISC
#pragma once

#include <windows.h>

enum class name_kind { file, named_pipe, dos_device };

/// A name made ready for the file API.
struct wide_name {
    const wchar_t *path;    // for CreateFileW and the calls like it
    name_kind kind;
    const wchar_t *device;  // a pipe's "\\.\pipe\NAME", a device's NAME
};

/// NAME, in UTF-8, as the file API takes it: in UTF-16, in SHORT_NAME when
/// it fits; a "\\?\" name exactly as typed; any other in the "\\?\" form of
/// its full path when that is longer than MAX_PATH allows. 0 when NAME is
/// no UTF-8 or too long. OUT holds until the next call.
int to_wide_name(const char *name, wchar_t (&short_name)[MAX_PATH],
                 wide_name *out);
