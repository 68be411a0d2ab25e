# The entry of a DOS program: DOS starts it with CS:IP and SS:SP from the MZ
# header and DS = ES = its PSP. The compiled code wants DS = ES = SS, a
# clear direction flag, a zero high half of ESP and zeroed .bss; then
# dos_start builds the argument vector, and main's status goes to exit.
# SPDX-License-Identifier: ISC
    .section .note.GNU-stack,"",@progbits
    .code16
    .section .text.start,"ax"
    .globl _start
_start:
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
    calll dos_start
    pushl dos_argv
    pushl dos_argc
    calll main
    pushl %eax
    calll exit
