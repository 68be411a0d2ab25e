// The DOS runtime's 64-bit division helpers, built on this machine and
// called by name: quotients round towards zero and remainders take the
// dividend's sign, over the whole range, through the 32-bit shortcut and
// the long division alike.
// SPDX-License-Identifier: ISC
#include <stdint.h>

#include <gtest/gtest.h>

extern "C" {
uint64_t __udivdi3(uint64_t n, uint64_t d);
uint64_t __umoddi3(uint64_t n, uint64_t d);
int64_t __divdi3(int64_t n, int64_t d);
int64_t __moddi3(int64_t n, int64_t d);
}

TEST(DosDivide, AgainstTheMachinesDivision)
{
    const int64_t values[] = {
        0, 1, 2, 3, 7, 10, 86400, 1000000007, 0x7fffffff, 0x80000000LL,
        0xffffffffLL, 0x100000000LL, 0x123456789abcdefLL, INT64_MAX,
        -1, -2, -7, -86400, -0x80000000LL, -0x100000001LL, INT64_MIN + 1,
        INT64_MIN,
    };
    for (int64_t n : values) {
        for (int64_t d : values) {
            if (d == 0)
                continue;
            SCOPED_TRACE(testing::Message() << n << " / " << d);
            uint64_t un = (uint64_t)n;
            uint64_t ud = (uint64_t)d;
            EXPECT_EQ(__udivdi3(un, ud), un / ud);
            EXPECT_EQ(__umoddi3(un, ud), un % ud);
            if (n == INT64_MIN && d == -1)
                continue;  // overflows, as the division it stands for
            EXPECT_EQ(__divdi3(n, d), n / d);
            EXPECT_EQ(__moddi3(n, d), n % d);
        }
    }
}
