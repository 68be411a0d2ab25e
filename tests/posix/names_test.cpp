// Names as only POSIX takes them: a program's name is the bracket form only
// when it is "[" itself.
// SPDX-License-Identifier: ISC
#include <gtest/gtest.h>

#include "rows.h"

namespace {

TEST(BracketForm, OtherNamesAreTheOrdinaryForm)
{
    for (std::string name : {"/usr/bin/[", "./[", "[.exe", "[[", "verit"})
        check({
            {{"x", "]"}, 1, "argument expected\n"},
            {{"]"}, 0},
        }, named(name));
}

} // namespace
