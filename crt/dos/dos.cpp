// The INT 21h layer: each DOS service the runtime uses, most with an asm
// statement of their own. DOS reads and writes the 16-bit registers; the
// carry flag says that a call failed, with the error code in AX.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <string.h>

#include "dos.h"

uint16_t dos_psp;
uint16_t dos_version;

// A drive not ready, a write-protected disk or a printer out of paper
// makes DOS ask its critical-error handler, whose own asks "Abort, Retry,
// Fail?" and stops a batch file there. This one answers Fail: the call
// fails, and the program gives its answer. DOS puts the parent's handler
// back when the program ends.
[[gnu::naked]] static void
fail_critical_error()
{
    asm("movb $3, %al\n\t"
        "iretw");
}

// Puts that handler in place before each call that may meet a disk or a
// device, so that a run that makes none pays nothing for it. The vector
// is written straight into the interrupt table (0000:0090h), with
// interrupts off for the two words, which costs no DOS call: DOS restores
// it from the PSP at exit as it would one set by AH=25h. A close, a read
// or a search's next entry comes after one of those calls.
[[gnu::noinline]] static void
answer_critical_errors()
{
    asm volatile("pushw %%ds\n\t"
                 "xorw %%ax, %%ax\n\t"
                 "movw %%ax, %%ds\n\t"
                 "pushfw\n\t"
                 "cli\n\t"
                 "movw %0, 0x90\n\t"
                 "movw %%cs, 0x92\n\t"
                 "popfw\n\t"
                 "popw %%ds"
                 :
                 : "r"((uint16_t)(uintptr_t)&fail_critical_error)
                 : "ax", "memory");
}

// A call's answer in AX, or its error code negated.
static int
result(bool failed, uint16_t ax)
{
    return failed ? -(int)ax : (int)ax;
}

// The same for a call whose AX means nothing when it succeeds: 0.
static int
outcome(bool failed, uint16_t ax)
{
    return failed ? -(int)ax : 0;
}

// Open, create and set attributes: a name in DX and a word in CX (the
// attributes; open ignores it). The caller puts the handler in place.
static int
name_call(uint16_t ax, uint16_t cx, const char *name)
{
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(ax), "=@ccc"(failed)
                 : "c"(cx), "d"(name)
                 : "memory");
    return result(failed, ax);
}

// What a DOS that knows no long-name function answers to each of them;
// the short function then serves.
constexpr int unknown_call = 0x7100;

// A call with every register a long-name call takes: those of its short
// one, and SI and DI. The carry flag is set first, as a DOS that does not
// know AH=71h may leave it alone. The answer in AX (BX and CX as DOS left
// them), or the error negated.
static int
long_call(uint16_t ax, uint16_t &bx, uint16_t &cx, uintptr_t dx, uintptr_t si,
          uintptr_t di)
{
    bool failed;
    asm volatile("stc\n\t"
                 "int $0x21"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=@ccc"(failed)
                 : "S"(si), "D"(di)
                 : "memory");
    return result(failed, ax);
}

// Whether the last either_call was served by the long-name call, and the
// CX it got back.
static bool served_long;
static uint16_t served_cx;

// The long-name call LONG_AX (71xxh) where NAME's volume keeps long names,
// else, or where DOS does not know it, its short one (xx00h) with the same
// registers: the short calls take the name where their long ones do and
// ignore the registers they have no use for. DX holds NAME, which the
// calls that take it elsewhere ignore.
[[gnu::noinline]] static int
either_call(const char *name, uint16_t long_ax, uint16_t cx, uintptr_t si,
            uintptr_t di)
{
    uintptr_t dx = (uintptr_t)name;
    served_long = dos_long_names(name);
    for (;;) {
        uint16_t bx = 0;
        served_cx = cx;
        int r = long_call(served_long ? long_ax : (uint16_t)(long_ax << 8), bx,
                          served_cx, dx, si, di);
        if (r != -unknown_call || !served_long)
            return r;
        served_long = false;
    }
}

