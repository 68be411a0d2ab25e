// The process tests' launcher under Wine, a Windows program:
//
//   launch.exe ARGFILE PROGRAM
//
// starts PROGRAM with the argument vector in ARGFILE (element 0 first, each
// element ended by a NUL byte), waits for it and exits with its status.
// Wine alone cannot choose element 0, nor pass every text intact; here the
// command line is built with the C runtime's quoting rules and handed over
// in UTF-16, as from a batch file: an element in UTF-8 (where a surrogate
// may stand alone) as its characters, any other in the ANSI code page.
// SPDX-License-Identifier: ISC
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

static wchar_t *
copy_text(wchar_t *out, const wchar_t *text)
{
    size_t n = wcslen(text);
    memcpy(out, text, n * sizeof *out);
    return out + n;
}

static char *
read_file(const wchar_t *path, size_t *size)
{
    FILE *f = _wfopen(path, L"rb");
    if (f == nullptr)
        return nullptr;
    size_t cap = 4096;
    size_t n = 0;
    char *buf = (char *)malloc(cap);
    size_t got;
    while (buf && (got = fread(buf + n, 1, cap - n, f)) > 0) {
        n += got;
        if (n == cap)
            buf = (char *)realloc(buf, cap *= 2);
    }
    fclose(f);
    *size = n;
    return buf;
}

// The UTF-16 of the UTF-8 text S into OUT, of room for its every byte and
// a NUL; false when S is no UTF-8. Surrogates are taken alone too.
static bool
from_utf8(const char *s, wchar_t *out)
{
    const unsigned char *p = (const unsigned char *)s;
    while (*p != 0) {
        unsigned cp = *p++;
        int more = cp < 0x80 ? 0 : cp >= 0xc2 && cp < 0xe0 ? 1
                   : cp >= 0xe0 && cp < 0xf0            ? 2
                   : cp >= 0xf0 && cp < 0xf5            ? 3
                                                        : -1;
        if (more < 0)
            return false;
        if (more > 0)
            cp &= 0x3fu >> more;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xc0) != 0x80)
                return false;
            cp = cp << 6 | (*p & 0x3fu);
        }
        if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000)
            || cp > 0x10ffff)
            return false;
        if (cp >= 0x10000) {
            *out++ = (wchar_t)(0xd800 + ((cp - 0x10000) >> 10));
            *out++ = (wchar_t)(0xdc00 + (cp & 0x3ff));
        } else {
            *out++ = (wchar_t)cp;
        }
    }
    *out = L'\0';
    return true;
}

// ELEMENT as the program is to get it, in OUT of room for its every byte
// and a NUL.
static void
to_wide(const char *element, wchar_t *out, size_t room)
{
    if (!from_utf8(element, out))
        MultiByteToWideChar(CP_ACP, 0, element, -1, out, (int)room);
}

// An element as the C runtime reads it back: quoted when it holds a blank
// or a quote or is empty; a quote is escaped, and so are the backslashes
// just before a quote or before the closing one.
static wchar_t *
append_quoted(wchar_t *out, const wchar_t *arg)
{
    if (*arg != L'\0' && wcspbrk(arg, L" \t\"") == nullptr)
        return copy_text(out, arg);
    *out++ = L'"';
    for (;;) {
        size_t backslashes = 0;
        while (*arg == L'\\') {
            ++backslashes;
            ++arg;
        }
        if (*arg == L'\0') {
            out = wmemset(out, L'\\', 2 * backslashes) + 2 * backslashes;
            break;
        }
        size_t n = *arg == L'"' ? 2 * backslashes + 1 : backslashes;
        out = wmemset(out, L'\\', n) + n;
        *out++ = *arg++;
    }
    *out++ = L'"';
    return out;
}

// The C runtime's wide start-up (-municode) calls this in place of main.
int wmain(int argc, wchar_t **argv);

int
wmain(int argc, wchar_t **argv)
{
    if (argc != 3) {
        fputs("usage: launch ARGFILE PROGRAM\n", stderr);
        return 125;
    }
    size_t size = 0;
    char *elements = read_file(argv[1], &size);
    if (elements == nullptr || size == 0 || elements[size - 1] != '\0') {
        fprintf(stderr, "launch: cannot read the vector in %ls\n", argv[1]);
        return 125;
    }
    // Element 0 is taken as it stands up to a blank, or between quotes.
    if (strchr(elements, '"') != nullptr) {
        fputs("launch: element 0 cannot hold a double quote\n", stderr);
        return 125;
    }
    wchar_t *wide = (wchar_t *)malloc((size + 1) * sizeof *wide);
    wchar_t *line = (wchar_t *)malloc((3 * size + 3) * sizeof *line);
    wchar_t *out = line;
    to_wide(elements, wide, size + 1);
    int quote_name = *wide == L'\0' || wcspbrk(wide, L" \t") != nullptr;
    if (quote_name)
        *out++ = L'"';
    out = copy_text(out, wide);
    if (quote_name)
        *out++ = L'"';
    for (const char *e = elements + strlen(elements) + 1; e < elements + size;
         e += strlen(e) + 1) {
        to_wide(e, wide, size + 1);
        *out++ = L' ';
        out = append_quoted(out, wide);
    }
    *out = L'\0';

    // The program dies with the launcher, should the tests kill that.
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit = {};
    limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job)
        SetInformationJobObject(job, JobObjectExtendedLimitInformation,
                                &limit, sizeof limit);

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    // Wine, short of time under load, may fail to start a process with an
    // internal error once in a few thousand tries: a second try starts it.
    DWORD error = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (CreateProcessW(argv[2], line, nullptr, nullptr, TRUE,
                           CREATE_SUSPENDED, nullptr, nullptr, &si, &pi)) {
            error = 0;
            break;
        }
        error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR)
            break;
        Sleep(100);
    }
    if (error != 0) {
        fprintf(stderr, "launch: cannot start %ls (error %lu)\n", argv[2],
                error);
        return 126;
    }
    if (job)
        AssignProcessToJobObject(job, pi.hProcess);
    ResumeThread(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD status = 127;
    GetExitCodeProcess(pi.hProcess, &status);
    return (int)status;
}
