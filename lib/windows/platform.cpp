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

// PATH, as the file API takes it, opened with ACCESS to ask about the
// file, or the invalid handle.
static HANDLE
open_path(const wchar_t *path, DWORD access, DWORD flags)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    return CreateFileW(path, access, share, nullptr, OPEN_EXISTING,
                       flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Opened for its attributes alone, a directory too, and as itself where it
// is a reparse point; a console name wants read access besides.
static HANDLE
open_for_status(const wchar_t *path)
{
    const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE h = open_path(path, FILE_READ_ATTRIBUTES, flags);
    if (h == INVALID_HANDLE_VALUE
        && GetLastError() == ERROR_INVALID_PARAMETER)
        h = open_path(path, GENERIC_READ, flags);
    return h;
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

// Whether the system maps the device NAME. An alias (AUX, PRN) maps to
// another device's name, which must be mapped too: the port behind it may
// be missing.
static int
is_mapped(const wchar_t *name)
{
    static wchar_t target[wide_text_max];
    if (!QueryDosDeviceW(name, target, wide_text_max))
        return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    static const wchar_t *const aliases[] = {L"\\DosDevices\\", L"\\??\\",
                                             L"\\GLOBAL??\\"};
    for (const wchar_t *alias : aliases) {
        size_t n = wcslen(alias);
        if (_wcsnicmp(target, alias, n) == 0 && target[n] != L'\0'
            && wcschr(target + n, L'\\') == nullptr)
            return QueryDosDeviceW(target + n, target, wide_text_max) != 0;
    }
    return 1;
}

// A device is there when the system maps its name to one; opening a port
// could raise its lines and reset what hangs on it. A DOS device is a
// character device, any other (a volume, the pipes' folder) of no kind of
// file. Windows 7 maps CON to no device, and gives a process that has a
// console its own.
static int
device_status(const wchar_t *device, name_kind kind, file_status *st)
{
    if (!is_mapped(device)
        && !(kind == name_kind::dos_device && lstrcmpiW(device, L"con") == 0
             && GetConsoleCP() != 0))
        return -1;
    st->kind = kind == name_kind::dos_device ? file_kind::char_device
                                             : file_kind::other;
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

// The reparse points that are no link to another file, by their tags:
// WSL's special files and AF_UNIX sockets, each a kind of file of its own,
// and the app-execution alias, a program the shell runs by its name. Each
// opens only as itself. (Newer than the headers some toolchains have.)
static constexpr DWORD tag_lx_symlink = 0xa000001d;
static constexpr DWORD tag_app_exec_link = 0x8000001b;
struct tag_kind {
    DWORD tag;
    file_kind kind;
};
static constexpr tag_kind own_kinds[] = {
    {0x80000023, file_kind::socket},  // AF_UNIX
    {tag_lx_symlink, file_kind::symlink},
    {0x80000024, file_kind::fifo},  // LX_FIFO
    {0x80000025, file_kind::char_device},  // LX_CHR
    {0x80000026, file_kind::block_device},  // LX_BLK
};

// A file known from its directory entry alone has this in place of its
// volume's serial number, which has 32 bits: no identity to compare.
static constexpr uint64_t entry_only = (uint64_t)1 << 32;

// The entry of TAG in own_kinds, or null.
static const tag_kind *
own_kind(DWORD tag)
{
    for (size_t i = 0; i < sizeof own_kinds / sizeof own_kinds[0]; ++i)
        if (own_kinds[i].tag == tag)
            return &own_kinds[i];
    return nullptr;
}

// The kind of a reparse point of TAG whose attributes are ATTRIBUTES, as
// itself; that of a symbolic link is resolved by the caller.
static file_kind
tagged_kind(DWORD tag, DWORD attributes)
{
    if (tag == IO_REPARSE_TAG_SYMLINK)
        return file_kind::symlink;
    if (const tag_kind *own = own_kind(tag))
        return own->kind;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? file_kind::directory
                                                 : file_kind::regular;
}

// Whether the system opens no file behind a reparse point of TAG.
static int
opens_only_as_itself(DWORD tag)
{
    return tag == tag_app_exec_link || own_kind(tag) != nullptr;
}

// PATH's directory entry, in ENTRY, with the reparse tag in dwReserved0
// (0 for no reparse point). The attributes come from the entry itself where
// the system gives them; a paging file, or a file whose security refuses
// them while its folder may be listed, is read from a listing. A wildcard
// in the last component would list other entries.
static int
directory_entry(const wchar_t *path, WIN32_FIND_DATAW *entry)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
        entry->dwFileAttributes = data.dwFileAttributes;
        entry->ftLastWriteTime = data.ftLastWriteTime;
        entry->nFileSizeHigh = data.nFileSizeHigh;
        entry->nFileSizeLow = data.nFileSizeLow;
        entry->dwReserved0 = 0;
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return 1;
    } else if (!is_there_unopened(GetLastError())) {
        return 0;
    }
    const wchar_t *last = path;
    for (const wchar_t *w = path; *w != L'\0'; ++w)
        if (*w == L'\\' || *w == L'/')
            last = w + 1;
    if (*last == L'\0' || wcspbrk(last, L"*?<>\"") != nullptr)
        return 0;
    HANDLE h = FindFirstFileW(path, entry);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(h);
    if (!(entry->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        entry->dwReserved0 = 0;
    return 1;
}

// The status of a file that cannot be opened, from its directory entry
// alone, which tells nothing of the file's identity. A symbolic link that
// is not followed is one by its tag.
static int
entry_status(const wchar_t *path, int follow, file_status *st,
             DWORD *attributes)
{
    WIN32_FIND_DATAW entry;
    if (!directory_entry(path, &entry))
        return -1;
    *attributes = entry.dwFileAttributes;
    DWORD tag = entry.dwReserved0;
    st->kind = tagged_kind(tag, entry.dwFileAttributes);
    if (follow && st->kind == file_kind::symlink)
        st->kind = file_kind::regular;
    st->size = (int64_t)(((uint64_t)entry.nFileSizeHigh << 32)
                         | entry.nFileSizeLow);
    st->mod_time = unix_seconds(entry.ftLastWriteTime);
    st->device = entry_only;
    st->file_id = 0;
    return 0;
}

// The status of what the handle H is open on, and its attributes; *TAG
// becomes the reparse tag of a file on a volume that is a reparse point,
// else 0.
static int
handle_status(HANDLE h, file_status *st, DWORD *attributes, DWORD *tag)
{
    *tag = 0;
    switch (GetFileType(h)) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(h, &info))
            return -1;
        *attributes = info.dwFileAttributes;
        FILE_ATTRIBUTE_TAG_INFO tag_info;
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            && GetFileInformationByHandleEx(h, FileAttributeTagInfo,
                                            &tag_info, sizeof tag_info))
            *tag = tag_info.ReparseTag;
        st->kind = tagged_kind(*tag, info.dwFileAttributes);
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

// The reparse data of a symbolic link or a junction, as the system keeps
// it. (The headers declare it for drivers alone.)
struct link_data {
    DWORD tag;
    WORD data_length;
    WORD reserved;
    WORD substitute_offset;
    WORD substitute_length;
    WORD print_offset;
    WORD print_length;
};
static constexpr DWORD relative_link = 1;  // SYMLINK_FLAG_RELATIVE

// Where a followed link leads, and the name it was reached by; each is
// the name of one step of the way.
static wchar_t link_step[2][wide_text_max];
static constexpr int most_link_steps = 63;

// The name that the link or junction open as H, reached by PATH, leads to,
// in NEXT: an absolute target in the form the file API takes, a relative
// one after the folder of PATH. 0 where it tells none.
static int
link_target(HANDLE h, const wchar_t *path, wchar_t *next)
{
    static BYTE data[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD n = 0;
    if (!DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, data,
                         sizeof data, &n, nullptr)
        || n < sizeof(link_data))
        return 0;
    link_data head;
    memcpy(&head, data, sizeof head);
    // A symbolic link has flags before its names, a junction none.
    size_t names = sizeof head;
    DWORD flags = 0;
    if (head.tag == IO_REPARSE_TAG_SYMLINK) {
        memcpy(&flags, data + names, sizeof flags);
        names += sizeof flags;
    }
    size_t units = head.substitute_length / sizeof(wchar_t);
    if (names + head.substitute_offset + head.substitute_length > n
        || units == 0)
        return 0;
    const BYTE *target = data + names + head.substitute_offset;
    size_t at = 0;
    if (flags & relative_link) {
        // After the folder of PATH: "\" alone ends a "\\?\" name's folder.
        int verbatim = wcsncmp(path, L"\\\\?\\", 4) == 0;
        for (size_t i = 0; path[i] != L'\0'; ++i)
            if (path[i] == L'\\' || (!verbatim && path[i] == L'/'))
                at = i + 1;
        memmove(next, path, at * sizeof(wchar_t));
    } else if (units >= 4 && memcmp(target, L"\\??\\", 8) == 0) {
        // The device namespace, "\??\", as the file API spells it.
        memcpy(next, L"\\\\?\\", 8);
        target += 8;
        units -= 4;
        at = 4;
    } else if (target[0] == '\\') {
        // A path of the object namespace.
        memcpy(next, L"\\\\?\\GLOBALROOT", 28);
        at = 14;
    }
    if (at + units >= wide_text_max)
        return 0;
    memcpy(next + at, target, units * sizeof(wchar_t));
    next[at + units] = L'\0';
    return 1;
}

static int name_status(const wide_name &wide, int follow, file_status *st,
                       DWORD *attributes, HANDLE *kept);

// The status of the file PATH, following a symbolic link or a junction at
// its end when FOLLOW, and its attributes. Each link is opened as itself,
// and the name it leads to asked about as any name is, so that a link to
// a device or a pipe opens neither. KEPT, when not null, keeps the handle
// of the file found open, or the invalid handle where there is none.
static int
file_status_at(const wchar_t *path, int follow, file_status *st,
               DWORD *attributes, HANDLE *kept)
{
    for (int step = 0; step <= most_link_steps; ++step) {
        HANDLE h = open_for_status(path);
        if (h == INVALID_HANDLE_VALUE)
            return is_there_unopened(GetLastError())
                       ? entry_status(path, follow, st, attributes)
                       : -1;
        DWORD tag;
        int found = handle_status(h, st, attributes, &tag);
        int is_link
            = tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
        if (found != 0 || !follow || !(is_link || opens_only_as_itself(tag))) {
            if (found == 0 && kept != nullptr)
                *kept = h;
            else
                CloseHandle(h);
            return found;
        }
        if (!is_link) {
            // Nothing is behind it: the entry alone is known.
            CloseHandle(h);
            if (tag != tag_lx_symlink) {
                st->device = entry_only;
                st->file_id = 0;
                return 0;
            }
            return -1;
        }
        wchar_t *next = link_step[step % 2];
        int led = link_target(h, path, next);
        CloseHandle(h);
        wide_name target;
        if (!led || !wide_name_of(next, &target))
            return -1;
        if (target.kind != name_kind::file)
            return name_status(target, follow, st, attributes, kept);
        path = target.path;
    }
    return -1;
}

// The status of the name WIDE, as file_status_at gives it.
static int
name_status(const wide_name &wide, int follow, file_status *st,
            DWORD *attributes, HANDLE *kept)
{
    *st = {};
    *attributes = 0;
    switch (wide.kind) {
    case name_kind::named_pipe:
        return pipe_status(wide.device, st);
    case name_kind::dos_device:
    case name_kind::device:
        return device_status(wide.device, wide.kind, st);
    case name_kind::unknown:
        return -1;
    case name_kind::file:
        break;
    }
    return file_status_at(wide.path, follow, st, attributes, kept);
}

// The status of NAME and its attributes. Every file has the one identity
// as owner and group, and no mode bits; devices and pipes have no size,
// time or file index.
static int
query_status(const char *name, int follow, file_status *st,
             DWORD *attributes, HANDLE *kept = nullptr)
{
    wchar_t short_name[MAX_PATH];
    wide_name wide;
    if (!to_wide_name(name, short_name, &wide))
        return -1;
    return name_status(wide, follow, st, attributes, kept);
}

int
status_of(const char *name, file_status *st)
{
    DWORD attributes;
    return query_status(name, 1, st, &attributes);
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
    return query_status(name, 0, st, &attributes);
}

// Only files on a volume have an identity: the volume's serial number and
// the file's index on it, which may be 0 (the root of a FAT volume). A
// file known from its directory entry alone has none.
static int
has_identity(const file_status *st)
{
    return (st->kind == file_kind::regular
            || st->kind == file_kind::directory
            || st->kind == file_kind::symlink)
           && st->device != entry_only;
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
    file_status st;
    DWORD attributes;
    HANDLE h = INVALID_HANDLE_VALUE;
    if (query_status(name, 1, &st, &attributes, &h) != 0
        || h == INVALID_HANDLE_VALUE)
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
    if (query_status(name, 1, &st, &attributes) != 0)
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
    // A device or a pipe, asked about by its name, leaves no handle.
    file_status st;
    DWORD attributes;
    HANDLE h = INVALID_HANDLE_VALUE;
    if (query_status(dir, 1, &st, &attributes, &h) != 0
        || h == INVALID_HANDLE_VALUE)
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
