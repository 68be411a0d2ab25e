// The 64-bit division helpers the compiler calls for 64-bit "/" and "%",
// which the 386 has no instruction for.
// SPDX-License-Identifier: ISC
#include <stdint.h>

extern "C" {
uint64_t __udivdi3(uint64_t n, uint64_t d);
uint64_t __umoddi3(uint64_t n, uint64_t d);
int64_t __divdi3(int64_t n, int64_t d);
int64_t __moddi3(int64_t n, int64_t d);
}

// Long division a bit at a time, unless both fit in 32 bits. A zero
// divisor faults as the processor's own division does.
static uint64_t
divide(uint64_t n, uint64_t d, uint64_t *remainder)
{
    if ((n >> 32) == 0 && (d >> 32) == 0) {
        uint32_t n32 = (uint32_t)n;
        uint32_t d32 = (uint32_t)d;
        *remainder = n32 % d32;
        return n32 / d32;
    }
    uint64_t q = 0;
    uint64_t r = 0;
    for (int bit = 63; bit >= 0; --bit) {
        r = (r << 1) | ((n >> bit) & 1u);
        if (r >= d) {
            r -= d;
            q |= (uint64_t)1 << bit;
        }
    }
    *remainder = r;
    return q;
}

static uint64_t
magnitude(int64_t v)
{
    return v < 0 ? 0u - (uint64_t)v : (uint64_t)v;
}

uint64_t
__udivdi3(uint64_t n, uint64_t d)
{
    uint64_t r;
    return divide(n, d, &r);
}

uint64_t
__umoddi3(uint64_t n, uint64_t d)
{
    uint64_t r;
    divide(n, d, &r);
    return r;
}

// The quotient is rounded towards zero; the remainder takes the dividend's
// sign.
int64_t
__divdi3(int64_t n, int64_t d)
{
    uint64_t r;
    uint64_t q = divide(magnitude(n), magnitude(d), &r);
    return (int64_t)((n < 0) != (d < 0) ? 0u - q : q);
}

int64_t
__moddi3(int64_t n, int64_t d)
{
    uint64_t r;
    divide(magnitude(n), magnitude(d), &r);
    return (int64_t)(n < 0 ? 0u - r : r);
}
