// The floor of a run that asks the file system one question: no C library,
// an entry point that makes the stat of its last argument that verit's
// "-f FILE" makes, then ends the process.
// SPDX-License-Identifier: ISC
__asm__(".text\n"
        ".globl _start\n"
        ".type _start, @function\n"
        "_start:\n"
        "    mov (%rsp), %rax\n"          // argc
        "    mov (%rsp,%rax,8), %rdi\n"   // argv[argc - 1]
        "    sub $256, %rsp\n"            // room for the status
        "    mov %rsp, %rsi\n"
        "    mov $4, %eax\n"              // stat
        "    syscall\n"
        "    mov $231, %eax\n"            // exit_group
        "    xor %edi, %edi\n"
        "    syscall\n");