int
dos_errno(int code)
{
    switch (code) {
    case dos_file_not_found:
    case dos_path_not_found:
    case dos_no_more_files:
        return ENOENT;
    case dos_too_many_open_files:
        return EMFILE;
    case dos_access_denied:
    case dos_write_protected:
        return EACCES;
    case dos_invalid_handle:
        return EBADF;
    case dos_invalid_function:
        return EINVAL;
    default:
        return EIO;
    }
}

// dos_long_names puts the handler in place.
int
dos_open(const char *name, unsigned mode)
{
    if (dos_long_names(name)) {
        uint16_t bx = (uint16_t)mode, cx = 0;
        // DX 1: open the file if it exists, else fail.
        int r = long_call(0x716c, bx, cx, 1, (uintptr_t)name, 0);
        if (r != -unknown_call)
            return r;
    }
    return name_call((uint16_t)(0x3d00 | mode), 0, name);
}

int
dos_create(const char *name, unsigned attributes)
{
    answer_critical_errors();
    return name_call(0x3c00, (uint16_t)attributes, name);
}

int
dos_close(int handle)
{
    uint16_t ax;
    bool failed;
    asm volatile("int $0x21"
                 : "=a"(ax), "=@ccc"(failed)
                 : "a"((uint16_t)0x3e00), "b"((uint16_t)handle)
                 : "memory");
    return outcome(failed, ax);
}

// Reads and writes: BUF's bytes move in the direction that AX names.
static int
transfer(uint16_t ax, int handle, const void *buf, unsigned size)
{
    answer_critical_errors();
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(ax), "=@ccc"(failed)
                 : "b"((uint16_t)handle), "c"((uint16_t)size), "d"(buf)
                 : "memory");
    return result(failed, ax);
}

int
dos_read(int handle, void *buf, unsigned size)
{
    return transfer(0x3f00, handle, buf, size);
}

int
dos_write(int handle, const void *buf, unsigned size)
{
    return transfer(0x4000, handle, buf, size);
}

int32_t
dos_seek(int handle, int32_t offset, int whence)
{
    uint16_t ax;
    uint16_t dx;
    bool failed;
    asm volatile("int $0x21"
                 : "=a"(ax), "=d"(dx), "=@ccc"(failed)
                 : "a"((uint16_t)(0x4200 | whence)), "b"((uint16_t)handle),
                   "c"((uint16_t)((uint32_t)offset >> 16)),
                   "d"((uint16_t)offset)
                 : "memory");
    if (failed)
        return -(int32_t)ax;
    return (int32_t)((uint32_t)dx << 16 | ax);
}

int
dos_device_info(int handle)
{
    uint16_t ax;
    uint16_t dx;
    bool failed;
    asm volatile("int $0x21"
                 : "=a"(ax), "=d"(dx), "=@ccc"(failed)
                 : "a"((uint16_t)0x4400), "b"((uint16_t)handle));
    return failed ? -(int)ax : (int)dx;
}

// BL 0, as AL of 4300h: get them.
int
dos_get_attributes(const char *name)
{
    int r = either_call(name, 0x7143, 0, 0, 0);
    return r < 0 ? r : served_cx;
}

int
dos_set_attributes(const char *name, unsigned attributes)
{
    answer_critical_errors();
    int r = name_call(0x4301, (uint16_t)attributes, name);
    return r < 0 ? r : 0;
}

// Written by each search before it is read.
[[gnu::section(".noinit.search")]] dos_find_data dos_search;

// A short search's entry, where a long one leaves it. The short searches
// use the DTA DOS gives the program, at PSP:80h, which saves setting one:
// the command tail there is copied out before any search.
[[gnu::noinline]] static int
from_entry(int r, dos_find_data *data)
{
    if (r < 0)
        return r;
    dos_far_copy(&data->entry, dos_psp, 0x80, sizeof data->entry);
    data->attributes = data->entry.attributes;
    data->time = data->entry.time;
    data->date = data->entry.date;
    data->size = data->entry.size;
    memcpy(data->name, data->entry.name, sizeof data->entry.name);
    return 0;
}

