// The long-name rows that every long-name DOS answers alike: the
// launcher's simulated volume and DOSBox-X's own, on an image and on a
// mounted folder. Each runs in A:\LONG (long_names in session/fixture.h).
// SPDX-License-Identifier: ISC
#pragma once

#include <string>
#include <vector>

#include "rows.h"

struct long_name_case {
    std::vector<std::string> args;
    int with_long_names;
    int without;
};

// Vectors passed in CMDLINE, and their statuses with long names and
// without (DOS's 8.3 names alone).
inline const std::vector<long_name_case> long_name_cases = {
    {{"-f", "Long Name.text"}, 0, 1},
    {{"-f", "LONG NAME.TEXT"}, 0, 1},
    {{"-s", "Long Name.text"}, 0, 1},
    {{"-r", "Long Name.text"}, 0, 1},
    {{"-w", "Long Name.text"}, 0, 1},
    {{"-f", "LONGNA~1.TEX"}, 0, 0},
    {{"-f", "Long Name.txt"}, 1, 1},
    {{"-d", "Long Folder"}, 0, 1},
    {{"-f", "Long Folder\\INSIDE.TXT"}, 0, 1},
    {{"-f", "a:/long/long folder/inside.txt"}, 0, 1},
    {{"-f", "PLAIN.TXT"}, 0, 0},
    {{"-c", "Long Folder\\NUL"}, 0, 1},
    {{"-x", "tool.sh"}, 0, 1},
    {{"-x", "tool.sh.bat"}, 0, 1},
    {{"-x", "Long Name.text"}, 1, 1},
    {{"-x", "Long Folder"}, 0, 1},
    {{"Long Name.text", "-ef", "LONGNA~1.TEX"}, 0, 1},
    {{"long name.TEXT", "-ef", "A:\\LONG\\Long Name.text"}, 0, 1},
    {{"Long Folder\\..\\Long Name.text", "-ef", "A:LONGNA~1.TEX"}, 0, 1},
    {{"Long Folder", "-ef", "LONGFO~1"}, 0, 1},
    {{"Long Name.text", "-ef", "PLAIN.TXT"}, 1, 1},
    {{"Long Name.text", "-nt", "A:\\OLD.TXT"}, 0, 1},
    {{"-f", "B:\\FULL.TXT"}, 0, 0},
    {{"-s", "B:FULL.TXT"}, 0, 0},
    {{"-w", "B:\\FULL.TXT"}, 0, 0},
    {{"-d", "B:\\"}, 0, 0},
    {{"-c", "B:\\NUL"}, 0, 0},
    {{"B:\\FULL.TXT", "-ef", "b:full.txt"}, 0, 0},
    {{"-f", "B:\\Full Text.txt"}, 1, 1},
    // Long names that begin with a dot; one is only an extension.
    {{"-f", "..\\DOTS\\.a"}, 0, 1},
    {{"-x", "..\\DOTS\\.bat"}, 0, 1},
};

// Tails typed in A:\LONG on a long-name volume: the command line's
// wildcards and @FILE.
inline const std::vector<row> long_names_typed = {
    // A folder that is not there has no names to give.
    {{" x NOPE\\*.TXT z"}, 1, "NOPE\\*.TXT: binary operator expected\n"},
    {{" x *.text z"}, 1, "Long Name.text: binary operator expected\n"},
    {{" x LONGNA* z"}, 1, "Long Name.text: binary operator expected\n"},
    {{" x tool.sh.* z"}, 1, "tool.sh.bat: binary operator expected\n"},
    {{" x \"Long Folder\"\\I*.TXT z"}, 1,
     "Long Folder\\INSIDE.TXT: binary operator expected\n"},
    {{" x P*.TXT z"}, 1, "PLAIN.TXT: binary operator expected\n"},
    {{" x *.none z"}, 1, "*.none: binary operator expected\n"},
    {{" Long*"}, 1, "Long Folder: binary operator expected\n"},
    {{" @\"Long Args.rsp\""}, 1, "a b: binary operator expected\n"},
    {{" @LONGAR~1.RSP"}, 1, "a b: binary operator expected\n"},
    // Of the names that begin with a dot, only "." and ".." are left out.
    {{" -n ..\\DOTS\\*"}, 1, "..\\DOTS\\.a: binary operator expected\n"},
    {{" ..\\DOTS\\.b* = ..\\DOTS\\.bat"}, 0},
};
