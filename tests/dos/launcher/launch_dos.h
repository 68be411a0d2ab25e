// The DOS calls the tests' launcher makes beyond the runtime's
// (crt/dos/dos.h): handle duplication, the current drive and folder,
// removing a file, EXEC, with a trace of the child's calls when asked, and
// the exit code of the program it ran. Those that return a DOS error
// return 0 on success.
// SPDX-License-Identifier: ISC
#pragma once

#include <stdint.h>

/// The DOS calls of traced runs, as exec.S keeps them: for each call AX
/// (little-endian), then 0, or 1 and the name it was given with its NUL
/// (names longer than 255 bytes cut there). A call is kept only while
/// room is left for the longest; the first that finds none sets CUT.
struct launch_trace {
    uint16_t capacity;  // bytes of LOG
    uint16_t used;      // bytes of LOG written
    uint8_t cut;
    uint8_t unused;
    char log[4096];
};
static_assert(__builtin_offsetof(launch_trace, log) == 6,
              "the layout exec.S writes");

/// 4B00h: run the program PATH with the parameter block BLOCK; 0 when it
/// ran, else the DOS error (exec.S). With TRACE, the child's DOS calls
/// are added to it while it runs.
extern "C" int launch_exec(const char *path, void *block,
                           launch_trace *trace);

/// While the cases that name a file run: the calls given NAME, and the
/// writes to HANDLE (-1 for none), meet a drive that is not ready, as DOS
/// reports it through INT 24h, and the launcher's own INT 24h handler
/// notes whether it was reached; critical_end puts both vectors back and
/// says what happened (critical.S).
/// With MODE critical_write_protected the writes to HANDLE fail with error
/// 19 instead, with critical_close_fails its close fails with error 29
/// after DOS closed it; neither raises a critical error or looks at NAME.
extern "C" void critical_begin(const char *name, int handle, int mode);
/// The HANDLE that makes AX=4300h with the name answer attributes 0, as a
/// DOS may for a device, and raises no critical error.
constexpr int critical_answer_attributes = -2;
constexpr int critical_not_ready = 0, critical_write_protected = 1,
              critical_close_fails = 2;
extern "C" unsigned critical_end();
/// What critical_end says, beside the trace's own flag in bit 0.
constexpr unsigned critical_reached_launcher = 0x02,
                   critical_vector_kept = 0x04;
/// Bits 4-7 count the critical errors raised (up to 15), bits 8-15 hold
/// the answer to the last (3: Fail).
constexpr unsigned critical_count_shift = 4, critical_answer_shift = 8;

namespace {

// INT 21h with AX, BX, CX and DX; the DOS error, or 0 and AX in *RESULT.
inline uint16_t
launch_call(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx,
            uint16_t *result = nullptr)
{
    uint16_t carry;
    asm volatile("int $0x21\n\tsbbw %1, %1"
                 : "+a"(ax), "=r"(carry)
                 : "b"(bx), "c"(cx), "d"(dx)
                 : "memory", "cc");
    if (carry)
        return ax;
    if (result)
        *result = ax;
    return 0;
}

/// 46h: make handle TO another handle of FROM's file.
inline uint16_t
launch_dup2(int from, int to)
{
    return launch_call(0x4600, (uint16_t)from, (uint16_t)to, 0);
}

/// 0Eh: make LETTER ("a" to "z") the current drive.
inline void
launch_set_drive(char letter)
{
    launch_call(0x0e00, 0, 0, (uint16_t)(letter - 'a'));
}

/// 3Bh: make PATH the current folder of its drive.
inline uint16_t
launch_chdir(const char *path)
{
    return launch_call(0x3b00, 0, 0, (uint16_t)(uintptr_t)path);
}

/// 41h: remove the file PATH.
inline uint16_t
launch_delete(const char *path)
{
    return launch_call(0x4100, 0, 0, (uint16_t)(uintptr_t)path);
}

/// 4Dh: the exit code word of the last child: AH how it ended (0 by exit,
/// 1 by Ctrl-C, 2 by a critical error), AL its code.
inline uint16_t
launch_exit_code()
{
    uint16_t word = 0;
    launch_call(0x4d00, 0, 0, 0, &word);
    return word;
}

/// 30h: the version DOS reports, the major in the low byte and the minor
/// in the high one.
inline uint16_t
launch_dos_version()
{
    uint16_t ax = 0x3000;
    asm volatile("int $0x21" : "+a"(ax) : : "bx", "cx");
    return ax;
}

inline uint16_t
launch_data_segment()
{
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    return ds;
}

} // namespace
