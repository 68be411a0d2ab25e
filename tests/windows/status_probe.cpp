// A Windows test program for what the file status asks of the system: the
// platform services as verit has them, with its file calls watched, and
// stand-ins for what Wine cannot make.
//
//   status_probe [SETUP...] QUERY...
//
// SETUP  pipe:NAME   a named pipe \\.\pipe\NAME whose server waits for a
//                    client
//        busy:NAME   a named pipe whose only instance has a client
//        port:NAME   a serial port NAME that the system maps; it maps no
//                    other COM or LPT port, and AUX and PRN to COM1 and
//                    LPT1 as aliases. An open of a port fails, and is noted
//        locked:NAME a file that refuses an open and its attributes with a
//                    sharing violation, as a paging file does on Windows
//                    and on no Wine; a listing of its folder shows it
//        denied:NAME a file whose security refuses an open and its
//                    attributes; a listing of its folder shows it
//        alias:NAME  a file that is an app-execution alias, as Windows 10
//                    and 11 keep in WindowsApps: a reparse point of that
//                    tag that opens only as itself (Wine makes none)
//        socket:NAME, wsl-fifo:NAME  the same for an AF_UNIX socket and
//                    a FIFO that WSL made
//        symlink:NAME=TARGET  a file that is a symbolic link to TARGET,
//                    which an open that follows it opens in its place
//        link:NAME   a file that is a symbolic link which its security
//                    keeps from being opened, even as itself
//        hold:NAME   a file held open without sharing
//        refs:on     file indexes of 64 bits that are one for every file, as
//                    two of ReFS's 128-bit IDs can be
//        high:on     file indexes whose low half is one for every file
//        zero:on     file index 0 for every file, as for the root of a FAT
//                    volume
//        idbyte:K    whole file IDs that are one for every file but in
//                    their byte K
//        win7:on     no whole file ID (FileIdInfo), and no device mapped to
//                    CON, as before Windows 8
//        limit:on    the MAX_PATH limit of a program without a long-path
//                    manifest: a name not in the "\\?\" form whose full
//                    path is 260 units or more is refused
//        share:DIR   the share \\verit-host\share, which holds the files of
//                    DIR, and the pipes of verit-host, which are this
//                    machine's (Wine has no shares)
//        shortvol:DIR the volume of the folder DIR keeps short names only
// QUERY  e:NAME (status, links followed), l:NAME (status of NAME itself),
//        w:NAME, x:NAME (may it be written, run), i:NAME (is it the file
//        the query before named), t:NAME (its time)
//
// The files of the setups are known by their full paths: every form of
// such a name, relative or not, with "/" or "\\?\", in any case, names the
// one file, as on Windows.
//
// Each query prints "QUERY: ANSWER", then ", opened" when it opened a name,
// ", port opened" when that was a port, ", long form" under limit:on when
// a name was opened in the "\\?\" form, and ", client seen" when a pipe's
// server saw a client meanwhile.
//
//   status_probe console PROGRAM ARGS...
//   status_probe raw-console PROGRAM ARGS...
//
// runs PROGRAM with stderr on a screen buffer of the console opened for
// writing alone, as "2>CON" opens the console, and stdin on the console's
// input, and prints "status N" and the buffer's text; raw-console shows
// the buffer's units as written, with control characters unprocessed, a
// CR as "\r" and an LF as "\n".
// SPDX-License-Identifier: ISC
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>
#include <winioctl.h>

#include "dosexec.h"
#include "platform.h"
#include "wide.h"

#ifndef IO_REPARSE_TAG_APPEXECLINK
#define IO_REPARSE_TAG_APPEXECLINK 0x8000001bu
#endif
static constexpr DWORD tag_af_unix = 0x80000023;
static constexpr DWORD tag_lx_fifo = 0x80000024;

// The import table's entry of a system function, as each target names it.
#ifdef _WIN64
#define IMPORT_ENTRY(name, bytes) "__imp_" #name
#else
#define IMPORT_ENTRY(name, bytes) "__imp__" #name "@" #bytes
#endif

static constexpr int most = 16;
// Wide enough for a diagnostic of some thousand characters on one row.
static constexpr SHORT screen_width = 2048;

struct name_list {
    const wchar_t *names[most];
    int count;
};

