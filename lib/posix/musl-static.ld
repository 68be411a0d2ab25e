/* The writable data of verit's static musl build, arranged so that a run
   that answers true or false touches one page of it: the segment starts on
   a page of its own, and the state every run reads or writes (the C
   library's start-up data, the exit handlers' table, the standard streams,
   the cursor) comes first, before what only groups, output to stdout or
   the error path use. Added to the linker's own script, which keeps every
   other placement. */
/* SPDX-License-Identifier: ISC */

SECTIONS
{
  . = ALIGN(CONSTANT(MAXPAGESIZE));
}
INSERT BEFORE .init_array;

SECTIONS
{
  /* The table of open groups, stdout's buffer, and the heap and locale
     state that only the error path's setlocale uses. */
  .bss.cold :
  {
    *(.bss._ZL6groups)
    *libc.a:stdout.*(.bss.buf)
    *libc.a:malloc.*(.bss .bss.*)
    *libc.a:lite_malloc.*(.bss .bss.*)
    *libc.a:setlocale.*(.bss .bss.*)
    *libc.a:locale_map.*(.bss .bss.*)
  }
  /* A byte of data after the zeroed sections keeps them in the file, so
     the segment is one mapping of the file, and the kernel sets up no
     anonymous mapping for a tail at every start. */
  .data.end : { BYTE(0) }
}
INSERT AFTER .bss;
