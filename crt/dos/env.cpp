// The environment block, which lies in a segment of its own: its variables,
// which end at the first pair of NULs (or at once, in a block of one NUL),
// and the program's path after them;
// getenv looks a value up there and copies it out.
// SPDX-License-Identifier: ISC
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "dos.h"
#include "runtime.h"

// Where the block's variables end, found once, at start-up, when the
// program's path is looked for: every look-up stops there, and at once
// when there is no block.
static uint16_t variables_end;

uint16_t
dos_env_value(uint16_t env, const char *name, size_t length)
{
    // An empty string before the end is skipped, as DOS does not stop there.
    // NAME holds no NUL, so a string shorter than it differs within it.
    uint16_t off = 0;
    while (off < variables_end) {
        if (dos_far_equal(env, off, name, length)
            && dos_far_byte(env, (uint16_t)(off + length)) == '=')
            return (uint16_t)(off + length + 1);
        // The NUL at the variables' end bounds the search.
        off = (uint16_t)(dos_far_find(env, off, 0, 0xffff) + 1);
    }
    return 0;
}

uint16_t
dos_env_program(uint16_t env)
{
    // A block of no variables is one NUL in DOS's own layout, and the
    // count of 1 follows: no string of variables begins with byte 1. The
    // variables then end at 0, where variables_end stays.
    if (dos_far_byte(env, 0) == 0 && dos_far_word(env, 1) == 1)
        return 3;
    uint16_t end = dos_far_pair_of_nuls(env);
    variables_end = end;
    // A count of the strings that follow, 1 from DOS 3.0 on, then the path;
    // with none, the NUL at END stands for it.
    if (dos_far_word(env, (uint16_t)(end + 2)) == 0)
        return end;
    return (uint16_t)(end + 4);
}

// "NAME=VALUE" among the block's strings: VALUE, copied into the free
// space, or null.
char *
getenv(const char *name)
{
    uint16_t env = dos_environment();
    size_t length = strlen(name);
    if (length == 0 || strchr(name, '=') != nullptr)
        return nullptr;
    uint16_t value = dos_env_value(env, name, length);
    if (value == 0)
        return nullptr;
    size_t n = (size_t)(dos_far_find(env, value, 0, (uint16_t)-value) - value);
    arg_space &space = dos_free_space;
    if ((size_t)(space.limit - space.next) < n + 1)
        return nullptr;
    char *copy = space.next;
    dos_far_copy(copy, env, value, n);
    copy[n] = '\0';
    space.next += n + 1;
    return copy;
}