// A reparse point that the probe makes of a file: its tag, and for a
// symbolic link where it leads.
struct tagged_file {
    const wchar_t *name;
    DWORD tag;
    const wchar_t *target;
};

static name_list ports, locked, denied, links, short_volumes;
static tagged_file tagged[most];
static int tagged_count;
static int opened, port_opened, long_opened;
static int short_ids, high_ids, zero_ids, no_whole_id, at_limit;
static int id_byte = -1;
static const wchar_t *share_dir;

// Handles that the stand-ins answer for: a tagged file opened as itself,
// a folder on a volume of short names.
struct watched_handle {
    HANDLE h;
    const tagged_file *file;  // null for a folder of short names
};
static watched_handle handles[most];

static int
is_listed(const name_list &list, const wchar_t *name)
{
    for (int i = 0; i < list.count; ++i)
        if (_wcsicmp(list.names[i], name) == 0)
            return 1;
    return 0;
}

// NAME's full path, made in BUF of wide_text_max units as the system makes
// it, after the "\\?\" of a drive's path; NAME itself where it makes none.
static const wchar_t *
full_path_of(const wchar_t *name, wchar_t *buf)
{
    if (wcsncmp(name, L"\\\\?\\", 4) == 0 && name[4] != L'\0'
        && name[5] == L':')
        name += 4;
    DWORD n = GetFullPathNameW(name, (DWORD)wide_text_max, buf, nullptr);
    return n > 0 && n < wide_text_max ? buf : name;
}

// Whether NAME and OTHER name one file, by their full paths.
static int
is_same_path(const wchar_t *name, const wchar_t *other)
{
    static wchar_t given[wide_text_max];
    static wchar_t listed[wide_text_max];
    return _wcsicmp(full_path_of(name, given), full_path_of(other, listed))
           == 0;
}

// Whether NAME is one of the files of LIST.
static int
is_listed_file(const name_list &list, const wchar_t *name)
{
    for (int i = 0; i < list.count; ++i)
        if (is_same_path(list.names[i], name))
            return 1;
    return 0;
}

static const tagged_file *
tagged_file_of(const wchar_t *name)
{
    for (int i = 0; i < tagged_count; ++i)
        if (is_same_path(tagged[i].name, name))
            return &tagged[i];
    return nullptr;
}

static void
add(name_list &list, const wchar_t *name)
{
    if (list.count < most)
        list.names[list.count++] = name;
}

static void
watch(HANDLE h, const tagged_file *file)
{
    for (watched_handle &w : handles)
        if (w.h == nullptr) {
            w.h = h;
            w.file = file;
            return;
        }
}

static watched_handle *
watched(HANDLE h)
{
    for (watched_handle &w : handles)
        if (w.h == h && h != nullptr)
            return &w;
    return nullptr;
}

// Whether a component of NAME names a port of the probe's, as the system
// takes "COM1", "COM1.txt" and "COM1:" for the port.
static int
names_a_port(const wchar_t *name)
{
    for (const wchar_t *part = name; *part != L'\0';) {
        size_t n = wcscspn(part, L"\\/");
        for (int i = 0; i < ports.count; ++i) {
            size_t port_n = wcslen(ports.names[i]);
            if (port_n <= n && _wcsnicmp(part, ports.names[i], port_n) == 0
                && (port_n == n || part[port_n] == L'.'
                    || part[port_n] == L':'))
                return 1;
        }
        part += n;
        if (*part != L'\0')
            ++part;
    }
    return 0;
}

// NAME as the stand-ins route it to the system: a name of the share in
// its folder, in BUF; null, with the system's error, for a name that the
// MAX_PATH limit refuses.
static const wchar_t *
routed(const wchar_t *name, wchar_t *buf)
{
    static wchar_t full[wide_text_max];
    if (at_limit && wcsncmp(name, L"\\\\?\\", 4) != 0
        && GetFullPathNameW(name, (DWORD)wide_text_max, full, nullptr)
               >= MAX_PATH) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    if (share_dir == nullptr)
        return name;
    static const wchar_t share[] = L"\\\\verit-host\\share";
    static const wchar_t long_share[] = L"\\\\?\\UNC\\verit-host\\share";
    static wchar_t dir[wide_text_max];
    const wchar_t *rest = nullptr;
    int is_long = _wcsnicmp(name, long_share, wcslen(long_share)) == 0;
    if (is_long) {
        rest = name + wcslen(long_share);
    } else {
        const wchar_t *path = full_path_of(name, full);
        if (_wcsnicmp(path, share, wcslen(share)) == 0)
            rest = path + wcslen(share);
    }
    if (rest == nullptr || (*rest != L'\0' && *rest != L'\\'))
        return name;
    swprintf(buf, wide_text_max, L"%ls%ls%ls", is_long ? L"\\\\?\\" : L"",
             full_path_of(share_dir, dir), rest);
    return buf;
}

