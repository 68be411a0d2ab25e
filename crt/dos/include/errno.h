// The runtime's error numbers: those its calls can set, with the values
// the C libraries of other systems give them.
// SPDX-License-Identifier: ISC
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern int errno;

#define ENOENT 2
#define EIO 5
#define E2BIG 7
#define EBADF 9
#define ENOMEM 12
#define EACCES 13
#define EEXIST 17
#define ENOTDIR 20
#define EINVAL 22
#define EMFILE 24
#define ENOSPC 28
#define ENAMETOOLONG 36

#ifdef __cplusplus
}
#endif
