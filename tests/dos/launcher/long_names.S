# The entry of the launcher's long-name layer: while it is in front of
# INT 21h, an AH=71h call of the child is handed to serve_long_name
# (long_names.cpp) on a stack of the launcher's, with the child's registers
# in long_frame; what it does not serve goes on to DOS as it came. The
# layer's own DOS calls go straight to DOS through long_names_dos.
# SPDX-License-Identifier: ISC
    .section .note.GNU-stack,"",@progbits
    .code16
    .text
    .globl long_names_install, long_names_remove, long_names_dos
    .globl long_names_watch

# The layout of struct long_regs (long_names.h).
    .set r_ax, 0
    .set r_bx, 2
    .set r_cx, 4
    .set r_dx, 6
    .set r_si, 8
    .set r_di, 10
    .set r_ds, 12
    .set r_es, 14
    .set r_carry, 16

# void long_names_install(void): put long_name_handler in front of INT 21h.
long_names_install:
    pushl %ebx
    pushw %es
    movw %ds, %cs:data_segment
    movw $0x3521, %ax
    int $0x21
    movw %bx, %cs:dos_vector
    movw %es, %cs:dos_vector + 2
    pushw %ds
    pushw %cs
    popw %ds
    movw $long_name_handler, %dx
    movw $0x2521, %ax
    int $0x21
    popw %ds
    popw %es
    popl %ebx
    retl

# void long_names_remove(void): INT 21h is DOS's again.
long_names_remove:
    pushw %ds
    ldsw %cs:dos_vector, %dx
    movw $0x2521, %ax
    int $0x21
    popw %ds
    retl

# int long_names_dos(long_regs *r): INT 21h with R's registers, straight to
# DOS; R gets AX to DI and ES as DOS left them, and the carry flag, which
# is returned.
long_names_dos:
    pushl %ebp
    movl %esp, %ebp
    pushal
    pushw %ds
    pushw %es
    movl 8(%ebp), %ebx
    movw %bx, %cs:regs_at
    movw r_ax(%bx), %ax
    movw r_cx(%bx), %cx
    movw r_dx(%bx), %dx
    movw r_si(%bx), %si
    movw r_di(%bx), %di
    movw r_es(%bx), %es
    pushw r_ds(%bx)
    movw r_bx(%bx), %bx
    popw %ds
    pushfw
    cli
    lcallw *%cs:dos_vector
    pushfw
    pushw %bx
    movw %cs:data_segment, %bx
    movw %bx, %ds
    movw %cs:regs_at, %bx
    popw r_bx(%bx)
    movw %ax, r_ax(%bx)
    movw %cx, r_cx(%bx)
    movw %dx, r_dx(%bx)
    movw %si, r_si(%bx)
    movw %di, r_di(%bx)
    movw %es, r_es(%bx)
    popw %ax
    andw $1, %ax
    movw %ax, r_carry(%bx)
    movzwl %ax, %eax
    movl %eax, 28+4(%esp)   # EAX in the image pushal made, behind ES, DS
    popw %es
    popw %ds
    popal
    popl %ebp
    retl

# void long_names_watch(int on): every call of the child to
# serve_long_name while ON, not only AH=71h.
long_names_watch:
    movb 4(%esp), %al
    movb %al, %cs:every_call
    retl

# INT 21h while the layer is in: AH=71h (every call, while watched) goes
# to serve_long_name, which
# returns 0 to leave the call to DOS, else 1 with the registers to return
# in long_frame. Every 32-bit register the service does not set comes back
# as the child left it.
long_name_handler:
    cmpb $0x71, %ah
    je 1f
    cmpb $0, %cs:every_call
    jne 1f
    ljmpw *%cs:dos_vector
1:
    pushal
    pushw %ds
    movw %cs:data_segment, %ds
    movw %ax, long_frame + r_ax
    movw %bx, long_frame + r_bx
    movw %cx, long_frame + r_cx
    movw %dx, long_frame + r_dx
    movw %si, long_frame + r_si
    movw %di, long_frame + r_di
    movw %es, long_frame + r_es
    popw long_frame + r_ds
    movw $0, long_frame + r_carry
    movw %ss, %cs:child_ss
    movl %esp, %cs:child_esp
    movw %ds, %ax
    cli
    movw %ax, %ss
    movl $long_stack + long_stack_size, %esp
    sti
    movw %ax, %es
    cld
    pushl $long_frame
    calll serve_long_name
    cli
    movw %cs:child_ss, %ss
    movl %cs:child_esp, %esp
    sti
    movw long_frame + r_es, %es
    testl %eax, %eax
    jnz 2f
    # Not served: DOS has it, with every register as it came.
    pushw long_frame + r_ds
    popw %ds
    popal
    ljmpw *%cs:dos_vector
2:
    # Served: AX, BX, CX, DX into the image pushal made (EDI, ESI, EBP,
    # ESP, EBX, EDX, ECX, EAX from the top), the carry flag into the FLAGS
    # that the child's INT pushed after IP and CS.
    movw %sp, %bp
    movw long_frame + r_ax, %ax
    movw %ax, 28(%bp)
    movw long_frame + r_bx, %ax
    movw %ax, 16(%bp)
    movw long_frame + r_cx, %ax
    movw %ax, 24(%bp)
    movw long_frame + r_dx, %ax
    movw %ax, 20(%bp)
    andb $0xfe, 36(%bp)
    movb long_frame + r_carry, %al
    orb %al, 36(%bp)
    pushw long_frame + r_ds
    popw %ds
    popal
    iret

    .set long_stack_size, 2048

data_segment: .word 0       # the launcher's DS, SS and ES
dos_vector: .word 0, 0      # INT 21h as it was: offset, segment
every_call: .byte 0         # long_names_watch's flag
regs_at: .word 0            # long_names_dos's registers
child_ss: .word 0           # the child's stack while it is served
child_esp: .long 0

    .section .noinit.long_stack,"aw",@nobits
    .balign 4
long_stack: .space long_stack_size
