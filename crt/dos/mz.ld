/* A small-model MZ program: the 32-byte header with no relocations, the
   code at offset 0 of CS, then the constants and data at offset 0 of a
   data segment that is also the stack segment (DS = ES = SS) and spans a
   whole 64 KiB. Above the zeroed data lie the buffers that need no zeroing,
   the free space the argument vector is built in, and the stack at the
   top. The memory asked for is exactly what the program needs, so that it
   can start a child. */
/* SPDX-License-Identifier: ISC */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The stack's share of the data segment, below its top: the deepest use
   (Dos.StackStaysInItsShare prints it) is a diagnostic's 4 KiB line buffer
   and the calls that fill it, from within the grammar, and interrupts want
   some room besides: the DOS tests keep 1 KiB of the share free in every
   run. The rest goes to the arguments. */
STACK_SIZE = 0x1800;
STACK_TOP = 0xFFF0;

SECTIONS
{
  .mzheader 0 : AT(0)
  {
    SHORT(0x5A4D)                          /* "MZ" */
    SHORT(__file_size % 512)               /* bytes in the last page */
    SHORT((__file_size + 511) / 512)       /* pages of 512 bytes */
    SHORT(0)                               /* relocations */
    SHORT(2)                               /* header paragraphs */
    SHORT(__extra_paras)                   /* memory beyond the image: */
    SHORT(__extra_paras)                   /*   at least, at most */
    SHORT(__data_seg)                      /* SS, relative to the image */
    SHORT(STACK_TOP)                       /* SP */
    SHORT(0)                               /* checksum */
    SHORT(_start)                          /* IP */
    SHORT(0)                               /* CS, relative to the image */
    SHORT(0x1C)                            /* relocation table offset */
    SHORT(0)                               /* overlay */
    LONG(0)
  }

  . = 0;
  .text : AT(0x20) { *(.text.start) *(.text .text.*) }
  __data_seg = (SIZEOF(.text) + 15) / 16;

  . = 0;
  .data : AT(0x20 + __data_seg * 16)
  {
    /* Offset 0 is the null pointer: no object may lie there. */
    LONG(0)
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(4);
  }
  /* Zeroed at entry, four bytes at a time; verit's table of open groups,
     whose entries are written before they are read, is left out. */
  .bss (NOLOAD) : ALIGN(4)
  {
    *(.bss._ZL6groups)
    . = ALIGN(4);
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  /* Buffers whose contents are written before they are read. */
  .noinit (NOLOAD) :
  {
    *(.noinit .noinit.*)
    . = ALIGN(4);
  }
  __arena_start = .;
  __arena_end = STACK_TOP - STACK_SIZE;
  ASSERT(__arena_start + 0x1000 <= __arena_end, "no room for the arguments")
  ASSERT(SIZEOF(.text) <= 0x10000, "the code exceeds 64 KiB")

  __file_size = 0x20 + __data_seg * 16 + SIZEOF(.data);
  __extra_paras = (0x10000 - SIZEOF(.data) + 15) / 16;

  /DISCARD/ :
  {
    *(.got*) *(.igot*) *(.iplt) *(.rel*) *(.comment) *(.note*) *(.eh_frame*)
  }
}
