// The platform services on Windows: file status from the system's wide file
// API, what may be written, and the console check. lib/dos_family.cpp gives
// the rules Windows shares with DOS.
// SPDX-License-Identifier: ISC
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "platform.h"
#include "wide.h"

// Seconds from 1601, where file times count from, to 1970.
static constexpr int64_t epoch_1601_to_1970 = 11644473600;
static constexpr int64_t ticks_per_second = 10000000;

// Whole seconds since 1970, rounded down as a POSIX status would be.
static int64_t
unix_seconds(FILETIME t)
{
    uint64_t ticks = ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime;
    int64_t seconds = (int64_t)(ticks / (uint64_t)ticks_per_second);
    return seconds - epoch_1601_to_1970;
}

// A name too long for a buffer on the stack, and the long form of a full
// path; each serves the one file call under way.
static wchar_t long_name[wide_text_max];
static wchar_t long_path[wide_text_max];

// The "\\?\" form of the full path of NAME, which the API takes up to
// 32,767 characters long: the prefix before a drive's path, "\\?\UNC\" in
// place of the "\\" that starts a share's. A device's path stays as it is.
static const wchar_t *
long_form(const wchar_t *name)
{
    // The full path goes in after room for the prefix.
    constexpr size_t room = 6;
    wchar_t *full = long_path + room;
    DWORD n = GetFullPathNameW(name, (DWORD)(wide_text_max - room), full,
                               nullptr);
    if (n == 0 || n >= wide_text_max - room)
        return nullptr;
    if (full[0] != L'\\' || full[1] != L'\\') {
        memcpy(full - 4, L"\\\\?\\", 4 * sizeof(wchar_t));
        return full - 4;
    }
    if (full[2] == L'?' || full[2] == L'.')
        return full;
    memcpy(long_path, L"\\\\?\\UNC\\", 8 * sizeof(wchar_t));
    return long_path;
}

// NAME, in UTF-8, as the wide file API takes it: in UTF-16, in SHORT_NAME
// when it fits; and when it or its full path is longer than MAX_PATH
// allows, in its long form. Null when it is no UTF-8 or too long.
static const wchar_t *
wide_name(const char *name, wchar_t (&short_name)[MAX_PATH])
{
    size_t bytes = strlen(name);
    // A name never has more UTF-16 units than UTF-8 bytes.
    int is_short = bytes < MAX_PATH;
    wchar_t *wide = is_short ? short_name : long_name;
    size_t units = wide_from_utf8(name, bytes, wide,
                                  is_short ? MAX_PATH : wide_text_max);
    if (units == (size_t)-1)
        return nullptr;
    // The size the full path needs, its NUL included.
    DWORD full = GetFullPathNameW(wide, 0, nullptr, nullptr);
    if (is_short && full <= MAX_PATH)
        return wide;
    return long_form(wide);
}