// CH 0: no attribute required; SI 1: times as DOS dates.
int
dos_find_first(const char *pattern, unsigned attributes,
               dos_find_data *data)
{
    data->search = -1;
    int r = either_call(pattern, 0x714e, (uint16_t)attributes, 1,
                        (uintptr_t)data);
    if (!served_long)
        return from_entry(r, data);
    if (r < 0)
        return r;
    data->search = (int16_t)r;
    return 0;
}

int
dos_find_next(dos_find_data *data)
{
    bool is_long = data->search >= 0;
    uint16_t bx = (uint16_t)data->search, cx = 0;
    int r = long_call(is_long ? 0x714f : 0x4f00, bx, cx, 0, 1,
                      (uintptr_t)data);
    if (r >= 0)
        r = 0;
    if (!is_long)
        return from_entry(r, data);
    if (r < 0)
        dos_find_end(data);
    return r;
}

// Every long-name search that found an entry holds a handle of the
// system's until it is ended. Kept whole: its callers share one copy.
[[gnu::noinline]] void
dos_find_end(dos_find_data *data)
{
    if (data->search < 0)
        return;
    uint16_t bx = (uint16_t)data->search, cx = 0;
    long_call(0x71a1, bx, cx, 0, 0, 0);
    data->search = -1;
}

// The short form (CL 1, which 60h ignores), as the full one may keep the
// long parts of a name as given: two spellings of one file would differ
// there.
int
dos_truename(const char *name, char (&full)[dos_path_size])
{
    int r = either_call(name, 0x7160, 1, (uintptr_t)name, (uintptr_t)full);
    return r < 0 ? r : 0;
}

int
dos_current_drive()
{
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"((uint16_t)0x1900));
    return ax & 0xff;
}

// What each drive's volume was found to keep this run: 0 not asked yet,
// 1 8.3 names, 2 long names; and the current drive's letter, once known.
static uint8_t volume_names[26];
static char current_drive_letter;

// Every call here that takes a name, but create and set attributes, asks
// this first, so the critical-error handler is put in place here for them.
int
dos_long_names(const char *name)
{
    answer_critical_errors();
    char letter;
    if (name[0] != '\0' && name[1] == ':') {
        letter = (char)(name[0] | 0x20);
    } else {
        if (current_drive_letter == 0)
            current_drive_letter = (char)('a' + dos_current_drive());
        letter = current_drive_letter;
    }
    unsigned drive = (unsigned)(letter - 'a');
    if (drive > 25)
        return 0;
    if (volume_names[drive] == 0) {
        static char root[] = "A:\\";  // the drive's letter put in
        root[0] = letter;
        char file_system[16];
        uint16_t bx = 0, cx = sizeof file_system;
        // BX bit 14: the volume has the long-name functions.
        volume_names[drive] =
            long_call(0x71a0, bx, cx, (uintptr_t)root, 0,
                      (uintptr_t)file_system) >= 0 && (bx & 0x4000)
                ? 2
                : 1;
    }
    return volume_names[drive] == 2;
}

