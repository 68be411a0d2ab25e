// The floor of a process start: no C library, and an entry point whose
// first act is the system call that ends the process.
// SPDX-License-Identifier: ISC
__asm__(".text\n"
        ".globl _start\n"
        ".type _start, @function\n"
        "_start:\n"
        "    mov $231, %eax\n"  // exit_group
        "    xor %edi, %edi\n"
        "    syscall\n");
