// The argument splitter's file layer on INT 21h: an @FILE word's file read
// whole, and the names a wildcard matches, from the DOS searches.
// SPDX-License-Identifier: ISC
#include "args.h"
#include "dos.h"

// A device (NUL, CON, PRN, in any folder, with any extension) is no file:
// reading one would wait for the keyboard or never end. The reads go on
// to the end, as DOS may answer a read with fewer bytes than the file has
// left; one that fills SIZE is too long.
long
args_read_file(const char *name, char *buf, size_t size)
{
    int handle = dos_open(name, dos_read_only);
    if (handle < 0)
        return -1;
    int info = dos_device_info(handle);
    size_t total = 0;
    int n = -1;
    if (info < 0 || (info & dos_info_device) == 0) {
        do {
            size_t want = size - total;
            if (want > 0x8000)
                want = 0x8000;
            n = dos_read(handle, buf + total, (unsigned)want);
            if (n > 0)
                total += (size_t)n;
        } while (n > 0 && total < size);
    }
    dos_close(handle);
    if (n < 0)
        return -1;
    return total < size ? (long)total : -2;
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

void
args_find_end()
{
    dos_find_end(&dos_search);
}
