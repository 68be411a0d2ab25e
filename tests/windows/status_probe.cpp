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
//                    other COM or LPT port
//        locked:NAME a file that fails to open with a sharing violation, as
//                    a paging file does on Windows and on no Wine
//        alias:NAME  a file that is an app-execution alias, as Windows 10
//                    and 11 keep in WindowsApps: a reparse point of that
//                    tag that opens only as itself (Wine makes none)
//        link:NAME   a file that is a symbolic link which its security
//                    keeps from being opened, even as itself
//        hold:NAME   a file held open without sharing
//        refs:on     file indexes of 64 bits that are one for every file, as
//                    two of ReFS's 128-bit IDs can be
//        win7:on     no whole file ID (FileIdInfo), as before Windows 8
// QUERY  e:NAME (status, links followed), l:NAME (status of NAME itself),
//        w:NAME, x:NAME (may it be written, run), i:NAME (is it the file
//        the query before named)
//
// The files of locked:, alias: and link: are known by their full paths:
// every form of such a name, relative or not, with "/" or "\\?\", in any
// case, names the one file, as on Windows.
//
// Each query prints "QUERY: ANSWER", then ", opened" when it opened a name,
// and ", client seen" when a pipe's server saw a client meanwhile.
//
//   status_probe console PROGRAM ARGS...
//
// runs PROGRAM with stderr on a screen buffer of the console opened for
// writing alone, as "2>CON" opens the console, and prints "status N" and
// the buffer's text.
// SPDX-License-Identifier: ISC
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "dosexec.h"
#include "platform.h"
#include "wide.h"

#ifndef IO_REPARSE_TAG_APPEXECLINK
#define IO_REPARSE_TAG_APPEXECLINK 0x8000001bu
#endif

// The import table's entry of a system function, as each target names it.
#ifdef _WIN64
#define IMPORT_ENTRY(name, bytes) "__imp_" #name
#else
#define IMPORT_ENTRY(name, bytes) "__imp__" #name "@" #bytes
#endif

static constexpr int most = 8;
// Wide enough for a diagnostic of some thousand characters on one row.
static constexpr SHORT screen_width = 2048;

struct name_list {
    const wchar_t *names[most];
    int count;
};

static name_list ports, locked, aliases, links;
static int opened, short_ids, no_whole_id;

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

// Whether NAME is one of the files of LIST, by the full paths of both.
static int
is_listed_file(const name_list &list, const wchar_t *name)
{
    static wchar_t given[wide_text_max];
    static wchar_t listed[wide_text_max];
    const wchar_t *path = full_path_of(name, given);
    for (int i = 0; i < list.count; ++i)
        if (_wcsicmp(full_path_of(list.names[i], listed), path) == 0)
            return 1;
    return 0;
}

static void
add(name_list &list, const wchar_t *name)
{
    if (list.count < most)
        list.names[list.count++] = name;
}

// The system's own functions, for the stand-ins to call.
template <typename F>
static F
system_function(const char *name)
{
    return (F)(void *)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name);
}

