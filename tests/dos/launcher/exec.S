# The DOS launcher's EXEC: AX=4B00h loses every register but CS:IP, so
# SS:ESP are kept in the code segment and the rest on the stack. A traced
# EXEC puts trace_handler in front of INT 21h while the child runs.
# SPDX-License-Identifier: ISC
    .section .note.GNU-stack,"",@progbits
    .code16
    .text
    .globl launch_exec

# The layout of struct launch_trace (launch_dos.h).
    .set trace_capacity, 0
    .set trace_used, 2
    .set trace_cut, 4
    .set trace_log, 6
# The longest name kept, and so the room a call needs: AX, the mark, the
# name and its NUL.
    .set name_max, 255
    .set entry_max, 2 + 1 + name_max + 1

# int launch_exec(const char *path, void *block, launch_trace *trace):
# runs the program PATH with the parameter block BLOCK; 0 when it ran, or
# the DOS error. With TRACE, the child's DOS calls are added to it.
launch_exec:
    pushl %ebp
    movl %esp, %ebp
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movl 16(%ebp), %esi
    movw %si, %cs:trace_at
    testw %si, %si
    jz 1f
    movw trace_used(%si), %ax
    addw %si, %ax
    addw $trace_log, %ax
    movw %ax, %cs:log_next
    movw trace_capacity(%si), %ax
    addw %si, %ax
    addw $trace_log - entry_max, %ax
    movw %ax, %cs:log_last
    movw %ds, %cs:log_segment
    movb $0, %cs:log_cut
    movw $0x3521, %ax       # the vector the child's calls go on to
    int $0x21
    movw %bx, %cs:old_vector
    movw %es, %cs:old_vector + 2
    pushw %cs
    popw %ds
    movw $trace_handler, %dx
    movw $0x2521, %ax
    int $0x21
    movw %cs:log_segment, %ds
    movw %ds, %ax           # EXEC's block is at ES:BX
    movw %ax, %es
1:
    movl 8(%ebp), %edx
    movl 12(%ebp), %ebx
    movw %ss, %cs:saved_ss
    movl %esp, %cs:saved_esp
    movw $0x4b00, %ax
    cmpw $0, %cs:trace_at
    jne 2f
    int $0x21
    jmp 3f
2:
    # The launcher's own EXEC goes straight to DOS, on the frame that
    # INT 21h makes.
    pushfw
    cli
    lcallw *%cs:old_vector
3:
    cli
    movw %cs:saved_ss, %ss
    movl %cs:saved_esp, %esp
    sti
    sbbw %cx, %cx           # CX = FFFFh when DOS refused
    andw %cx, %ax
    movw %ax, %cs:saved_result
    movw %cs:trace_at, %si
    testw %si, %si
    jz 4f
    # Whether EXEC ran the child or not, INT 21h is DOS's again (this
    # call too goes straight to DOS).
    movw %cs:log_segment, %ds
    pushw %ds
    ldsw %cs:old_vector, %dx
    movw $0x2521, %ax
    pushfw
    cli
    lcallw *%cs:old_vector
    popw %ds
    movw %cs:log_next, %ax
    subw %si, %ax
    subw $trace_log, %ax
    movw %ax, trace_used(%si)
    movb %cs:log_cut, %al
    orb %al, trace_cut(%si)
4:
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    movzwl %cs:saved_result, %eax
    popl %ebp
    retl

# INT 21h while a traced child runs: AX, and for a call that takes a name,
# the name, go to the log at log_segment:log_next, unless fewer than
# entry_max bytes are left there; then the call goes on to the old vector
# with every register and flag as it came, and its IRET returns to the
# child. The child's DS and SS are in force: the handler's own data is in
# this segment, and the log is reached through ES.
trace_handler:
    pushfw
    pushw %ax
    pushw %cx
    pushw %si
    pushw %di
    pushw %es
    cld
    movw %cs:log_next, %di
    cmpw %cs:log_last, %di
    ja 8f
    movw %cs:log_segment, %es
    stosw
    cmpb $0x71, %ah         # long-name calls: the name as the short ones
    jne 5f                  # (7160h, 716Ch at DS:SI), none for 714Fh,
    movb %al, %ah           # 71A0h and 71A1h
5:
    cmpb $0x60, %ah         # truename and extended open: DS:SI
    je 7f
    cmpb $0x6c, %ah
    je 7f
    cmpb $0x39, %ah         # folders: make, remove, change
    jb 12f
    cmpb $0x3d, %ah         # and create, open
    jbe 6f
12:
    cmpb $0x41, %ah         # delete
    je 6f
    cmpb $0x43, %ah         # attributes
    je 6f
    cmpb $0x4b, %ah         # EXEC
    je 6f
    cmpb $0x4e, %ah         # find-first
    je 6f
    cmpb $0x56, %ah         # rename
    je 6f
    cmpb $0x5a, %ah         # create temporary, create new
    je 6f
    cmpb $0x5b, %ah
    je 6f
    movb $0, %al            # no name
    stosb
    jmp 9f
6:
    movw %dx, %si           # the name at DS:DX
7:
    movb $1, %al            # a name follows
    stosb
    movw $name_max, %cx
10:
    lodsb
    stosb
    testb %al, %al
    loopnz 10b
    jz 9f
    movb $0, %al            # cut at name_max bytes
    stosb
9:
    movw %di, %cs:log_next
    jmp 11f
8:
    movb $1, %cs:log_cut
11:
    popw %es
    popw %di
    popw %si
    popw %cx
    popw %ax
    popfw
    ljmpw *%cs:old_vector

saved_ss: .word 0
saved_esp: .long 0
saved_result: .word 0
trace_at: .word 0           # the trace of this EXEC, 0 for none
old_vector: .word 0, 0      # INT 21h as it was: offset, segment
log_segment: .word 0        # the launcher's data segment
log_next: .word 0           # where the next call goes
log_last: .word 0           # the last place a call may start
log_cut: .byte 0            # a call found no room
