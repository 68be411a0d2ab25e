// getenv on the environment block, which lies in a segment of its own: a
// value is looked up there and copied out when it is asked for.
// SPDX-License-Identifier: ISC
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "dos.h"
#include "runtime.h"

// The block is at most 32 KiB.
static constexpr uint16_t env_limit = 0x8000;

// "NAME=VALUE" among the block's strings: VALUE, copied into the free
// space, or null.
char *
getenv(const char *name)
{
    uint16_t env = dos_far_word(dos_psp, 0x2c);
    size_t length = strlen(name);
    if (env == 0 || length == 0 || strchr(name, '=') != nullptr)
        return nullptr;
    uint16_t off = 0;
    while (dos_far_byte(env, off) != 0) {
        uint16_t end = dos_far_find(env, off, 0, (uint16_t)(env_limit - off));
        if (dos_far_equal(env, off, name, length)
            && dos_far_byte(env, (uint16_t)(off + length)) == '=') {
            uint16_t value = (uint16_t)(off + length + 1);
            size_t n = (size_t)(end - value);
            arg_space &space = dos_free_space;
            if ((size_t)(space.limit - space.next) < n + 1)
                return nullptr;
            char *copy = space.next;
            dos_far_copy(copy, env, value, n);
            copy[n] = '\0';
            space.next += n + 1;
            return copy;
        }
        off = (uint16_t)(end + 1);
    }
    return nullptr;
}
