// Names for the wide file API on Windows: in UTF-16, a "\\?\" name as typed
// at any length, any other name past MAX_PATH in the long form of its full
// path; and what each name is, found as the system finds it, from the full
// path it makes: a file, or a named pipe or a device in any spelling of the
// device namespace ("\\.\", "\\?\", "//?/", "\??\", "Global\",
// "GLOBALROOT\"), or a pipe of a share.
// SPDX-License-Identifier: ISC
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "names.h"
#include "wide.h"

// A name too long for a buffer on the stack, the full path of a name after
// room for the long form's prefix, and the pipe or device name asked
// about; each serves the one call under way.
static wchar_t long_name[wide_text_max];
static wchar_t full_path[wide_text_max];
static wchar_t pipe_name[wide_text_max];
static wchar_t device_name[MAX_PATH];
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

// Whether NAME is FIXED, lower-case ASCII, in any case.
static int
is_nocase(const wchar_t *name, const wchar_t *fixed)
{
    return starts_nocase(name, fixed) && name[wcslen(fixed)] == L'\0';
}

// Whether the first component of REST is FIXED, lower-case ASCII, in any
// case; *AFTER is then what follows its "\", or null where nothing does.
static int
component_is(const wchar_t *rest, const wchar_t *fixed,
             const wchar_t **after)
{
    if (!starts_nocase(rest, fixed))
        return 0;
    const wchar_t *end = rest + wcslen(fixed);
    if (*end != L'\\' && *end != L'\0')
        return 0;
    *after = *end == L'\\' ? end + 1 : nullptr;
    return 1;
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

// The N units of NAME, one name of the device namespace, as
// QueryDosDeviceW is asked about it: a DOS device, or another device that
// it may map (a volume, the pipes' folder).
static name_kind
device_named(const wchar_t *name, size_t n, wide_name *out)
{
    if (n == 0 || n >= MAX_PATH)
        return name_kind::unknown;
    memcpy(device_name, name, n * sizeof(wchar_t));
    device_name[n] = L'\0';
    out->device = device_name;
    return is_dos_device(device_name) ? name_kind::dos_device
                                      : name_kind::device;
}

// The pipe NAME of the machine SERVER, of N units ("." for this one), as
// WaitNamedPipeW takes it: "\\SERVER\pipe\NAME".
static name_kind
pipe_named(const wchar_t *server, size_t n, const wchar_t *name,
           wide_name *out)
{
    size_t name_n = wcslen(name);
    if (name_n == 0)
        return name_kind::unknown;
    if (n + name_n + 9 > wide_text_max)
        return name_kind::unknown;
    wchar_t *w = pipe_name;
    *w++ = L'\\';
    *w++ = L'\\';
    memcpy(w, server, n * sizeof(wchar_t));
    w += n;
    memcpy(w, L"\\pipe\\", 6 * sizeof(wchar_t));
    memcpy(w + 6, name, (name_n + 1) * sizeof(wchar_t));
    out->device = pipe_name;
    return name_kind::named_pipe;
}

// REST, "SERVER\SHARE..." of a share's name: a file, but for the pipes of
// SERVER, "SERVER\pipe\NAME", which an open would connect to.
static name_kind
share_kind(const wchar_t *rest, wide_name *out)
{
    const wchar_t *slash = wcschr(rest, L'\\');
    const wchar_t *name;
    if (slash == nullptr || slash == rest
        || !component_is(slash + 1, L"pipe", &name))
        return name_kind::file;
    if (name == nullptr || *name == L'\0')
        return name_kind::unknown;
    return pipe_named(rest, (size_t)(slash - rest), name, out);
}

static name_kind device_kind(const wchar_t *rest, wide_name *out);

// REST, a path of the system's object namespace after "GLOBALROOT\": the
// device namespace again, the pipes, a volume's or a share's files.
// Nothing else there is opened.
static name_kind
object_kind(const wchar_t *rest, wide_name *out)
{
    const wchar_t *after;
    if (component_is(rest, L"??", &after)
        || component_is(rest, L"global??", &after)
        || component_is(rest, L"dosdevices", &after))
        return after == nullptr ? name_kind::unknown
                                : device_kind(after, out);
    const wchar_t *name;
    if (!component_is(rest, L"device", &after) || after == nullptr)
        return name_kind::unknown;
    if (component_is(after, L"namedpipe", &name))
        return name == nullptr ? name_kind::unknown
                               : pipe_named(L".", 1, name, out);
    if (component_is(after, L"mup", &name))
        return name == nullptr ? name_kind::unknown : share_kind(name, out);
    if (starts_nocase(after, L"harddiskvolume")
        && wcschr(after, L'\\') != nullptr)
        return name_kind::file;
    return name_kind::unknown;
}

// REST, a name of the device namespace after "\\.\", "\\?\" or "\??\":
// a drive's or a volume's files, a share's, a named pipe, the consoles,
// which are opened as files are; a device of one name, which
// QueryDosDeviceW tells of; and "Global\" and "GLOBALROOT\" before any of
// them. A name within another device ("COM1\x") reaches its driver, and
// is not looked at.
static name_kind
device_kind(const wchar_t *rest, wide_name *out)
{
    const wchar_t *after;
    if (((rest[0] >= L'A' && rest[0] <= L'Z')
         || (rest[0] >= L'a' && rest[0] <= L'z'))
        && rest[1] == L':') {
        if (rest[2] == L'\\')
            return name_kind::file;
        return rest[2] == L'\0' ? device_named(rest, 2, out)
                                : name_kind::unknown;
    }
    if (component_is(rest, L"unc", &after))
        return after == nullptr ? name_kind::unknown : share_kind(after, out);
    if (component_is(rest, L"pipe", &after))
        return after == nullptr || *after == L'\0'
                   ? device_named(rest, 4, out)
                   : pipe_named(L".", 1, after, out);
    if (component_is(rest, L"global", &after))
        return after == nullptr ? device_named(rest, 6, out)
                                : device_kind(after, out);
    if (component_is(rest, L"globalroot", &after))
        return after == nullptr ? name_kind::unknown : object_kind(after, out);
    if (is_nocase(rest, L"conin$") || is_nocase(rest, L"conout$"))
        return name_kind::file;
    const wchar_t *slash = wcschr(rest, L'\\');
    if (slash == nullptr)
        return device_named(rest, wcslen(rest), out);
    if (starts_nocase(rest, L"volume{"))
        return name_kind::file;
    return slash[1] == L'\0' ? device_named(rest, (size_t)(slash - rest), out)
                             : name_kind::unknown;
}

// Whether W begins with PREFIX exactly.
static int
starts_with(const wchar_t *w, const wchar_t *prefix)
{
    return wcsncmp(w, prefix, wcslen(prefix)) == 0;
}

static int
is_separator(wchar_t c)
{
    return c == L'\\' || c == L'/';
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
    if ((full[2] == L'.' || full[2] == L'?') && full[3] == L'\\') {
        full[2] = L'?';
        return full;
    }
    memcpy(full - 6, L"\\\\?\\UNC\\", 8 * sizeof(wchar_t));
    return full - 6;
}

// WIDE, whose name fits MAX_PATH as typed when IS_SHORT, as the file API
// takes it, and what it names.
static int
classify(wchar_t *wide, int is_short, wide_name *out)
{
    out->path = wide;
    out->device = nullptr;
    // The system takes a "\\?\" or "\??\" name as it stands, with no full
    // path made, so that "." and ".." are names, "/" no separator, and a
    // final dot or blank kept.
    if (starts_with(wide, L"\\\\?\\") || starts_with(wide, L"\\??\\")) {
        out->kind = device_kind(wide + 4, out);
        return 1;
    }
    out->kind = name_kind::file;
    wchar_t *full = full_path + prefix_room;
    DWORD n = GetFullPathNameW(wide, (DWORD)(wide_text_max - prefix_room),
                               full, nullptr);
    if (n == 0 || n >= wide_text_max - prefix_room) {
        if (is_separator(wide[0]) && is_separator(wide[1]))
            out->kind = name_kind::unknown;
        return is_short;
    }
    // The system's own full path says what a name is: "NUL", and
    // "C:\dir\nul.txt" where the system still takes that for NUL, are
    // "\\.\NUL", and "//?/pipe/x" is "\\?\pipe\x".
    if (full[0] == L'\\' && full[1] == L'\\') {
        out->kind = (full[2] == L'.' || full[2] == L'?') && full[3] == L'\\'
                        ? device_kind(full + 4, out)
                        : share_kind(full + 2, out);
        if (out->kind != name_kind::file)
            return 1;
    }
    if (!is_short || n >= MAX_PATH)
        out->path = long_form(full);
    return 1;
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
    return classify(wide, is_short, out);
}

int
wide_name_of(wchar_t *wide, wide_name *out)
{
    return classify(wide, wcslen(wide) < MAX_PATH, out);
}
