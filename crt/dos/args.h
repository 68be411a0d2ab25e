// The argument vector a DOS program is given: element 0 and the words of
// its command line, split, unquoted and expanded (args.cpp has the rules).
// The splitter makes no DOS call: it reads @FILE words and wildcards
// through the file layer below, which args_files.cpp answers with INT 21h
// and a test with files of its own.
// SPDX-License-Identifier: ISC
#pragma once

#include <stddef.h>

/// Free memory, aligned for pointers: the vector grows from NEXT up, the
/// texts of @FILE words and the names of wildcards from LIMIT down.
struct arg_space {
    char *next;
    char *limit;
};

enum : int {
    args_too_long = -1,        // the vector does not fit in the space
    args_nested_too_deeply = -2,  // @FILE words nested beyond the limit
};

/// How many @FILE words may be open within one another.
constexpr int args_max_nesting = 8;

/// Build the vector in SPACE from TEXT, LENGTH bytes that are split in
/// place (so one byte more must be writable). Element 0 is the path
/// PROGRAM, as given; or, when TEXT is a WHOLE_LINE, its first word.
/// Returns the count of elements in *ARGV (ended by a null), or one of the
/// errors above; even then *ARGV begins with element 0 when the space held
/// its pointer. The words stay where they were split.
int build_arguments(arg_space *space, char *program, char *text,
                    size_t length, int whole_line, char ***argv);

/// The program's path as element 0 shows it: A-Z lower-cased and "\"
/// written as "/", in place.
void args_convert_name(char *program);
/// The runtime converts element 0, when it is the program's path, once,
/// before the first write of a stream: most runs print nothing.
void dos_convert_program();

// ---- The file layer ----

/// Read the whole file NAME into BUF, which holds SIZE bytes: its length,
/// -1 when it does not open or is a device, -2 when it fills them (the
/// splitter wants a byte after the text).
long args_read_file(const char *name, char *buf, size_t size);
/// The first or the next name matching PATTERN (the long one where the
/// volume keeps long names), not counting hidden and system files, or null
/// when there is none more. The name stays until the next search.
const char *args_find_first(const char *pattern);
const char *args_find_next();
/// The end of a search left before its last name: the system may hold one
/// open until then.
void args_find_end();
