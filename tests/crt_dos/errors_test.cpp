// The DOS runtime's error texts, built on this machine: each error number
// the runtime sets has its own text, and every other number the last one.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <string.h>

#include <gtest/gtest.h>

// The runtime's file in a namespace of its own, so that its strerror does
// not stand in for this machine's; its errno is then only a declaration.
// This machine's error numbers are the runtime's.
namespace dos_runtime {
char *strerror(int errnum);
#include "errors.cpp"
}

TEST(DosErrors, EachNumberHasItsText)
{
    const struct {
        int number;
        const char *text;
    } cases[] = {
        {0, "Success"},
        {ENOENT, "No such file or directory"},
        {EIO, "Input/output error"},
        {E2BIG, "Argument list too long"},
        {EBADF, "Bad file descriptor"},
        {ENOMEM, "Cannot allocate memory"},
        {EACCES, "Permission denied"},
        {EEXIST, "File exists"},
        {ENOTDIR, "Not a directory"},
        {EINVAL, "Invalid argument"},
        {EMFILE, "Too many open files"},
        {ENOSPC, "No space left on device"},
        {ENAMETOOLONG, "File name too long"},
        // Numbers without a text, one among them equal to a known one in
        // its low byte.
        {1, "Unknown error"},
        {-1, "Unknown error"},
        {255, "Unknown error"},
        {256 + ENOENT, "Unknown error"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(dos_runtime::strerror(c.number), c.text) << c.number;
}