// DOS finds a device by the base name of a path's last component, cut to
// eight characters and folded to upper case, among the character devices
// its drivers' chain holds: the chain begins at the NUL device's header in
// the List of Lists (offset 22h there, 28h on DOS 3.0). Each header holds
// the far address of the next (offset FFFFh ends it), the attribute word
// (bit 15: a character device) and the blank-filled name at 0Ah.
int
dos_may_be_device(const char *name)
{
    const char *base = name;
    for (const char *s = name; *s != '\0'; ++s)
        if (*s == '\\' || *s == '/' || *s == ':')
            base = s + 1;
    // Blank-filled past the base's end.
    char wanted[8];
    for (unsigned n = 0; n < sizeof wanted; ++n) {
        char c = *base;
        if (c == '\0' || c == '.')
            c = ' ';
        else
            ++base;
        wanted[n] = c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
    }

    struct {
        uint16_t next;  // the next header's offset and segment
        uint16_t segment;
        uint16_t attributes;
        uint16_t entries[2];
        char name[8];
    } header;
    asm volatile("pushw %%es\n\t"
                 "int $0x21\n\t"
                 "movw %%es, %%ax\n\t"
                 "popw %%es"
                 : "=a"(header.segment), "=b"(header.next)
                 : "a"((uint16_t)0x5200)
                 : "memory");
    header.next = (uint16_t)(header.next + (dos_version == 3 ? 0x28 : 0x22));
    // A chain longer than any DOS holds is taken as broken.
    for (unsigned count = 0; count < 1000 && header.next != 0xffff; ++count) {
        dos_far_copy(&header, header.segment, header.next, sizeof header);
        if ((header.attributes & 0x8000)
            && memcmp(header.name, wanted, sizeof wanted) == 0)
            return 1;
    }
    return header.next != 0xffff;
}

void
dos_exit(int status)
{
    asm volatile("int $0x21" : : "a"((uint16_t)(0x4c00 | (status & 0xff))));
    __builtin_unreachable();
}

uint8_t
dos_far_byte(uint16_t segment, uint16_t offset)
{
    uint8_t byte;
    asm("pushw %%es\n\t"
        "movw %w1, %%es\n\t"
        "movb %%es:(%2), %0\n\t"
        "popw %%es"
        : "=q"(byte)
        : "r"(segment), "r"((uint32_t)offset)
        : "memory");
    return byte;
}

uint16_t
dos_far_word(uint16_t segment, uint16_t offset)
{
    uint16_t word;
    asm("pushw %%es\n\t"
        "movw %w1, %%es\n\t"
        "movw %%es:(%2), %0\n\t"
        "popw %%es"
        : "=r"(word)
        : "r"(segment), "r"((uint32_t)offset)
        : "memory");
    return word;
}

void
dos_far_copy(void *dst, uint16_t segment, uint16_t offset, size_t size)
{
    uint32_t si = offset;
    asm volatile("pushw %%ds\n\t"
                 "movw %w3, %%ds\n\t"
                 "rep movsb\n\t"
                 "popw %%ds"
                 : "+S"(si), "+D"(dst), "+c"(size)
                 : "r"(segment)
                 : "memory");
}

uint16_t
dos_far_find(uint16_t segment, uint16_t offset, uint8_t byte, uint16_t limit)
{
    if (limit == 0)
        return offset;
    uint32_t di = offset;
    uint32_t cx = limit;
    bool found;
    asm("pushw %%es\n\t"
        "movw %w4, %%es\n\t"
        "repne scasb\n\t"
        "popw %%es"
        : "+D"(di), "+c"(cx), "=@ccz"(found)
        : "a"(byte), "r"(segment)
        : "memory");
    return found ? (uint16_t)(di - 1) : (uint16_t)(offset + limit);
}

int
dos_far_equal(uint16_t segment, uint16_t offset, const void *data,
              size_t size)
{
    if (size == 0)
        return 1;
    uint32_t di = offset;
    bool equal;
    asm("pushw %%es\n\t"
        "movw %w4, %%es\n\t"
        "repe cmpsb\n\t"
        "popw %%es"
        : "+S"(data), "+D"(di), "+c"(size), "=@ccz"(equal)
        : "r"(segment)
        : "memory");
    return equal;
}

uint16_t
dos_far_pair_of_nuls(uint16_t segment)
{
    uint32_t di = 0;
    asm("pushw %%es\n\t"
        "movw %w1, %%es\n\t"
        "xorb %%al, %%al\n"
        "1:\n\t"
        "movl $0xffff, %%ecx\n\t"
        "repne scasb\n\t"
        "cmpb %%al, %%es:(%%edi)\n\t"
        "jne 1b\n\t"
        "popw %%es"
        : "+D"(di)
        : "r"(segment)
        : "eax", "ecx", "cc", "memory");
    return (uint16_t)(di - 1);
}
