// Unpacking the texts the compiler packed (the form is in packed_text.h).
// SPDX-License-Identifier: ISC
#include "packed_text.h"

void
unpack_text(const unsigned char *codes, char *text)
{
    for (;;) {
        // A byte below 80h is copied from the codes themselves.
        unsigned code = *codes++;
        const char *from = reinterpret_cast<const char *>(codes) - 1;
        unsigned length = 1;
        if (code >= 0x80) {
            from = text - ((code & 3) << 8 | *codes++) - 1;
            length = (code >> 2 & 31) + 3;
        }
        // A repeat may overlap the bytes it makes, so it goes a byte at a time.
        do
            *text++ = *from++;
        while (--length > 0);
        if (code == 0)
            return;
    }
}
