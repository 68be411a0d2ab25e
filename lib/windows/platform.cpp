// The platform services on Windows: file status from the system's wide file
// API, what may be written, and the console check. lib/dos_family.cpp gives
// the rules Windows shares with DOS.
// SPDX-License-Identifier: ISC
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "names.h"
#include "platform.h"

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

// PATH, as the file API takes it, opened with ACCESS to ask about the
// file, or the invalid handle.
static HANDLE
open_path(const wchar_t *path, DWORD access, DWORD flags)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    return CreateFileW(path, access, share, nullptr, OPEN_EXISTING,
                       flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Opened for its attributes alone, a directory too; a console name wants
// read access besides. FLAGS may add FILE_FLAG_OPEN_REPARSE_POINT.
static HANDLE
open_for_status(const wchar_t *path, DWORD flags)
{
    HANDLE h = open_path(path, FILE_READ_ATTRIBUTES, flags);
    if (h == INVALID_HANDLE_VALUE
        && GetLastError() == ERROR_INVALID_PARAMETER)
        h = open_path(path, GENERIC_READ, flags);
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

// A named pipe is there when the system reports an instance of it free, or
// all of them busy. Opening it would connect to its server as a client.
static int
pipe_status(const wchar_t *pipe, file_status *st)
{
    if (!WaitNamedPipeW(pipe, 1) && GetLastError() != ERROR_SEM_TIMEOUT)
        return -1;
    st->kind = file_kind::fifo;
    return 0;
}

// A DOS device is there when the system maps its name to a device; opening
// a port could raise its lines and reset what hangs on it. Windows 7 maps
// CON to no device, and gives a process that has a console its own.
static int
device_status(const wchar_t *device, file_status *st)
{
    wchar_t target[MAX_PATH];
    if (!QueryDosDeviceW(device, target, MAX_PATH)
        && GetLastError() != ERROR_INSUFFICIENT_BUFFER
        && !(lstrcmpiW(device, L"con") == 0 && GetConsoleCP() != 0))
        return -1;
    st->kind = file_kind::char_device;
    return 0;
}

// The open fails for some files that are there: a paging file, one held
// open without sharing, a reparse point that only the shell follows, one
// whose security refuses even its attributes.
static int
is_there_unopened(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED
           || error == ERROR_CANT_ACCESS_FILE;
}

// The reparse tag of PATH's directory entry, or 0. A wildcard in its last
// component would list other entries.
static DWORD
reparse_tag(const wchar_t *path)
{
    const wchar_t *last = path;
    for (const wchar_t *w = path; *w != L'\0'; ++w)
        if (*w == L'\\' || *w == L'/')
            last = w + 1;
    if (wcspbrk(last, L"*?<>\"") != nullptr)
        return 0;
    WIN32_FIND_DATAW entry;
    HANDLE h = FindFirstFileW(path, &entry);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(h);
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
               ? entry.dwReserved0
               : 0;
}

// The status of a file that cannot be opened, from its directory entry: an
// app-execution alias, a program the shell runs by its name, is a regular
// file, and a symbolic link is one by its tag. Nothing here tells the
// file's identity.
static int
entry_status(const wchar_t *path, DWORD flags, file_status *st,
             DWORD *attributes)
{
    WIN32_FILE_ATTRIBUTE_DATA entry;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &entry))
        return -1;
    DWORD tag = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                    ? reparse_tag(path)
                    : 0;
    *attributes = entry.dwFileAttributes;
    int is_link = (flags & FILE_FLAG_OPEN_REPARSE_POINT)
                  && tag == IO_REPARSE_TAG_SYMLINK;
    st->kind = is_link ? file_kind::symlink
               : (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                   ? file_kind::directory
                   : file_kind::regular;
    st->size = (int64_t)(((uint64_t)entry.nFileSizeHigh << 32)
                         | entry.nFileSizeLow);
    st->mod_time = unix_seconds(entry.ftLastWriteTime);
    return 0;
}

// The status of what the handle H is open on, and its attributes.
static int
handle_status(HANDLE h, DWORD flags, file_status *st, DWORD *attributes)
{
    switch (GetFileType(h)) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(h, &info))
            return -1;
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
    return 0;
}

