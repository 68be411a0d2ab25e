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
}

/// Put the layer in front of INT 21h, with no search open; a search in a
/// missing folder answers 12h ("no more files") with
/// MISSING_FOLDER_NO_MORE_FILES, else 3 ("path not found").
void long_names_begin(bool missing_folder_no_more_files);
/// Take it away again: the number of searches the child left open.
int long_names_end();
