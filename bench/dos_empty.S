# The floor of the DOS benchmark: a small-model MZ program laid out by the
# runtime's linker script, as verit.exe is, and asking for as much memory,
# whose entry ends it at once.
# SPDX-License-Identifier: ISC
    .section .note.GNU-stack,"",@progbits
    .code16
    .section .text.start,"ax"
    .globl _start
_start:
    movw $0x4c00, %ax
    int $0x21
