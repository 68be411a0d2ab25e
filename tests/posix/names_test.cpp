// Names as only POSIX takes them: a program's name is the bracket form only
// when it is "[" itself, and a file name may hold any byte but "/" and NUL,
// newlines and bytes of no character set among them.
// SPDX-License-Identifier: ISC
#include <gtest/gtest.h>

#include "rows.h"
#include "support.h"

namespace {

TEST(BracketForm, OtherNamesAreTheOrdinaryForm)
{
    for (std::string name : {"/usr/bin/[", "./[", "[.exe", "[[", "verit"})
        check({
            {{"x", "]"}, 1, "argument expected\n"},
            {{"]"}, 0},
        }, named(name));
}

TEST(FileNames, NewlinesInvalidUtf8AndLeadingDashes)
{
    temp_folder dir("names");
    for (const char *name : {"a\nb", "\n", "\xff\xfe\xfd", "\xc3\x28", "-f",
                             "-", "--help", "-a", "!"})
        make_file(dir.at(name), "", 0644);
    run_options o;
    o.cwd = dir.path();
    check({
        {{"-f", "a\nb"}, 0},
        {{"-f", "\n"}, 0},
        {{"-e", "a\nc"}, 1},
        {{"-f", "\xff\xfe\xfd"}, 0},
        {{"-s", "\xc3\x28"}, 1},
        {{"-f", "-f"}, 0},
        {{"-e", "-"}, 0},
        {{"-f", "--help"}, 0},
        {{"-f", "-a"}, 0},
        {{"-f", "!"}, 0},
        {{"-x", "-f"}, 1},
        {{"-f", "-f", "-a", "-f", "--help"}, 0},
        {{"a\nb", "-ef", "a\nb"}, 0},
        {{"-f", "-ef", "-"}, 1},
        {{"-a", "-ef", "-a"}, 0},
        {{"-l", "\xff\xfe\xfd", "-eq", "3"}, 0},
        {{"-l", "\xc3\xa9", "-eq", "2"}, 0},
        // A diagnostic names the element as it is, newline and all.
        {{"x", "a\nb", "z"}, 1, "a\nb: binary operator expected\n"},
        {{"\xff", "\xc3\x28", "z"}, 1, "\xc3\x28: binary operator expected\n"},
    }, o);
}

} // namespace