static HANDLE WINAPI
watched_create(LPCWSTR name, DWORD access, DWORD share,
               LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
               HANDLE model)
{
    static auto real = system_function<decltype(&CreateFileW)>("CreateFileW");
    ++opened;
    if (is_listed_file(locked, name)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    if (is_listed_file(links, name)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (is_listed_file(aliases, name)
        && !(flags & FILE_FLAG_OPEN_REPARSE_POINT)) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return INVALID_HANDLE_VALUE;
    }
    return real(name, access, share, security, disposition, flags, model);
}

static BOOL WINAPI
entry_attributes(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID out)
{
    static auto real = system_function<decltype(&GetFileAttributesExW)>(
        "GetFileAttributesExW");
    BOOL found = real(name, level, out);
    if (found
        && (is_listed_file(aliases, name) || is_listed_file(links, name)))
        ((WIN32_FILE_ATTRIBUTE_DATA *)out)->dwFileAttributes
            |= FILE_ATTRIBUTE_REPARSE_POINT;
    return found;
}

static HANDLE WINAPI
find_first(LPCWSTR name, LPWIN32_FIND_DATAW out)
{
    static auto real
        = system_function<decltype(&FindFirstFileW)>("FindFirstFileW");
    HANDLE h = real(name, out);
    if (h != INVALID_HANDLE_VALUE && is_listed_file(aliases, name)) {
        out->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        out->dwReserved0 = IO_REPARSE_TAG_APPEXECLINK;
    }
    if (h != INVALID_HANDLE_VALUE && is_listed_file(links, name)) {
        out->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        out->dwReserved0 = IO_REPARSE_TAG_SYMLINK;
    }
    return h;
}

static DWORD WINAPI
dos_device(LPCWSTR name, LPWSTR target, DWORD room)
{
    static auto real
        = system_function<decltype(&QueryDosDeviceW)>("QueryDosDeviceW");
    static const wchar_t serial[] = L"\\Device\\Serial0\0";
    if (name != nullptr && is_listed(ports, name)) {
        if (room < sizeof serial / sizeof serial[0]) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        memcpy(target, serial, sizeof serial);
        return sizeof serial / sizeof serial[0];
    }
    if (name != nullptr
        && (_wcsnicmp(name, L"com", 3) == 0
            || _wcsnicmp(name, L"lpt", 3) == 0)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return real(name, target, room);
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
    if (no_whole_id && kind == (FILE_INFO_BY_HANDLE_CLASS)18) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return real(h, kind, out, size);
}

// Defined here, these entries take the place of the system's for every
// call in this program.
extern "C" decltype(&CreateFileW) create_entry
    __asm__(IMPORT_ENTRY(CreateFileW, 28));
decltype(&CreateFileW) create_entry = watched_create;
extern "C" decltype(&GetFileAttributesExW) attributes_entry
    __asm__(IMPORT_ENTRY(GetFileAttributesExW, 12));
decltype(&GetFileAttributesExW) attributes_entry = entry_attributes;
extern "C" decltype(&FindFirstFileW) find_entry
    __asm__(IMPORT_ENTRY(FindFirstFileW, 8));
decltype(&FindFirstFileW) find_entry = find_first;
extern "C" decltype(&QueryDosDeviceW) device_entry
    __asm__(IMPORT_ENTRY(QueryDosDeviceW, 12));
decltype(&QueryDosDeviceW) device_entry = dos_device;
extern "C" decltype(&GetFileInformationByHandle) information_entry
    __asm__(IMPORT_ENTRY(GetFileInformationByHandle, 8));
decltype(&GetFileInformationByHandle) information_entry = file_information;
extern "C" decltype(&GetFileInformationByHandleEx) information_ex_entry
    __asm__(IMPORT_ENTRY(GetFileInformationByHandleEx, 16));
decltype(&GetFileInformationByHandleEx) information_ex_entry
    = file_information_ex;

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
    if (wcscmp(kind, L"win7") == 0)
        return no_whole_id = 1;
    name_list *list = wcscmp(kind, L"port") == 0     ? &ports
                      : wcscmp(kind, L"locked") == 0 ? &locked
                      : wcscmp(kind, L"alias") == 0  ? &aliases
                      : wcscmp(kind, L"link") == 0   ? &links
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
    opened = 0;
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
    if (client_seen())
        fputs(", client seen", stdout);
    putchar('\n');
}

// The screen buffer's text from its top to the cursor, a line a row
// without the blanks that end it, in UTF-8 on stdout.
static void
print_screen(HANDLE screen)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info))
        return;
    static wchar_t row[screen_width + 1];
    static char text[sizeof row * 3];
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD n = 0;
        ReadConsoleOutputCharacterW(screen, row, screen_width, {0, y}, &n);
        while (n > 0 && row[n - 1] == L' ')
            --n;
        row[n] = L'\0';
        utf8_from_wide(row, text);
        if (y < info.dwCursorPosition.Y || n > 0)
            printf("%s\n", text);
    }
}

// PROGRAM and ARGS run with stderr on a screen buffer of the console of
// its own, opened for writing alone, as "2>CON" opens the console; then the
// status and what the buffer shows.
static int
run_on_console(int argc, wchar_t **argv)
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
    static wchar_t line[wide_text_max];
    size_t n = 0;
    for (int i = 2; i < argc && n + wcslen(argv[i]) + 4 < wide_text_max;
         ++i)
        n += (size_t)swprintf(line + n, wide_text_max - n, L"%ls\"%ls\"",
                              i > 2 ? L" " : L"", argv[i]);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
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
    print_screen(screen);
    return 0;
}

// The C runtime's wide start-up (-municode) calls this in place of main.
int wmain(int argc, wchar_t **argv);

int
wmain(int argc, wchar_t **argv)
{
    if (argc > 2 && wcscmp(argv[1], L"console") == 0)
        return run_on_console(argc, argv);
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
