// What runs before main: the command tail and the environment block read
// from the PSP, and the argument vector built from them in the free space.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "args.h"
#include "dos.h"
#include "runtime.h"

extern "C" {
// Where the start-up code finds main's arguments.
int dos_argc;
char **dos_argv;
void dos_start();

// The free space between the zeroed data and the stack (crt/dos/mz.ld).
extern char __arena_start[];
extern char __arena_end[];
}

arg_space dos_free_space;

// The tail and the program's path, split and converted in place: the
// vector's words stay in them. Written before they are read.
[[gnu::section(".noinit.tail")]] static char tail[129];
[[gnu::section(".noinit.path")]] static char program[129];

// A longer vector than the tail holds comes in CMDLINE, with this length.
static constexpr uint8_t tail_overflow = 0x7f;
static const char cmdline_name[] = "CMDLINE=";
static constexpr uint16_t env_limit = 0x8000;

// The offset of CMDLINE's value in the environment block, or 0.
static uint16_t
find_cmdline(uint16_t env)
{
    uint16_t off = 0;
    while (dos_far_byte(env, off) != 0) {
        if (dos_far_equal(env, off, cmdline_name, sizeof cmdline_name - 1))
            return (uint16_t)(off + sizeof cmdline_name - 1);
        off = (uint16_t)(dos_far_find(env, off, 0, (uint16_t)(env_limit - off))
                         + 1);
    }
    return 0;
}

// The runtime's own diagnostic, before main: "NAME: MESSAGE".
[[noreturn]] static void
fail(const char *message)
{
    fputs(program, stderr);
    fputs(": ", stderr);
    fputs(message, stderr);
    fputs("\n", stderr);
    dos_exit(1);
}

// main's arguments, from the PSP's tail (or CMDLINE) and the program's
// path in the environment block.
void
dos_start()
{
    arg_space space = {__arena_start, __arena_end};
    uint16_t env = dos_far_word(dos_psp, 0x2c);

    // The program's path follows the variables' ending empty string and a
    // count of the strings after it.
    if (env != 0) {
        uint16_t path = (uint16_t)(dos_far_skip_strings(env, 0) + 3);
        uint16_t end = dos_far_find(env, path, 0, sizeof program - 1);
        dos_far_copy(program, env, path, (size_t)(end - path));
        program[end - path] = '\0';
    } else {
        program[0] = '\0';
    }

    size_t length = dos_far_byte(dos_psp, 0x80);
    char *text = tail;
    int whole_line = 0;
    uint16_t cmdline = 0;
    if (length == tail_overflow && env != 0)
        cmdline = find_cmdline(env);
    if (cmdline != 0) {
        // Its value is copied to the top of the space, where it is split.
        size_t n = dos_far_find(env, cmdline, 0,
                                (uint16_t)(env_limit - cmdline))
                   - cmdline;
        if (n + 64 > (size_t)(space.limit - space.next))
            fail(strerror(E2BIG));
        space.limit -= n + 1;
        dos_far_copy(space.limit, env, cmdline, n);
        text = space.limit;
        length = n;
        whole_line = 1;
    } else {
        // The length byte counts the tail's bytes before its CR.
        if (length > 127)
            length = 127;
        dos_far_copy(tail, dos_psp, 0x81, length);
    }

    char **argv;
    int argc = build_arguments(&space, program, text, length, whole_line,
                               &argv);
    if (argc == args_too_long)
        fail(strerror(E2BIG));
    if (argc == args_nested_too_deeply)
        fail("@FILE words nested too deeply");
    dos_free_space = space;
    dos_argc = argc;
    dos_argv = argv;
}