// The status of NAME and its attributes. Every file has the one identity
// as owner and group, and no mode bits; devices and pipes have no size,
// time or file index.
static int
query_status(const char *name, DWORD flags, file_status *st,
             DWORD *attributes)
{
    wchar_t short_name[MAX_PATH];
    wide_name wide;
    if (!to_wide_name(name, short_name, &wide))
        return -1;
    *st = {};
    *attributes = 0;
    if (wide.kind == name_kind::named_pipe)
        return pipe_status(wide.device, st);
    if (wide.kind == name_kind::dos_device)
        return device_status(wide.device, st);
    HANDLE h = open_for_status(wide.path, flags);
    if (h == INVALID_HANDLE_VALUE)
        return is_there_unopened(GetLastError())
                   ? entry_status(wide.path, flags, st, attributes)
                   : -1;
    int found = handle_status(h, flags, st, attributes);
    CloseHandle(h);
    return found;
}

int
status_of(const char *name, file_status *st)
{
    DWORD attributes;
    return query_status(name, 0, st, &attributes);
}

// The whole status costs no more than the kind.
int
kind_of(const char *name, file_status *st)
{
    return status_of(name, st);
}

int
link_status_of(const char *name, file_status *st)
{
    DWORD attributes;
    return query_status(name, FILE_FLAG_OPEN_REPARSE_POINT, st, &attributes);
}

// Only files on a volume have an identity: the volume's serial number and
// the file's index on it. A file known from its directory entry alone has
// index 0, which no file of a volume's own has.
static int
has_identity(const file_status *st)
{
    return (st->kind == file_kind::regular
            || st->kind == file_kind::directory
            || st->kind == file_kind::symlink)
           && st->file_id != 0;
}

// The whole identity of a file, which Windows 8 and later give: ReFS keeps
// file IDs of 128 bits, of which the file index holds only a part. (The
// headers declare it for Windows 8 alone, so it is declared here.)
struct file_id_info {
    ULONGLONG volume_serial;
    BYTE id[16];
};
static constexpr auto file_id_info_class = (FILE_INFO_BY_HANDLE_CLASS)18;

// Whether the system gives NAME's whole identity, in ID.
static int
whole_identity(const char *name, file_id_info *id)
{
    wchar_t short_name[MAX_PATH];
    wide_name wide;
    if (!to_wide_name(name, short_name, &wide)
        || wide.kind != name_kind::file)
        return 0;
    HANDLE h = open_for_status(wide.path, 0);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    int known = GetFileInformationByHandleEx(h, file_id_info_class, id,
                                             sizeof *id);
    CloseHandle(h);
    return known;
}

// Files that the serial number and the file index make one are one when
// their whole identities, where the system gives them, agree too.
int
is_same_file(const char *name_a, const file_status *a, const char *name_b,
             const file_status *b)
{
    if (!has_identity(a) || !has_identity(b) || a->device != b->device
        || a->file_id != b->file_id)
        return 0;
    file_id_info id_a;
    file_id_info id_b;
    if (!whole_identity(name_a, &id_a) || !whole_identity(name_b, &id_b))
        return 1;
    return id_a.volume_serial == id_b.volume_serial
           && memcmp(id_a.id, id_b.id, sizeof id_a.id) == 0;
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

// A console answers GetConsoleMode only on a handle that may read; one
// opened for writing alone ("2>CON", "CONOUT$" for writing) is still a
// character device on which a console write of nothing succeeds, as on no
// other device.
static int
is_console(HANDLE h)
{
    DWORD mode;
    if (GetConsoleMode(h, &mode))
        return 1;
    DWORD written;
    return GetFileType(h) == FILE_TYPE_CHAR
           && WriteConsoleW(h, L"", 0, &written, nullptr);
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
    return is_console(h);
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
    wchar_t short_name[MAX_PATH];
    wide_name wide;
    if (!to_wide_name(dir, short_name, &wide))
        return 0;
    HANDLE h = open_path(wide.path, FILE_READ_ATTRIBUTES, 0);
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
