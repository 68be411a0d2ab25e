// Unpacking the texts the compiler packed (the form is in packed_text.h).
// SPDX-License-Identifier: ISC
#include "packed_text.h"

void
unpack_text(const unsigned char *codes, char *text)
{
    for (;;) {
        unsigned code = *codes++;
        if (code < 0x80) {
            *text++ = (char)code;
            if (code == 0)
                return;
            continue;
        }
        unsigned distance = (code & 3) << 8 | *codes++;
        // A repeat may overlap the bytes it makes, so it goes a byte at a time.
        const char *from = text - distance - 1;
        for (unsigned length = (code >> 2 & 31) + 3; length > 0; --length)
            *text++ = *from++;
    }
}
