// errno, and the system's texts for the error numbers the runtime sets.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <string.h>

int errno;

// The numbers that have a text of their own, and their texts in the same
// order, one after another; the last text is for every other number.
static const unsigned char known_numbers[] = {
    0,      ENOENT, EIO,    E2BIG,  EBADF,  ENOMEM,      EACCES,
    EEXIST, ENOTDIR, EINVAL, EMFILE, ENOSPC, ENAMETOOLONG,
};
static const char texts[] =
    "Success\0"
    "No such file or directory\0"
    "Input/output error\0"
    "Argument list too long\0"
    "Bad file descriptor\0"
    "Cannot allocate memory\0"
    "Permission denied\0"
    "File exists\0"
    "Not a directory\0"
    "Invalid argument\0"
    "Too many open files\0"
    "No space left on device\0"
    "File name too long\0"
    "Unknown error";

char *
strerror(int errnum)
{
    const char *text = texts;
    for (unsigned i = 0; i < sizeof known_numbers; ++i) {
        if (errnum == known_numbers[i])
            break;
        text += strlen(text) + 1;
    }
    // The C library's interface gives a writable pointer; nobody writes.
    return const_cast<char *>(text);
}
