// The files of the DOS sessions' drives: A: a FAT floppy image with the
// attributes, times and names the DOS table asks about, B: a full one.
// A FAT image answers as DOS does; a host folder mounted as a drive never
// reports read-only or hidden and gives a folder a size of 4096.
// SPDX-License-Identifier: ISC
#pragma once

namespace dos_fixture {

struct entry {
    const char *path;     // on the image, "SUB\\PROG.EXE"
    const char *content;  // null for a folder
    const char *attributes = "";  // mattrib's flags: "+r", "+h", "+s"
    // The modification time, local, "YYYY-MM-DD HH:MM:SS"; null: the
    // image's default, 2024-06-01 12:00:00.
    const char *time = nullptr;
};

// The batch file run by COMMAND.COM: each numbered line is echoed in one
// outcome only. (It redirects nothing: after a line with "> NUL" DOSBox's
// shell sends stdout to CON, not back where it pointed.)
constexpr const char batch_file[] =
    "@echo off\r\n"
    "verit abc = abc\r\n"
    "if errorlevel 1 echo 1 false\r\n"
    "if not errorlevel 1 echo 1 true\r\n"
    "verit abc = abd\r\n"
    "if errorlevel 1 echo 2 false\r\n"
    "if not errorlevel 1 echo 2 true\r\n"
    "verit 3 -lt 5 -a -f t.bat\r\n"
    "if not errorlevel 1 echo 3 true\r\n"
    "verit \"a b\" = \"a b\"\r\n"
    "if not errorlevel 1 echo 4 true\r\n"
    "verit -x tool\r\n"
    "if not errorlevel 1 echo 5 true\r\n"
    "verit -w ro.txt\r\n"
    "if errorlevel 1 echo 6 false\r\n"
    "verit -t 1\r\n"
    "if errorlevel 1 echo 7 false\r\n"
    "verit -c NUL\r\n"
    "if not errorlevel 1 echo 8 true\r\n"
    "verit x y\r\n"
    "if errorlevel 1 echo 9 false\r\n";

// A:, the fixture image, in the order its directory holds them.
constexpr entry fixture_image[] = {
    {"X.TXT", "some bytes\r\n"},
    {"EMPTY.TXT", ""},
    {"RO.TXT", "x", "+r"},
    {"HIDDEN.TXT", "x", "+h"},
    {"SYSTEM.TXT", "x", "+s"},
    {"SUB", nullptr},
    {"SUB\\PROG.EXE", "x"},
    {"RODIR", nullptr, "+r"},
    {"PROG.EXE", "x"},
    {"TOOL.BAT", "@echo off\r\n"},
    {"TOOL.SH", "x"},
    {"NOTES.TXT", "x"},
    {"DCOM.COM", nullptr},
    {"DCOM.EXE", "x"},
    {"OLD.TXT", "x", "", "2000-01-01 12:00:00"},
    {"NEW.TXT", "x", "", "2020-01-01 12:00:00"},
    // One second apart: the same two-second step of a FAT time.
    {"EVEN.TXT", "x", "", "2010-01-01 12:00:00"},
    {"ODD.TXT", "x", "", "2010-01-01 12:00:01"},
    // Response files: @NAME stands for their words.
    {"ARGS.RSP", "x \"a b\" z\r\n"},
    {"NEST.RSP", "@ARGS.RSP\r\n"},
    {"LINES.RSP", "-l\r\n\"a b\"\r\n-eq\r\n3\r\n"},
    {"CTRLZ.RSP", "3 -lt 5\r\n\x1a" "junk\r\n"},
    {"SELF.RSP", "@SELF.RSP"},
    {"WILD", nullptr},
    {"WILD\\A1.TXT", "x"},
    {"WILD\\A2.TXT", "x"},
    {"WILD\\B1.TXT", "x"},
    {"WILD\\NOEXT", "x"},
    {"T.BAT", batch_file},
};

// Files of A: made of a unit repeated, too large to write out: HEAD, UNIT
// COUNT times, then TAIL. They go on the image first, before those above.
struct made_entry {
    const char *path;
    const char *head;
    const char *unit;
    unsigned count;
    const char *tail;
};

// A long word between "x" and "z" makes a diagnostic line of 44 bytes more
// under element 0 "c:/bin/verit.exe"; blanks fill more than half the free
// space; one-letter words fit the vector or are too many for it.
constexpr unsigned long_line_word = 44;
constexpr made_entry made_image[] = {
    {"L4094.RSP", "x ", "w", 4094 - long_line_word, " z"},
    {"L4095.RSP", "x ", "w", 4095 - long_line_word, " z"},
    {"L5000.RSP", "x ", "w", 5000 - long_line_word, " z"},
    {"L9000.RSP", "x ", "w", 9000 - long_line_word, " z"},
    {"L40000.RSP", "x ", "w", 40000 - long_line_word, " z"},
    {"PAD.RSP", "", " ", 34000, ""},
    {"FITS.RSP", "", "x ", 8000, ""},
    {"MANY.RSP", "", "x ", 12000, ""},
};

// B:, a disk with no free cluster: FULL.TXT fills it to the last byte.
constexpr const char full_file[] = "B:\\FULL.TXT";

// C:, beside the session's own files: a file for the same-file rows.
constexpr const char drive_c_file[] = "X.TXT";

} // namespace dos_fixture