// The system's own functions, for the stand-ins to call.
template <typename F>
static F
system_function(const char *name)
{
    return (F)(void *)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name);
}

static int
is_console_name(const wchar_t *name)
{
    return _wcsicmp(name, L"CONIN$") == 0 || _wcsicmp(name, L"CONOUT$") == 0;
}

static HANDLE WINAPI
watched_create(LPCWSTR name, DWORD access, DWORD share,
               LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
               HANDLE model)
{
    static auto real = system_function<decltype(&CreateFileW)>("CreateFileW");
    static wchar_t buf[wide_text_max];
    ++opened;
    if (wcsncmp(name, L"\\\\?\\", 4) == 0)
        long_opened = 1;
    if (names_a_port(name)) {
        port_opened = 1;
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Windows opens a console only for reading or writing.
    if (is_console_name(name) && !(access & (GENERIC_READ | GENERIC_WRITE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    name = routed(name, buf);
    if (name == nullptr)
        return INVALID_HANDLE_VALUE;
    if (is_listed_file(locked, name)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    if (is_listed_file(links, name) || is_listed_file(denied, name)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    const tagged_file *file = tagged_file_of(name);
    if (file != nullptr && !(flags & FILE_FLAG_OPEN_REPARSE_POINT)) {
        if (file->target != nullptr)
            return watched_create(file->target, access, share, security,
                                  disposition, flags, model);
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = real(name, access, share, security, disposition, flags, model);
    if (h != INVALID_HANDLE_VALUE && file != nullptr)
        watch(h, file);
    else if (h != INVALID_HANDLE_VALUE && is_listed_file(short_volumes, name))
        watch(h, nullptr);
    return h;
}

static BOOL WINAPI
watched_close(HANDLE h)
{
    static auto real = system_function<decltype(&CloseHandle)>("CloseHandle");
    if (watched_handle *w = watched(h))
        w->h = nullptr;
    return real(h);
}

static BOOL WINAPI
entry_attributes(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID out)
{
    static auto real = system_function<decltype(&GetFileAttributesExW)>(
        "GetFileAttributesExW");
    static wchar_t buf[wide_text_max];
    name = routed(name, buf);
    if (name == nullptr)
        return FALSE;
    if (is_listed_file(locked, name)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (is_listed_file(denied, name)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    BOOL found = real(name, level, out);
    if (found && (tagged_file_of(name) || is_listed_file(links, name)))
        ((WIN32_FILE_ATTRIBUTE_DATA *)out)->dwFileAttributes
            |= FILE_ATTRIBUTE_REPARSE_POINT;
    return found;
}

static HANDLE WINAPI
find_first(LPCWSTR name, LPWIN32_FIND_DATAW out)
{
    static auto real
        = system_function<decltype(&FindFirstFileW)>("FindFirstFileW");
    static wchar_t buf[wide_text_max];
    name = routed(name, buf);
    if (name == nullptr)
        return INVALID_HANDLE_VALUE;
    HANDLE h = real(name, out);
    if (h == INVALID_HANDLE_VALUE)
        return h;
    const tagged_file *file = tagged_file_of(name);
    if (file != nullptr || is_listed_file(links, name)) {
        out->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        out->dwReserved0 = file != nullptr ? file->tag
                                           : IO_REPARSE_TAG_SYMLINK;
    }
    return h;
}

static DWORD WINAPI
dos_device(LPCWSTR name, LPWSTR target, DWORD room)
{
    static auto real
        = system_function<decltype(&QueryDosDeviceW)>("QueryDosDeviceW");
    static const wchar_t serial[] = L"\\Device\\Serial0\0";
    const wchar_t *alias = name == nullptr              ? nullptr
                           : _wcsicmp(name, L"aux") == 0 ? L"\\DosDevices\\COM1\0"
                           : _wcsicmp(name, L"prn") == 0 ? L"\\DosDevices\\LPT1\0"
                                                         : nullptr;
    if (alias != nullptr || (name != nullptr && is_listed(ports, name))) {
        const wchar_t *mapped = alias != nullptr ? alias : serial;
        DWORD n = (DWORD)wcslen(mapped) + 2;
        if (room < n) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        memcpy(target, mapped, n * sizeof(wchar_t));
        return n;
    }
    if (name != nullptr
        && (_wcsnicmp(name, L"com", 3) == 0
            || _wcsnicmp(name, L"lpt", 3) == 0
            || (no_whole_id && _wcsicmp(name, L"con") == 0))) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return real(name, target, room);
}

// A remote pipe of verit-host is this machine's.
static BOOL WINAPI
pipe_wait(LPCWSTR name, DWORD timeout)
{
    static auto real
        = system_function<decltype(&WaitNamedPipeW)>("WaitNamedPipeW");
    static wchar_t buf[wide_text_max];
    static const wchar_t host[] = L"\\\\verit-host\\";
    if (share_dir != nullptr && _wcsnicmp(name, host, wcslen(host)) == 0) {
        swprintf(buf, wide_text_max, L"\\\\.\\%ls", name + wcslen(host));
        name = buf;
    }
    return real(name, timeout);
}

static BOOL WINAPI
file_information(HANDLE h, LPBY_HANDLE_FILE_INFORMATION out)
{
    static auto real = system_function<decltype(&GetFileInformationByHandle)>(
        "GetFileInformationByHandle");
    BOOL known = real(h, out);
    if (known && short_ids) {
        out->nFileIndexHigh = 0;
        out->nFileIndexLow = 7;
    }
    if (known && zero_ids)
        out->nFileIndexHigh = out->nFileIndexLow = 0;
    if (known && high_ids) {
        out->nFileIndexHigh = out->nFileIndexLow;
        out->nFileIndexLow = 7;
    }
    watched_handle *w = watched(h);
    if (known && w != nullptr && w->file != nullptr)
        out->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    return known;
}

static BOOL WINAPI
file_information_ex(HANDLE h, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID out,
                    DWORD size)
{
    static auto real
        = system_function<decltype(&GetFileInformationByHandleEx)>(
            "GetFileInformationByHandleEx");
    // FileIdInfo, which the headers name for Windows 8 alone.
    const auto id_info = (FILE_INFO_BY_HANDLE_CLASS)18;
    if (no_whole_id && kind == id_info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL known = real(h, kind, out, size);
    watched_handle *w = watched(h);
    if (known && kind == FileAttributeTagInfo && w != nullptr
        && w->file != nullptr) {
        auto *info = (FILE_ATTRIBUTE_TAG_INFO *)out;
        info->FileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        info->ReparseTag = w->file->tag;
    }
    if (known && kind == id_info && id_byte >= 0) {
        BYTE *id = (BYTE *)out + 8;
        BYTE low = id[0];
        memset(id, 0x5a, 16);
        id[id_byte] = low;
    }
    return known;
}

// A symbolic link's reparse data, as the system keeps it: the target in
// the NT form of an absolute name, or as it stands, relative.
static BOOL WINAPI
device_control(HANDLE h, DWORD code, LPVOID in, DWORD in_size, LPVOID out,
               DWORD out_size, LPDWORD returned, LPOVERLAPPED overlapped)
{
    static auto real
        = system_function<decltype(&DeviceIoControl)>("DeviceIoControl");
    watched_handle *w = watched(h);
    if (code != FSCTL_GET_REPARSE_POINT || w == nullptr || w->file == nullptr
        || w->file->target == nullptr)
        return real(h, code, in, in_size, out, out_size, returned,
                    overlapped);
    static wchar_t target[wide_text_max];
    const wchar_t *t = w->file->target;
    DWORD flags = 0;
    if (wcsncmp(t, L"\\\\?\\", 4) == 0 || wcsncmp(t, L"\\\\.\\", 4) == 0)
        swprintf(target, wide_text_max, L"\\??\\%ls", t + 4);
    else if (t[0] != L'\0' && t[1] == L':')
        swprintf(target, wide_text_max, L"\\??\\%ls", t);
    else
        swprintf(target, wide_text_max, L"%ls", t), flags = 1;
    WORD bytes = (WORD)(wcslen(target) * sizeof(wchar_t));
    const DWORD head = 20;  // tag, lengths, offsets and flags
    if (out_size < head + bytes) {
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    BYTE *o = (BYTE *)out;
    const DWORD tag = IO_REPARSE_TAG_SYMLINK;
    const WORD fields[6] = {(WORD)(head - 8 + bytes), 0, 0, bytes, 0, 0};
    memcpy(o, &tag, 4);
    memcpy(o + 4, fields, sizeof fields);
    memcpy(o + 16, &flags, 4);
    memcpy(o + head, target, bytes);
    *returned = head + bytes;
    return TRUE;
}

static BOOL WINAPI
volume_information(HANDLE h, LPWSTR name, DWORD name_size, LPDWORD serial,
                   LPDWORD longest, LPDWORD flags, LPWSTR system,
                   DWORD system_size)
{
    static auto real
        = system_function<decltype(&GetVolumeInformationByHandleW)>(
            "GetVolumeInformationByHandleW");
    BOOL known = real(h, name, name_size, serial, longest, flags, system,
                      system_size);
    watched_handle *w = watched(h);
    if (known && longest != nullptr && w != nullptr && w->file == nullptr)
        *longest = 12;
    return known;
}

// Defined here, these entries take the place of the system's for every
// call in this program.
#define STAND_IN(function, bytes, entry, stand_in)                            \
    extern "C" decltype(&function) entry                                      \
        __asm__(IMPORT_ENTRY(function, bytes));                               \
    decltype(&function) entry = stand_in
STAND_IN(CreateFileW, 28, create_entry, watched_create);
STAND_IN(CloseHandle, 4, close_entry, watched_close);
STAND_IN(GetFileAttributesExW, 12, attributes_entry, entry_attributes);
STAND_IN(FindFirstFileW, 8, find_entry, find_first);
STAND_IN(QueryDosDeviceW, 12, device_entry, dos_device);
STAND_IN(WaitNamedPipeW, 8, pipe_entry, pipe_wait);
STAND_IN(GetFileInformationByHandle, 8, information_entry, file_information);
STAND_IN(GetFileInformationByHandleEx, 16, information_ex_entry,
         file_information_ex);
STAND_IN(DeviceIoControl, 32, control_entry, device_control);
STAND_IN(GetVolumeInformationByHandleW, 32, volume_entry,
         volume_information);

// A pipe's server, waiting for a client to connect.
struct pipe_server {
    HANDLE pipe;
    OVERLAPPED wait;
};

static pipe_server servers[most];
static int server_count;

static HANDLE
make_pipe(const wchar_t *name)
{
    wchar_t path[MAX_PATH];
    swprintf(path, MAX_PATH, L"\\\\.\\pipe\\%ls", name);
    return CreateNamedPipeW(path, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                            PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
}

static void
await_client(pipe_server &s)
{
    ResetEvent(s.wait.hEvent);
    if (!ConnectNamedPipe(s.pipe, &s.wait)
        && GetLastError() == ERROR_PIPE_CONNECTED)
        SetEvent(s.wait.hEvent);
}

// Whether a client came since the last look; the server waits again.
static int
client_seen()
{
    int seen = 0;
    for (int i = 0; i < server_count; ++i) {
        pipe_server &s = servers[i];
        if (WaitForSingleObject(s.wait.hEvent, 0) != WAIT_OBJECT_0)
            continue;
        seen = 1;
        DisconnectNamedPipe(s.pipe);
        await_client(s);
    }
    return seen;
}

static int
setup(const wchar_t *kind, const wchar_t *name)
{
    if (wcscmp(kind, L"pipe") == 0 && server_count < most) {
        pipe_server &s = servers[server_count++];
        s.pipe = make_pipe(name);
        s.wait.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        await_client(s);
        return s.pipe != INVALID_HANDLE_VALUE;
    }
    if (wcscmp(kind, L"busy") == 0) {
        wchar_t path[MAX_PATH];
        swprintf(path, MAX_PATH, L"\\\\.\\pipe\\%ls", name);
        return make_pipe(name) != INVALID_HANDLE_VALUE
               && CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr)
                      != INVALID_HANDLE_VALUE;
    }
    if (wcscmp(kind, L"hold") == 0)
        return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr)
               != INVALID_HANDLE_VALUE;
    if (wcscmp(kind, L"refs") == 0)
        return short_ids = 1;
    if (wcscmp(kind, L"high") == 0)
        return high_ids = 1;
    if (wcscmp(kind, L"zero") == 0)
        return zero_ids = 1;
    if (wcscmp(kind, L"idbyte") == 0)
        return (id_byte = _wtoi(name) & 15) >= 0;
    if (wcscmp(kind, L"win7") == 0)
        return no_whole_id = 1;
    if (wcscmp(kind, L"limit") == 0)
        return at_limit = 1;
    if (wcscmp(kind, L"share") == 0)
        return (share_dir = name) != nullptr;
    DWORD tag = wcscmp(kind, L"alias") == 0      ? IO_REPARSE_TAG_APPEXECLINK
                : wcscmp(kind, L"socket") == 0   ? tag_af_unix
                : wcscmp(kind, L"wsl-fifo") == 0 ? tag_lx_fifo
                : wcscmp(kind, L"symlink") == 0  ? IO_REPARSE_TAG_SYMLINK
                                                 : 0;
    if (tag != 0 && tagged_count < most) {
        tagged_file &file = tagged[tagged_count++];
        file.name = name;
        file.tag = tag;
        file.target = nullptr;
        if (wchar_t *equals = wcschr(name, L'=')) {
            *equals = L'\0';
            file.target = equals + 1;
        }
        return tag != IO_REPARSE_TAG_SYMLINK || file.target != nullptr;
    }
    name_list *list = wcscmp(kind, L"port") == 0       ? &ports
                      : wcscmp(kind, L"locked") == 0   ? &locked
                      : wcscmp(kind, L"denied") == 0   ? &denied
                      : wcscmp(kind, L"link") == 0     ? &links
                      : wcscmp(kind, L"shortvol") == 0 ? &short_volumes
                                                       : nullptr;
    if (list == nullptr)
        return 0;
    add(*list, name);
    return 1;
}

static const char *
kind_name(file_kind kind)
{
    switch (kind) {
    case file_kind::regular: return "regular";
    case file_kind::directory: return "directory";
    case file_kind::char_device: return "character device";
    case file_kind::block_device: return "block device";
    case file_kind::fifo: return "pipe";
    case file_kind::socket: return "socket";
    case file_kind::symlink: return "symbolic link";
    case file_kind::other: break;
    }
    return "other";
}

static void
query(wchar_t op, const char *name, const char *previous)
{
    opened = port_opened = long_opened = 0;
    file_status st;
    printf("%lc:%s: ", (wint_t)op, name);
    if (op == L'i') {
        file_status before;
        int same = status_of(previous, &before) == 0
                   && status_of(name, &st) == 0
                   && is_same_file(previous, &before, name, &st);
        fputs(same ? "the same" : "not the same", stdout);
    } else if (op == L'x' || op == L'w') {
        // "-x" tries the name, then what the lookup finds for it.
        char found[dosexec_buffer_size];
        int yes = op == L'w' ? can_write(name)
                  : can_execute(name)
                      || (dosexec_find_on_path(name, nullptr, found) != nullptr
                          && can_execute(found));
        fputs(yes ? "yes" : "no", stdout);
    } else if (op == L't') {
        if (status_of(name, &st) == 0)
            printf("%lld", (long long)st.mod_time);
        else
            fputs("missing", stdout);
    } else if ((op == L'e' ? status_of(name, &st)
                           : link_status_of(name, &st)) != 0) {
        fputs("missing", stdout);
    } else {
        fputs(kind_name(st.kind), stdout);
        if (st.kind == file_kind::regular)
            printf(", %lld bytes", (long long)st.size);
    }
    if (opened)
        fputs(", opened", stdout);
    if (port_opened)
        fputs(", port opened", stdout);
    if (at_limit && long_opened)
        fputs(", long form", stdout);
    if (client_seen())
        fputs(", client seen", stdout);
    putchar('\n');
}

// The screen buffer's text from its top to the cursor in UTF-8 on stdout:
// a line a row without the blanks that end it, or when RAW every unit as
// written, all on one line, with a CR as "\r" and an LF as "\n".
static void
print_screen(HANDLE screen, int raw)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info))
        return;
    static wchar_t row[screen_width];
    static wchar_t shown[screen_width * 2 + 1];
    static char text[sizeof shown * 3];
    const COORD cursor = info.dwCursorPosition;
    for (SHORT y = 0; y <= cursor.Y; ++y) {
        DWORD n = 0;
        DWORD width = raw && y == cursor.Y ? (DWORD)cursor.X : screen_width;
        ReadConsoleOutputCharacterW(screen, row, width, {0, y}, &n);
        while (!raw && n > 0 && row[n - 1] == L' ')
            --n;
        size_t m = 0;
        for (DWORD i = 0; i < n; ++i) {
            if (raw && (row[i] == L'\r' || row[i] == L'\n')) {
                shown[m++] = L'\\';
                shown[m++] = row[i] == L'\r' ? L'r' : L'n';
            } else {
                shown[m++] = row[i];
            }
        }
        shown[m] = L'\0';
        utf8_from_wide(shown, text);
        fputs(text, stdout);
        if (!raw && (y < cursor.Y || n > 0))
            putchar('\n');
    }
    if (raw)
        putchar('\n');
}

// PROGRAM and ARGS run with stderr on a screen buffer of the console of
// its own, opened for writing alone, as "2>CON" opens the console, and
// stdin on the console's input; then the status and what the buffer shows,
// as text or, when RAW, as the units written with nothing processed.
static int
run_on_console(int argc, wchar_t **argv, int raw)
{
    HANDLE screen = CreateConsoleScreenBuffer(
        GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    HANDLE written = INVALID_HANDLE_VALUE;
    // The buffer is as high as the window, which it may not be less than.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (screen == INVALID_HANDLE_VALUE
        || !GetConsoleScreenBufferInfo(screen, &info)
        || !SetConsoleScreenBufferSize(screen,
                                       {screen_width, info.dwSize.Y})
        || !DuplicateHandle(GetCurrentProcess(), screen, GetCurrentProcess(),
                            &written, GENERIC_WRITE, TRUE, 0)) {
        fprintf(stderr, "status_probe: no console (%lu)\n", GetLastError());
        return 2;
    }
    if (raw)
        SetConsoleMode(screen, ENABLE_WRAP_AT_EOL_OUTPUT);
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr);
    static wchar_t line[wide_text_max];
    size_t n = 0;
    for (int i = 2; i < argc && n + wcslen(argv[i]) + 4 < wide_text_max;
         ++i)
        n += (size_t)swprintf(line + n, wide_text_max - n, L"%ls\"%ls\"",
                              i > 2 ? L" " : L"", argv[i]);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = input != INVALID_HANDLE_VALUE ? input
                                                 : GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = written;
    PROCESS_INFORMATION pi;
    if (!CreateProcessW(argv[2], line, nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &si, &pi)) {
        fprintf(stderr, "status_probe: cannot start %ls\n", argv[2]);
        return 2;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(pi.hProcess, &status);
    printf("status %lu\n", status);
    print_screen(screen, raw);
    return 0;
}

// The C runtime's wide start-up (-municode) calls this in place of main.
int wmain(int argc, wchar_t **argv);

int
wmain(int argc, wchar_t **argv)
{
    if (argc > 2 && wcscmp(argv[1], L"console") == 0)
        return run_on_console(argc, argv, 0);
    if (argc > 2 && wcscmp(argv[1], L"raw-console") == 0)
        return run_on_console(argc, argv, 1);
    static char name[wide_text_max * 3];
    static char previous[wide_text_max * 3];
    for (int i = 1; i < argc; ++i) {
        wchar_t *colon = wcschr(argv[i], L':');
        if (colon == nullptr) {
            fprintf(stderr, "status_probe: %ls: no KIND:NAME\n", argv[i]);
            return 2;
        }
        *colon = L'\0';
        if (colon - argv[i] == 1) {
            utf8_from_wide(colon + 1, name);
            query(argv[i][0], name, previous);
            strcpy(previous, name);
        } else if (!setup(argv[i], colon + 1)) {
            fprintf(stderr, "status_probe: cannot set up %ls:%ls (%lu)\n",
                    argv[i], colon + 1, GetLastError());
            return 2;
        }
    }
    return 0;
}
