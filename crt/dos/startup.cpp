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
static const char cmdline_name[] = "CMDLINE";

// The runtime's own diagnostic, before main: "NAME: MESSAGE", NAME being
// element 0 as every other diagnostic begins.
[[noreturn]] static void
fail(const char *name, const char *message)
{
    fprintf(stderr, "%s: %s\n", name, message);
    dos_exit(1);
}

// Element 0, when it is the program's path, is converted for the first
// thing a run prints: most print nothing.
static bool program_converted;

void
dos_convert_program()
{
    if (!program_converted) {
        program_converted = true;
        args_convert_name(program);
    }
}

// main's arguments, from the PSP's tail (or CMDLINE) and the program's
// path in the environment block.
void
dos_start()
{
    arg_space space = {__arena_start, __arena_end};
    uint16_t env = dos_environment();

    // The path and the tail are copied to their lengths only: DOSBox
    // moves a string a byte at a time.
    size_t path_length = 0;
    if (env != 0) {
        uint16_t path = dos_env_program(env);
        path_length = dos_far_find(env, path, 0, sizeof program - 1) - path;
        dos_far_copy(program, env, path, path_length);
    }
    program[path_length] = '\0';

    // The length byte counts the tail's bytes before its CR; the byte after
    // them is copied too, so that the search is never an empty one.
    uint8_t given = dos_far_byte(dos_psp, 0x80);
    size_t length = given > 127 ? 127 : given;
    dos_far_copy(tail, dos_psp, 0x81, length + 1);
    if (const void *cr = memchr(tail, '\r', length + 1))
        length = (size_t)((const char *)cr - tail);
    char *text = tail;
    int whole_line = 0;
    uint16_t cmdline = 0;
    if (given == tail_overflow)
        cmdline = dos_env_value(env, cmdline_name, sizeof cmdline_name - 1);
    if (cmdline != 0) {
        // Its value is copied to the top of the space, where it is split.
        // One that does not fit is too long, with its first word named:
        // the space left then holds that word's pointer and no more.
        length = dos_far_find(env, cmdline, 0, (uint16_t)-cmdline) - cmdline;
        size_t room = (size_t)(space.limit - space.next) - 64;
        bool cut = length > room;
        if (cut)
            length = room;
        space.limit -= length + 1;
        dos_far_copy(space.limit, env, cmdline, length);
        text = space.limit;
        if (cut)
            space.limit = space.next + sizeof(char *);
        whole_line = 1;
    }

    // The space always holds element 0's pointer, so a failure names it.
    char **argv;
    int argc = build_arguments(&space, program, text, length, whole_line,
                               &argv);
    if (argc < 0)
        fail(argv[0], argc == args_too_long ? strerror(E2BIG)
                                            : "@FILE words nested too deeply");
    dos_free_space = space;
    dos_argc = argc;
    dos_argv = argv;
}
