// The tests' launcher's long-name layer: for the cases that ask for it, a
// simulated long-name volume in front of DOS while the child runs
// (long_names.cpp has its rules, long_names.S its entry).
// SPDX-License-Identifier: ISC
#pragma once

#include <stdint.h>

/// The registers of a DOS call, as long_names.S keeps them.
struct long_regs {
    uint16_t ax, bx, cx, dx, si, di, ds, es;
    uint16_t carry;  // 1 when the carry flag is set
};

extern "C" {
/// The child's registers while its call is served.
extern long_regs long_frame;
/// INT 21h with R's registers, straight to DOS (long_names.S): R gets
/// AX to DI and ES back; the carry flag.
int long_names_dos(long_regs *r);
void long_names_install();
void long_names_remove();
/// The child's call in FRAME: 1 when served, with FRAME the registers to
/// return, 0 when DOS is to have it as it came.
int serve_long_name(long_regs *frame);

/// Have every call of the child, not only AH=71h, go to serve_long_name
/// while ON (long_names.S).
void long_names_watch(int on);
}

/// The alias the long-name volume gives the copy of verit.exe that the
/// launcher puts on A: (A:\[.EXE as a long name).
constexpr const char launch_program_alias[] = "_~1.EXE";

/// Put the layer in front of INT 21h, with no search open. With VOLUME,
/// A: and Z: keep long names; a search in a missing folder there answers
/// 12h ("no more files") with MISSING_FOLDER_NO_MORE_FILES, else 3 ("path
/// not found"). With PATCH_SIZE bytes at PATCH, the child's environment
/// block holds them after its variables from its first call on, in place
/// of the count and path DOS wrote (the room DOS leaves there is some 80
/// bytes).
void long_names_begin(bool volume, bool missing_folder_no_more_files,
                      const char *patch, unsigned patch_size);
/// The 8.3 form of NAME, on a drive of the long-name volume, into OUT;
/// false when it has none.
bool long_names_short(const char *name, char (&out)[261]);
/// Take it away again: the number of searches the child left open.
int long_names_end();
