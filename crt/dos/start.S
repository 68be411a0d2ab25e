# The entry of a DOS program: DOS starts it with CS:IP and SS:SP from the MZ
# header and DS = ES = its PSP. It first refuses, in 8086 code, a DOS
# before 3.0 and a CPU before the 386. The compiled code wants DS = ES = SS,
# a clear direction flag, a zero high half of ESP and zeroed .bss; then
# dos_start builds the argument vector, and main's status goes to exit.
# SPDX-License-Identifier: ISC
# The preprocessor defines i386, which would hide the architecture name.
#undef i386
    .section .note.GNU-stack,"",@progbits
    .code16
    .section .text.start,"ax"
    .globl _start
_start:
    # Nothing that needs a 386 until DOS and the CPU are known to do.
    .arch i8086
    mov $0x3000, %ax
    int $0x21               # AL = the major version, 0 on DOS 1
    mov %ax, %si
    mov $old_dos, %dx
    mov $old_dos_size, %cx
    cmp $3, %al
    jb refuse
    # FLAGS bits 12-15 always read as set on an 8086 or 8088, and stay
    # clear when set on a 286 in real mode; a 386 lets some of them be set.
    pushf
    pop %bx
    mov %bx, %ax
    or $0xf000, %ax
    push %ax
    popf
    pushf
    pop %ax
    push %bx
    popf                    # the flags as they came
    mov $old_cpu, %dx
    mov $old_cpu_size, %cx
    and $0xf000, %ax
    jz refuse
    cmp $0xf000, %ax
    je refuse
    .arch i386

    mov %ds, %dx
    mov %ss, %ax
    mov %ax, %ds
    mov %ax, %es
    movzwl %sp, %esp
    cld
    mov $__bss_start, %di
    mov $__bss_end, %cx
    sub %di, %cx
    shr $2, %cx
    xor %eax, %eax
    rep stosl
    mov %dx, dos_psp
    mov %si, dos_version
    calll dos_start
    pushl dos_argv
    pushl dos_argc
    calll main
    pushl %eax
    calll exit

# The message at DX (CX bytes, then a "$") on stderr, and status 1. DOS 1
# has neither handles nor an exit status: the message goes to the screen,
# and the program ends through the INT 20h at the start of its PSP (ES).
    .arch i8086
refuse:
    mov %ss, %ax
    mov %ax, %ds
    mov %si, %ax
    cmp $2, %al
    jb 1f
    mov $0x4000, %ax
    mov $2, %bx
    int $0x21
    mov $0x4c01, %ax
    int $0x21
1:
    mov $0x0900, %ax
    int $0x21
    push %es
    xor %ax, %ax
    push %ax
    lret

    .section .rodata.start,"a"
old_dos:
    .ascii "verit: DOS 3.0 or later is needed\r\n"
    .set old_dos_size, . - old_dos
    .ascii "$"
old_cpu:
    .ascii "verit: a 386 or later is needed\r\n"
    .set old_cpu_size, . - old_cpu
    .ascii "$"