// NAME opened with ACCESS, to ask about the file, or the invalid handle.
static HANDLE
open_name(const char *name, DWORD access, DWORD flags)
{
    wchar_t short_name[MAX_PATH];
    const wchar_t *wide = wide_name(name, short_name);
    if (wide == nullptr)
        return INVALID_HANDLE_VALUE;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    return CreateFileW(wide, access, share, nullptr, OPEN_EXISTING,
                       flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Opened for its attributes alone, a directory too; a console name wants
// read access besides. FLAGS may add FILE_FLAG_OPEN_REPARSE_POINT.
static HANDLE
open_for_status(const char *name, DWORD flags)
{
    HANDLE h = open_name(name, FILE_READ_ATTRIBUTES, flags);
    if (h == INVALID_HANDLE_VALUE
        && GetLastError() == ERROR_INVALID_PARAMETER)
        h = open_name(name, GENERIC_READ, flags);
    return h;
}

// A symbolic link is a reparse point with the symbolic link's tag; other
// reparse points (junctions, say) are not.
static int
is_symbolic_link(HANDLE h)
{
    FILE_ATTRIBUTE_TAG_INFO tag;
    return GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag,
                                        sizeof tag)
           && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
           && tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
}

// The status of NAME and its attributes. Every file has the one identity
// as owner and group, and no mode bits; devices and pipes have no size,
// time or file index.
static int
query_status(const char *name, DWORD flags, file_status *st,
             DWORD *attributes)
{
    HANDLE h = open_for_status(name, flags);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    *st = {};
    *attributes = 0;
    int found = 1;
    switch (GetFileType(h)) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(h, &info)) {
            found = 0;
            break;
        }
        *attributes = info.dwFileAttributes;
        if ((flags & FILE_FLAG_OPEN_REPARSE_POINT) && is_symbolic_link(h))
            st->kind = file_kind::symlink;
        else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            st->kind = file_kind::directory;
        else
            st->kind = file_kind::regular;
        st->size = (int64_t)(((uint64_t)info.nFileSizeHigh << 32)
                             | info.nFileSizeLow);
        st->mod_time = unix_seconds(info.ftLastWriteTime);
        st->device = info.dwVolumeSerialNumber;
        st->file_id = ((uint64_t)info.nFileIndexHigh << 32)
                      | info.nFileIndexLow;
        break;
    }
    case FILE_TYPE_CHAR:
        st->kind = file_kind::char_device;
        break;
    case FILE_TYPE_PIPE:
        st->kind = file_kind::fifo;
        break;
    default:
        st->kind = file_kind::other;
        break;
    }
    CloseHandle(h);
    return found ? 0 : -1;
}

int
status_of(const char *name, file_status *st)
{
    DWORD attributes;
    return query_status(name, 0, st, &attributes);
}

int
link_status_of(const char *name, file_status *st)
{
    DWORD attributes;
    return query_status(name, FILE_FLAG_OPEN_REPARSE_POINT, st, &attributes);
}

// Only files on a volume have an identity: the volume's serial number and
// the file's index on it.
static int
has_identity(const file_status *st)
{
    return st->kind == file_kind::regular
           || st->kind == file_kind::directory
           || st->kind == file_kind::symlink;
}

int
is_same_file(const char * /*name_a*/, const file_status *a,
             const char * /*name_b*/, const file_status *b)
{
    return has_identity(a) && has_identity(b) && a->device == b->device
           && a->file_id == b->file_id;
}

// The system ignores the read-only attribute of a directory.
int
can_write(const char *name)
{
    file_status st;
    DWORD attributes;
    if (query_status(name, 0, &st, &attributes) != 0)
        return 0;
    return st.kind == file_kind::directory
           || !(attributes & FILE_ATTRIBUTE_READONLY);
}

// The C runtime calls every character device a terminal, the NUL device
// too; only a console is one.
int
is_terminal(int32_t fd)
{
    if (fd < 0 || !_isatty(fd))
        return 0;
    // The C runtime gives the descriptor's handle as an integer.
    HANDLE h = (HANDLE)_get_osfhandle(fd);  // NOLINT(performance-no-int-to-ptr)
    DWORD mode;
    return GetConsoleMode(h, &mode) != 0;
}

// The directory part keeps its separator, so that "C:" and "C:\" stay
// what they are; a name without one is in the current directory.
int
has_long_names(const char *name)
{
    char dir[MAX_PATH];
    size_t end = 0;
    for (size_t i = 0; name[i] != '\0'; ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':')
            end = i + 1;
    if (end == 0) {
        strcpy(dir, ".");
    } else {
        if (end >= sizeof dir)
            return 0;
        memcpy(dir, name, end);
        dir[end] = '\0';
    }
    HANDLE h = open_name(dir, FILE_READ_ATTRIBUTES, 0);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    DWORD longest = 0;
    BOOL known = GetVolumeInformationByHandleW(h, nullptr, 0, nullptr,
                                               &longest, nullptr, nullptr, 0);
    CloseHandle(h);
    return known && longest > (DWORD)short_name_max;
}

// This C runtime's stream: the bytes between the buffer's start and the
// write position are still to be written.
size_t
pending_output_bytes(FILE *stream)
{
    if (!(stream->_flag & _IOWRT) || stream->_base == nullptr)
        return 0;
    return (size_t)(stream->_ptr - stream->_base);
}

int
is_in_environment(const char *name)
{
    return getenv(name) != nullptr;
}
