// Names for the wide file API on Windows: in UTF-16, a "\\?\" name as typed
// at any length, any other name past MAX_PATH in the long form of its full
// path; and which names are a named pipe or a DOS device, found as the
// system finds them, from the full path it makes.
// SPDX-License-Identifier: ISC
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "names.h"
#include "wide.h"

// A name too long for a buffer on the stack, and the full path of a name
// after room for the long form's prefix; each serves the one call under
// way.
static wchar_t long_name[wide_text_max];
static wchar_t full_path[wide_text_max];
static constexpr size_t prefix_room = 6;

static wchar_t
lower_ascii(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? (wchar_t)(c - L'A' + L'a') : c;
}

// Whether TEXT begins with PREFIX, lower-case ASCII, in any case.
static int
starts_nocase(const wchar_t *text, const wchar_t *prefix)
{
    for (; *prefix != L'\0'; ++text, ++prefix)
        if (lower_ascii(*text) != *prefix)
            return 0;
    return 1;
}

static int
is_device_prefix(const wchar_t *w, wchar_t mark)
{
    return w[0] == L'\\' && w[1] == L'\\' && w[2] == mark && w[3] == L'\\';
}

// Whether NAME is FIXED, lower-case ASCII, in any case.
static int
is_nocase(const wchar_t *name, const wchar_t *fixed)
{
    return starts_nocase(name, fixed) && name[wcslen(fixed)] == L'\0';
}

// CON, NUL, AUX, PRN, or COM or LPT and a port's number.
static int
is_dos_device(const wchar_t *name)
{
    if (is_nocase(name, L"con") || is_nocase(name, L"nul")
        || is_nocase(name, L"aux") || is_nocase(name, L"prn"))
        return 1;
    if (!starts_nocase(name, L"com") && !starts_nocase(name, L"lpt"))
        return 0;
    name += 3;
    if (*name < L'1' || *name > L'9')
        return 0;
    while (*name >= L'0' && *name <= L'9')
        ++name;
    return *name == L'\0';
}

// What REST, a name of the device namespace after "\\.\" or "\\?\", is:
// "pipe\NAME" a named pipe, a DOS device's name that device.
static name_kind
device_namespace_kind(const wchar_t *rest)
{
    if (starts_nocase(rest, L"pipe\\") && rest[5] != L'\0')
        return name_kind::named_pipe;
    return is_dos_device(rest) ? name_kind::dos_device : name_kind::file;
}

// A "\\?\" name: the API takes what follows as it stands, with no full
// path made, so that "." and ".." are names, "/" no separator, and a final
// dot or blank kept. Its pipe is asked for by the "\\.\pipe\" name.
static void
verbatim_name(wchar_t *wide, wide_name *out)
{
    out->path = wide;
    out->kind = device_namespace_kind(wide + 4);
    out->device = wide + 4;
    if (out->kind == name_kind::named_pipe) {
        size_t n = wcslen(wide);
        memcpy(full_path, wide, (n + 1) * sizeof(wchar_t));
        full_path[2] = L'.';
        out->device = full_path;
    }
}

// The long form of FULL, a full path after room for its prefix: "\\?\"
// before a drive's path, "\\?\UNC\" in place of the "\\" of a share's, and
// "\\?\" for the "\\.\" of the device namespace.
static const wchar_t *
long_form(wchar_t *full)
{
    if (full[0] != L'\\' || full[1] != L'\\') {
        memcpy(full - 4, L"\\\\?\\", 4 * sizeof(wchar_t));
        return full - 4;
    }
    if (is_device_prefix(full, L'.') || is_device_prefix(full, L'?')) {
        full[2] = L'?';
        return full;
    }
    memcpy(full - 6, L"\\\\?\\UNC\\", 8 * sizeof(wchar_t));
    return full - 6;
}

int
to_wide_name(const char *name, wchar_t (&short_name)[MAX_PATH],
             wide_name *out)
{
    size_t bytes = strlen(name);
    // A name never has more UTF-16 units than UTF-8 bytes.
    int is_short = bytes < MAX_PATH;
    wchar_t *wide = is_short ? short_name : long_name;
    size_t units = wide_from_utf8(name, bytes, wide,
                                  is_short ? MAX_PATH : wide_text_max);
    if (units == (size_t)-1)
        return 0;
    if (is_device_prefix(wide, L'?')) {
        verbatim_name(wide, out);
        return 1;
    }
    out->path = wide;
    out->kind = name_kind::file;
    out->device = nullptr;
    wchar_t *full = full_path + prefix_room;
    DWORD n = GetFullPathNameW(wide, (DWORD)(wide_text_max - prefix_room),
                               full, nullptr);
    if (n == 0 || n >= wide_text_max - prefix_room)
        return is_short;
    // The system's own full path says whether a name is a device: "NUL",
    // and "C:\dir\nul.txt" where the system still takes that for NUL, are
    // "\\.\NUL".
    if (is_device_prefix(full, L'.')) {
        out->kind = device_namespace_kind(full + 4);
        out->device = out->kind == name_kind::named_pipe ? full : full + 4;
        if (out->kind != name_kind::file)
            return 1;
    }
    if (!is_short || n >= MAX_PATH)
        out->path = long_form(full);
    return 1;
}
