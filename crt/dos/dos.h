// The DOS services the runtime and the programs on it call: INT 21h on
// handles, names and directories, and the reads of other segments (the PSP,
// the environment block). A call that fails returns the DOS error code
// negated; one that succeeds returns its result, 0 or more.
// SPDX-License-Identifier: ISC
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {
/// The segment of the program's PSP, stored at entry.
extern uint16_t dos_psp;
/// AH=30h's answer at entry: AL the major version, AH the minor.
extern uint16_t dos_version;
}

// DOS error codes the runtime turns into errno values.
enum : int {
    dos_invalid_function = 1,
    dos_file_not_found = 2,
    dos_path_not_found = 3,
    dos_too_many_open_files = 4,
    dos_access_denied = 5,
    dos_invalid_handle = 6,
    dos_no_more_files = 18,
    dos_write_protected = 19,
    dos_not_ready = 21,
    dos_write_fault = 29,
    dos_general_failure = 31,
};

/// The errno value for a DOS error code.
int dos_errno(int code);

// Open modes and file attributes.
constexpr unsigned dos_read_only = 0, dos_write_only = 1, dos_read_write = 2;
constexpr unsigned dos_attr_read_only = 0x01, dos_attr_hidden = 0x02,
                   dos_attr_system = 0x04, dos_attr_volume = 0x08,
                   dos_attr_directory = 0x10, dos_attr_archive = 0x20,
                   dos_attr_device = 0x40;  // find-first on a device name

int dos_open(const char *name, unsigned mode);   // 716Ch or 3Dh: the handle
int dos_create(const char *name, unsigned attributes);  // 3Ch: the handle
int dos_close(int handle);                              // 3Eh
/// 3Fh, 40h: the bytes read or written, which may be fewer than asked.
int dos_read(int handle, void *buf, unsigned size);
int dos_write(int handle, const void *buf, unsigned size);
/// 42h: WHENCE 0 from the start, 1 from here, 2 from the end; the new
/// position.
int32_t dos_seek(int handle, int32_t offset, int whence);
/// 4400h: the device information word of a handle (bit 7: a device; then
/// bit 0 console input, bit 1 console output, bit 2 NUL).
int dos_device_info(int handle);
constexpr unsigned dos_info_device = 0x80, dos_info_console_in = 0x01,
                   dos_info_console_out = 0x02;

int dos_get_attributes(const char *name);               // 7143h or 4300h
/// Whether the last component of NAME may name a character device: its
/// base name, as DOS cuts and folds it, is that of a device in DOS's chain
/// of drivers (52h). Where it cannot tell, it says it may.
int dos_may_be_device(const char *name);
int dos_set_attributes(const char *name, unsigned attributes);  // 4301h

/// What the short-name find-first and find-next leave in the disk transfer
/// area.
struct [[gnu::packed]] dos_dta {
    char reserved[21];
    uint8_t attributes;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];   // 8.3, NUL-terminated
};
static_assert(sizeof(dos_dta) == 43, "the DTA's layout");

/// What a search finds: the long-name search's record, into which the
/// short search's entry is copied where the volume keeps 8.3 names only.
struct [[gnu::packed]] dos_find_data {
    uint32_t attributes;
    uint32_t created[2];
    uint32_t accessed[2];
    uint16_t time;   // hours << 11 | minutes << 5 | seconds / 2
    uint16_t date;   // (year - 1980) << 9 | month << 5 | day
    uint32_t modified_high;
    uint32_t size_high;
    uint32_t size;
    char reserved[8];
    char name[260];  // the long name, or the only one
    char short_name[14];
    int16_t search;  // the open long-name search's handle, or -1
    dos_dta entry;   // the short search's, copied from the DTA
};
static_assert(__builtin_offsetof(dos_find_data, name) == 0x2c
                  && __builtin_offsetof(dos_find_data, search) == 0x13e,
              "the long-name search's record");
/// The record the searches use, one for the data segment's sake: the
/// start-up's searches for wildcards and the program's for its names never
/// overlap.
extern dos_find_data dos_search;
/// 714Eh, or 4Eh (into the PSP's DTA): the first entry matching PATTERN with no
/// attributes beyond ATTRIBUTES (hidden, system, directory), into DATA.
/// A long-name search stays open for find-next until it ends or
/// dos_find_end ends it.
int dos_find_first(const char *pattern, unsigned attributes,
                   dos_find_data *data);
/// 714Fh or 4Fh: the next entry of the search that DATA holds.
int dos_find_next(dos_find_data *data);
/// 71A1h: the end of DATA's search, when it is an open long-name one.
void dos_find_end(dos_find_data *data);

/// The room a full name takes: a long one, its NUL included.
constexpr size_t dos_path_size = 261;
/// 7160h (the short form), or 60h: the canonical full name of NAME.
int dos_truename(const char *name, char (&full)[dos_path_size]);
/// 19h: the current drive, 0 for A:.
int dos_current_drive();
/// 71A0h: whether the volume that holds NAME keeps long names, asked once
/// a run for each drive. Where it does, the name calls here use the
/// long-name functions, and the short ones where DOS answers 7100h.
int dos_long_names(const char *name);

/// 4Ch: end the program with STATUS & 255.
[[noreturn]] void dos_exit(int status);

/// Reads of another segment: a byte, a 16-bit word, a copy into this
/// segment, the offset of the first BYTE at or after OFFSET (within LIMIT
/// bytes; LIMIT when none is), and whether SIZE bytes there equal DATA.
uint8_t dos_far_byte(uint16_t segment, uint16_t offset);
uint16_t dos_far_word(uint16_t segment, uint16_t offset);
void dos_far_copy(void *dst, uint16_t segment, uint16_t offset,
                  size_t size);
uint16_t dos_far_find(uint16_t segment, uint16_t offset, uint8_t byte,
                      uint16_t limit);
int dos_far_equal(uint16_t segment, uint16_t offset, const void *data,
                  size_t size);
/// The offset of the first of the first two NULs in a row from offset 0
/// on: where an environment block's variables end.
uint16_t dos_far_pair_of_nuls(uint16_t segment);

// ---- The environment block (env.cpp) ----

/// The segment of the program's environment block, or 0.
inline uint16_t
dos_environment()
{
    return dos_far_word(dos_psp, 0x2c);
}
/// The offset in ENV of the value of the variable NAME, LENGTH bytes
/// ("NAME=VALUE"), or 0 when it is not set; nothing is copied.
uint16_t dos_env_value(uint16_t env, const char *name, size_t length);
/// The offset in ENV, a block, of the program's path after the variables;
/// of an empty string when the block has none.
uint16_t dos_env_program(uint16_t env);
