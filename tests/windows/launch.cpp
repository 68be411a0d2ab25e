// The process tests' launcher under Wine, a Windows program:
//
//   launch.exe ARGFILE PROGRAM
//
// starts PROGRAM with the argument vector in ARGFILE (element 0 first, each
// element ended by a NUL byte), waits for it and exits with its status.
// Wine alone cannot choose element 0, nor pass bytes that are not ASCII
// intact; here the command line is built with the C runtime's quoting
// rules and handed over in the ANSI code page, as from a batch file.
// SPDX-License-Identifier: ISC
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static char *
copy_text(char *out, const char *text)
{
    size_t n = strlen(text);
    memcpy(out, text, n);
    return out + n;
}

static char *
read_file(const char *path, size_t *size)
{
    FILE *f = fopen(path, "rb");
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

// An element as the C runtime reads it back: quoted when it holds a blank
// or a quote or is empty; a quote is escaped, and so are the backslashes
// just before a quote or before the closing one.
static char *
append_quoted(char *out, const char *arg)
{
    if (*arg != '\0' && strpbrk(arg, " \t\"") == nullptr)
        return copy_text(out, arg);
    *out++ = '"';
    for (;;) {
        size_t backslashes = 0;
        while (*arg == '\\') {
            ++backslashes;
            ++arg;
        }
        if (*arg == '\0') {
            out = (char *)memset(out, '\\', 2 * backslashes) + 2 * backslashes;
            break;
        }
        size_t n = *arg == '"' ? 2 * backslashes + 1 : backslashes;
        out = (char *)memset(out, '\\', n) + n;
        *out++ = *arg++;
    }
    *out++ = '"';
    return out;
}

int
main(int argc, char **argv)
{
    if (argc != 3) {
        fputs("usage: launch ARGFILE PROGRAM\n", stderr);
        return 125;
    }
    size_t size = 0;
    char *elements = read_file(argv[1], &size);
    if (elements == nullptr || size == 0 || elements[size - 1] != '\0') {
        fprintf(stderr, "launch: cannot read the vector in %s\n", argv[1]);
        return 125;
    }
    // Element 0 is taken as it stands up to a blank, or between quotes.
    if (strchr(elements, '"') != nullptr) {
        fputs("launch: element 0 cannot hold a double quote\n", stderr);
        return 125;
    }
    char *line = (char *)malloc(3 * size + 3);
    char *out = line;
    int quote_name = *elements == '\0' || strpbrk(elements, " \t") != nullptr;
    if (quote_name)
        *out++ = '"';
    out = copy_text(out, elements);
    if (quote_name)
        *out++ = '"';
    for (const char *e = elements + strlen(elements) + 1; e < elements + size;
         e += strlen(e) + 1) {
        *out++ = ' ';
        out = append_quoted(out, e);
    }
    *out = '\0';

    // The program dies with the launcher, should the tests kill that.
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit = {};
    limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job)
        SetInformationJobObject(job, JobObjectExtendedLimitInformation,
                                &limit, sizeof limit);

    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    // Wine, short of time under load, may fail to start a process with an
    // internal error once in a few thousand tries: a second try starts it.
    DWORD error = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (CreateProcessA(argv[2], line, nullptr, nullptr, TRUE,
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
        fprintf(stderr, "launch: cannot start %s (error %lu)\n", argv[2],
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
