// Names as the wide file API on Windows takes them, and what each name is:
// a file to open, or a pipe or device to ask about without opening it.
// SPDX-License-Identifier: ISC
#pragma once

#include <windows.h>

enum class name_kind {
    file,        // on a volume or a share: opened to be asked about
    named_pipe,  // asked of WaitNamedPipeW by its pipe name
    dos_device,  // CON, NUL, a port: asked of QueryDosDeviceW
    device,      // another device that QueryDosDeviceW maps: a volume, say
    unknown      // in the device namespace, and only an open could tell
};

/// A name made ready for the file API.
struct wide_name {
    const wchar_t *path;    // for CreateFileW and the calls like it
    name_kind kind;
    const wchar_t *device;  // a pipe's name for WaitNamedPipeW, a
                            // device's for QueryDosDeviceW
};

/// NAME, in UTF-8, as the file API takes it: in UTF-16, in SHORT_NAME when
/// it fits; a "\\?\" name exactly as typed; any other in the "\\?\" form of
/// its full path when that is longer than MAX_PATH allows. 0 when NAME is
/// no UTF-8 or too long. OUT holds until the next call.
int to_wide_name(const char *name, wchar_t (&short_name)[MAX_PATH],
                 wide_name *out);

/// The same for a name already in UTF-16, in WIDE, which OUT may point
/// into.
int wide_name_of(wchar_t *wide, wide_name *out);
