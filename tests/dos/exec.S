# The DOS launcher's EXEC: AX=4B00h loses every register but CS:IP, so
# SS:ESP are kept in the code segment and the rest on the stack.
# SPDX-License-Identifier: ISC
    .section .note.GNU-stack,"",@progbits
    .code16
    .text
    .globl launch_exec

# int launch_exec(const char *path, void *block): runs the program PATH
# with the parameter block BLOCK; 0 when it ran, else the DOS error.
launch_exec:
    pushl %ebp
    movl %esp, %ebp
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movl 8(%ebp), %edx
    movl 12(%ebp), %ebx
    movw %ss, %cs:saved_ss
    movl %esp, %cs:saved_esp
    movw $0x4b00, %ax
    int $0x21
    cli
    movw %cs:saved_ss, %ss
    movl %cs:saved_esp, %esp
    sti
    sbbw %cx, %cx           # CX = FFFFh when DOS refused
    andw %cx, %ax
    movw %ax, %cs:saved_result
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    movzwl %cs:saved_result, %eax
    popl %ebp
    retl

saved_ss: .word 0
saved_esp: .long 0
saved_result: .word 0
