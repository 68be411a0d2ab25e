// The argument splitter's file layer on INT 21h: an @FILE word's file read
// whole, and the names a wildcard matches, from the DOS searches.
// SPDX-License-Identifier: ISC
#include "args.h"
#include "dos.h"

// A device (NUL, CON, PRN, in any folder, with any extension) is no file:
// reading one would wait for the keyboard or never end.
long
args_read_file(const char *name, char *buf, size_t size)
{
    int handle = dos_open(name, dos_read_only);
    if (handle < 0)
        return -1;
    int info = dos_device_info(handle);
    if (info >= 0 && (info & dos_info_device) != 0) {
        dos_close(handle);
        return -1;
    }
    size_t total = 0;
    for (;;) {
        size_t want = size - total;
        if (want > 0x8000)
            want = 0x8000;
        char extra;
        int n = want != 0 ? dos_read(handle, buf + total, (unsigned)want)
                          : dos_read(handle, &extra, 1);
        if (n < 0 || (want == 0 && n > 0)) {
            dos_close(handle);
            return n < 0 ? -1 : -2;
        }
        if (n == 0)
            break;
        total += (size_t)n;
    }
    dos_close(handle);
    return (long)total;
}

// The found name, in the search's own record.
static const char *
found_name(int result)
{
    if (result < 0)
        return nullptr;
    dos_search.name[sizeof dos_search.name - 1] = '\0';
    return dos_search.name;
}

const char *
args_find_first(const char *pattern)
{
    return found_name(
        dos_find_first(pattern, dos_attr_directory, &dos_search));
}

const char *
args_find_next()
{
    return found_name(dos_find_next(&dos_search));
}
