// errno, and the system's texts for the error numbers the runtime sets.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <string.h>

int errno;

char *
strerror(int errnum)
{
    const char *text;
    switch (errnum) {
    case 0:
        text = "Success";
        break;
    case ENOENT:
        text = "No such file or directory";
        break;
    case EIO:
        text = "Input/output error";
        break;
    case E2BIG:
        text = "Argument list too long";
        break;
    case EBADF:
        text = "Bad file descriptor";
        break;
    case ENOMEM:
        text = "Cannot allocate memory";
        break;
    case EACCES:
        text = "Permission denied";
        break;
    case EEXIST:
        text = "File exists";
        break;
    case ENOTDIR:
        text = "Not a directory";
        break;
    case EINVAL:
        text = "Invalid argument";
        break;
    case EMFILE:
        text = "Too many open files";
        break;
    case ENOSPC:
        text = "No space left on device";
        break;
    case ENAMETOOLONG:
        text = "File name too long";
        break;
    default:
        text = "Unknown error";
        break;
    }
    // The C library's interface gives a writable pointer; nobody writes.
    return const_cast<char *>(text);
}
