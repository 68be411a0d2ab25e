// A Windows test program for the executable lookup on a volume of short
// names, which cannot be made under Wine: the lookup and the platform
// services as verit has them, with the volume query answering the longest
// name length given on the command line.
//
//   volume_probe.exe LENGTH NAME
//
// prints whether NAME's volume keeps long names and what the lookup finds
// for NAME ("found: CANDIDATE", or "found nothing").
// SPDX-License-Identifier: ISC
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "dosexec.h"
#include "platform.h"

static DWORD longest_name;

static BOOL WINAPI
volume_of_short_names(HANDLE, LPWSTR, DWORD, LPDWORD, LPDWORD longest,
                      LPDWORD, LPWSTR, DWORD)
{
    *longest = longest_name;
    return TRUE;
}

// The platform code calls the system through this pointer of the import
// table; defined here, it takes the place of the system's entry.
extern "C" decltype(&GetVolumeInformationByHandleW) volume_query
#ifdef _WIN64
    __asm__("__imp_GetVolumeInformationByHandleW");
#else
    __asm__("__imp__GetVolumeInformationByHandleW@32");
#endif
decltype(&GetVolumeInformationByHandleW) volume_query = volume_of_short_names;

int
main(int argc, char **argv)
{
    if (argc != 3) {
        fputs("usage: volume_probe LENGTH NAME\n", stderr);
        return 2;
    }
    longest_name = (DWORD)strtoul(argv[1], nullptr, 10);
    printf("long names: %s\n", has_long_names(argv[2]) ? "yes" : "no");
    char found[dosexec_buffer_size];
    if (dosexec_find_on_path(argv[2], nullptr, found) == nullptr) {
        puts("found nothing");
        return 1;
    }
    printf("found: %s\n", found);
    return 0;
}
