// The INT 21h layer: each DOS service the runtime uses, most with an asm
// statement of their own. DOS reads and writes the 16-bit registers; the
// carry flag says that a call failed, with the error code in AX.
// SPDX-License-Identifier: ISC
#include <errno.h>

#include "dos.h"

uint16_t dos_psp;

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

// Open, create, set attributes and find first: a name in DX and a word in
// CX (the attributes; open ignores it).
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

int
dos_open(const char *name, unsigned mode)
{
    return name_call((uint16_t)(0x3d00 | mode), 0, name);
}

int
dos_create(const char *name, unsigned attributes)
{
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

int
dos_get_attributes(const char *name)
{
    uint16_t ax;
    uint16_t cx;
    bool failed;
    asm volatile("int $0x21"
                 : "=a"(ax), "=c"(cx), "=@ccc"(failed)
                 : "a"((uint16_t)0x4300), "d"(name)
                 : "memory");
    return failed ? -(int)ax : (int)cx;
}

int
dos_set_attributes(const char *name, unsigned attributes)
{
    int r = name_call(0x4301, (uint16_t)attributes, name);
    return r < 0 ? r : 0;
}

// The disk transfer area the last search was given; setting it costs a
// call, so it is set only when it changes.
static dos_find_data *current_dta;

static void
use_dta(dos_find_data *data)
{
    if (data == current_dta)
        return;
    uint16_t ax = 0x1a00;
    asm volatile("int $0x21" : "+a"(ax) : "d"(data) : "memory");
    current_dta = data;
}

int
dos_find_first(const char *pattern, unsigned attributes,
               dos_find_data *data)
{
    use_dta(data);
    int r = name_call(0x4e00, (uint16_t)attributes, pattern);
    return r < 0 ? r : 0;
}

int
dos_find_next(dos_find_data *data)
{
    use_dta(data);
    uint16_t ax;
    bool failed;
    asm volatile("int $0x21"
                 : "=a"(ax), "=@ccc"(failed)
                 : "a"((uint16_t)0x4f00)
                 : "memory");
    return outcome(failed, ax);
}

int
dos_truename(const char *name, char (&full)[128])
{
    uint16_t ax;
    bool failed;
    asm volatile("int $0x21"
                 : "=a"(ax), "=@ccc"(failed)
                 : "a"((uint16_t)0x6000), "S"(name), "D"(full)
                 : "memory");
    return outcome(failed, ax);
}

int
dos_current_drive()
{
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"((uint16_t)0x1900));
    return ax & 0xff;
}

int
dos_longest_name(const char *root)
{
    char file_system[32];
    uint16_t ax;
    uint16_t cx;
    bool failed;
    // DX comes back as the longest path; a DOS that does not know the call
    // may leave the carry flag as it was.
    const char *dx = root;
    asm volatile("stc\n\t"
                 "int $0x21"
                 : "=a"(ax), "=c"(cx), "+d"(dx), "=@ccc"(failed)
                 : "a"((uint16_t)0x71a0), "c"((uint16_t)sizeof file_system),
                   "D"(file_system)
                 : "bx", "memory");
    // A DOS without the long-name services leaves AX as 7100h.
    if (failed || ax == 0x7100)
        return -dos_invalid_function;
    return cx;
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
