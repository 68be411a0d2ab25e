# The DOS launcher's critical errors: while a case that names a file runs,
# an INT 21h hook raises INT 24h as DOS does for a drive that is not ready
# when the program gives DOS that name (or writes to a handle the case
# names), and the launcher's own INT 24h handler notes that it was reached.
# SPDX-License-Identifier: ISC
    .section .note.GNU-stack,"",@progbits
    .code16
    .text
    .globl critical_begin, critical_end

    .set name_max, 127
# What critical_end reports (launch_dos.h).
    .set reached_launcher, 0x02
    .set vector_kept, 0x04
    .set count_shift, 4
    .set count_max, 15
# The handle that asks for no critical error but an answer (launch_dos.h).
    .set answer_attributes, 0xfffe
# The modes of critical_begin beside a drive not ready (launch_dos.h):
# writes to the handle refused with error 19, or its close with error 29.
    .set mode_write_protected, 1
    .set mode_close_fails, 2
    .set write_protected, 19
    .set write_fault, 29

# void critical_begin(const char *name, int handle, int mode): the calls
# with NAME, and the writes to HANDLE (-1: none), meet a drive that is not
# ready; with HANDLE -2, AX=4300h with NAME answers attributes 0 instead.
# With another MODE, NAME is not looked at: the writes to HANDLE, or its
# close, fail straight, with no critical error.
critical_begin:
    pushl %ebp
    movl %esp, %ebp
    pushal
    pushw %ds
    pushw %es
    cld
    movl 8(%ebp), %esi
    pushw %cs
    popw %es
    movw $critical_name, %di
    movw $name_max, %cx
1:
    lodsb
    stosb
    testb %al, %al
    loopnz 1b
    movb $0, %es:(%di)
    movw 12(%ebp), %ax
    movw %ax, %cs:critical_handle
    movb 16(%ebp), %al
    movb %al, %cs:critical_mode
    movw $0, %cs:raised
    movb $0, %cs:reached
    movw $0x3524, %ax
    int $0x21
    movw %bx, %cs:old_int24
    movw %es, %cs:old_int24 + 2
    movw $0x3521, %ax
    int $0x21
    movw %bx, %cs:old_int21
    movw %es, %cs:old_int21 + 2
    pushw %cs
    popw %ds
    movw $launcher_handler, %dx
    movw $0x2524, %ax
    int $0x21
    movw $hook, %dx
    movw $0x2521, %ax
    int $0x21
    popw %es
    popw %ds
    popal
    popl %ebp
    retl

# unsigned critical_end(void): INT 21h and INT 24h as they were before;
# the count of critical errors raised, the last answer in bits 8-15,
# whether the launcher's handler was reached, and whether its vector was
# in place again after the case.
critical_end:
    pushl %ebx
    pushw %ds
    pushw %es
    xorl %ebx, %ebx
    movw $0x3524, %ax
    int $0x21
    movw %es, %ax
    movw %cs, %dx
    cmpw %ax, %dx
    jne 2f
    cmpw $launcher_handler, %bx
    jne 2f
    movw $vector_kept, %bx
    jmp 3f
2:
    xorw %bx, %bx
3:
    cmpb $0, %cs:reached
    je 4f
    orw $reached_launcher, %bx
4:
    movw %cs:raised, %ax
    orw %ax, %bx
    ldsw %cs:old_int21, %dx
    movw $0x2521, %ax
    int $0x21
    ldsw %cs:old_int24, %dx
    movw $0x2524, %ax
    int $0x21
    movzwl %bx, %eax
    popw %es
    popw %ds
    popl %ebx
    retl

# The launcher's own handler, in place of DOS's, which would ask at the
# console: it notes that it was reached and answers Fail.
launcher_handler:
    movb $1, %cs:reached
    movb $3, %al
    iretw

# INT 21h while the case runs: a call with the case's name, or a write to
# its handle, raises INT 24h; every other call goes on to DOS as it came.
hook:
    cmpb $0x40, %ah
    jne 16f
    cmpw %cs:critical_handle, %bx
    jne pass
    cmpb $mode_write_protected, %cs:critical_mode
    jne 17f
    # A write-protected disk whose error comes back as it is (a
    # redirector's, say): nothing is written.
    movw $write_protected, %ax
    jmp failed
17:
    cmpb $0, %cs:critical_mode
    jne pass
    movw $0x3f00, %cs:error_kind  # a write of data, any answer allowed
    jmp raise
