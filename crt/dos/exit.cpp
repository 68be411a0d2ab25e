// The program's end: exit runs the handlers atexit registered, the last
// first, flushes the streams and ends through DOS with the status.
// SPDX-License-Identifier: ISC
#include <stdint.h>
#include <stdlib.h>

#include "dos.h"
#include "runtime.h"

static constexpr unsigned max_handlers = 32;

// Each entry is written before it is read: only the count is zeroed. The
// spare entry past the last takes the store of a registration that does
// not fit.
[[gnu::section(".noinit.atexit")]] static void (*handlers[max_handlers + 1])();
static uint8_t handler_count;

// Without a jump: every run registers a handler.
int
atexit(void (*fn)())
{
    handlers[handler_count] = fn;
    int full = handler_count == max_handlers;
    handler_count = (uint8_t)(handler_count + !full);
    return -full;
}

void
exit(int status)
{
    // A handler that calls exit itself goes on with the ones left.
    while (handler_count != 0)
        handlers[--handler_count]();
    dos_flush_streams();
    dos_exit(status);
}

void
_Exit(int status)
{
    dos_exit(status);
}