16:
    cmpb $0x3e, %ah
    jne 5f
    cmpb $mode_close_fails, %cs:critical_mode
    jne pass
    cmpw %cs:critical_handle, %bx
    jne pass
    # DOS closes the handle, and the close is reported as failed, as when
    # the entry cannot be written after the data was.
    pushfw
    lcallw *%cs:old_int21
    movw $write_fault, %ax
    jmp failed
5:
    cmpb $0, %cs:critical_mode
    jne pass
    pushw %ax
    cmpb $0x71, %ah         # long-name calls: as the short ones
    jne 6f
    movb %al, %ah
6:
    cmpb $0x6c, %ah         # extended open: the name at DS:SI
    je 9f
    cmpb $0x39, %ah         # folders, create, open: at DS:DX
    jb 7f
    cmpb $0x3d, %ah
    jbe 8f
7:
    cmpb $0x41, %ah         # delete, attributes, find-first, rename,
    je 8f                   # create new or temporary
    cmpb $0x43, %ah
    je 8f
    cmpb $0x4e, %ah
    je 8f
    cmpb $0x56, %ah
    je 8f
    cmpb $0x5a, %ah
    je 8f
    cmpb $0x5b, %ah
    je 8f
    popw %ax
    jmp pass
8:
    popw %ax
    pushw %si
    movw %dx, %si
    jmp 10f
9:
    popw %ax
    pushw %si
10:
    pushw %di
    pushw %ax
    movw $critical_name, %di
11:
    movb (%si), %al
    cmpb %cs:(%di), %al
    jne 12f
    incw %si
    incw %di
    testb %al, %al
    jnz 11b
    popw %ax
    popw %di
    popw %si
    cmpw $answer_attributes, %cs:critical_handle
    jne 15f
    # A DOS that gives a device attributes: AX=4300h with the name
    # succeeds, CX 0; its other calls go on to DOS.
    cmpw $0x4300, %ax
    jne pass
    xorw %cx, %cx
    pushw %bp
    movw %sp, %bp
    andw $0xfffe, 6(%bp)    # the carry flag of the caller's flags
    popw %bp
    iretw
15:
    movw $0x3c00, %cs:error_kind  # a read of a directory, any answer
    jmp raise
12:
    popw %ax
    popw %di
    popw %si
pass:
    ljmpw *%cs:old_int21

# As DOS does: the caller's registers on its stack, AH the kind of error
# and the answers allowed, AL the drive, DI the error (02h: not ready),
# BP:SI a device header, DS not the caller's; then INT 24h, and the call
# fails whatever the answer: CF set, AX 83h (fail on INT 24h).
raise:
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %si
    pushw %di
    pushw %bp
    pushw %ds
    pushw %es
    movb %cs:critical_name, %al
    orb $0x20, %al
    subb $0x61, %al             # a: is drive 0
    cmpb $0x3a, %cs:critical_name + 1  # a colon
    je 13f
    movb $2, %al            # C:, where a name gives no drive
13:
    movb %cs:error_kind + 1, %ah
    movw $2, %di
    movw %cs, %bp
    movw $device_header, %si
    pushw %cs
    popw %ds
    pushw %cs
    popw %es
    int $0x24
    movb %al, %cs:raised + 1
    movb %cs:raised, %al
    shrb $count_shift, %al
    cmpb $count_max, %al
    jae 14f
    addb $(1 << count_shift), %cs:raised
14:
    popw %es
    popw %ds
    popw %bp
    popw %di
    popw %si
    popw %dx
    popw %cx
    popw %bx
    popw %ax
    movw $0x83, %ax
    pushw %bp
    movw %sp, %bp
    orw $1, 6(%bp)          # the carry flag of the caller's flags
    popw %bp
    iretw

# The call fails with the error in AX: the carry flag of the caller's
# flags set.
failed:
    pushw %bp
    movw %sp, %bp
    orw $1, 6(%bp)
    popw %bp
    iretw

old_int21: .word 0, 0
old_int24: .word 0, 0
critical_handle: .word 0xffff
critical_mode: .byte 0
error_kind: .word 0
raised: .word 0             # count << 4, the last answer in the high byte
reached: .byte 0
# A block device's header: no next one, the attributes, the entry points.
device_header: .word 0xffff, 0xffff, 0, 0, 0
    .byte 1
    .fill 7, 1, 0
critical_name: .fill name_max + 1, 1, 0
