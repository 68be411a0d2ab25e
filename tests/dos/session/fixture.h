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
    // Every attribute cleared: mtools sets the archive bit on the others.
    {"PLAIN.TXT", "x", "-a"},
    {"HIDDEN.TXT", "x", "+h"},
    {"SYSTEM.TXT", "x", "+s"},
    {"SUB", nullptr},
    {"SUB\\PROG.EXE", "x"},
    {"RODIR", nullptr, "+r"},
    {"PROG.EXE", "x"},
    {"TOOL.BAT", "@echo off\r\n"},
    // Named like a batch file, but without the dot.
    {"TOOLBAT", "x"},
    {"TOOL.SH", "x"},
    {"NOTES.TXT", "x"},
    {"DCOM.COM", nullptr},
    {"DCOM.EXE", "x"},
    // A .COM program, one that only returns.
    {"PROGS", nullptr},
    {"PROGS\\PROG.COM", "\xc3"},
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
    // Pairs whose later file leads in one part of the date or the time and
    // may trail in the smaller ones: month ends as the last two seconds of
    // a month (Lyymm) and the first of the next (Fyymm), in a common year,
    // the leap year 2024 and across both years' ends. In the root folder:
    // in a folder of three clusters, DOSBox's searches after some of the
    // session's runs missed the entries past its first cluster.
    {"L2302", "x", "", "2023-02-28 23:59:58"},
    {"F2303", "x", "", "2023-03-01 00:00:00"},
    {"L2312", "x", "", "2023-12-31 23:59:58"},
    {"F2401", "x", "", "2024-01-01 00:00:00"},
    {"L2401", "x", "", "2024-01-31 23:59:58"},
    {"F2402", "x", "", "2024-02-01 00:00:00"},
    {"L2402", "x", "", "2024-02-29 23:59:58"},
    {"F2403", "x", "", "2024-03-01 00:00:00"},
    {"L2403", "x", "", "2024-03-31 23:59:58"},
    {"F2404", "x", "", "2024-04-01 00:00:00"},
    {"L2404", "x", "", "2024-04-30 23:59:58"},
    {"F2405", "x", "", "2024-05-01 00:00:00"},
    {"L2405", "x", "", "2024-05-31 23:59:58"},
    {"F2406", "x", "", "2024-06-01 00:00:00"},
    {"L2406", "x", "", "2024-06-30 23:59:58"},
    {"F2407", "x", "", "2024-07-01 00:00:00"},
    {"L2407", "x", "", "2024-07-31 23:59:58"},
    {"F2408", "x", "", "2024-08-01 00:00:00"},
    {"L2408", "x", "", "2024-08-31 23:59:58"},
    {"F2409", "x", "", "2024-09-01 00:00:00"},
    {"L2409", "x", "", "2024-09-30 23:59:58"},
    {"F2410", "x", "", "2024-10-01 00:00:00"},
    {"L2410", "x", "", "2024-10-31 23:59:58"},
    {"F2411", "x", "", "2024-11-01 00:00:00"},
    {"L2411", "x", "", "2024-11-30 23:59:58"},
    {"F2412", "x", "", "2024-12-01 00:00:00"},
    {"L2412", "x", "", "2024-12-31 23:59:58"},
    {"F2501", "x", "", "2025-01-01 00:00:00"},
    // A later day at an earlier hour, the next day, a later month on an
    // earlier day; steps of 2 s, 10 s, 10 min and an hour within a day.
    {"EVENING", "x", "", "2024-06-01 20:00:00"},
    {"MORNING", "x", "", "2024-06-02 08:00:00"},
    {"JUN15", "x", "", "2024-06-15 12:00:00"},
    {"JUN16", "x", "", "2024-06-16 12:00:00"},
    {"MAY20", "x", "", "2024-05-20 12:00:00"},
    {"JUN10", "x", "", "2024-06-10 12:00:00"},
    {"SEC2A", "x", "", "2024-06-01 12:00:30"},
    {"SEC2B", "x", "", "2024-06-01 12:00:32"},
    {"SEC10A", "x", "", "2024-06-01 12:00:58"},
    {"SEC10B", "x", "", "2024-06-01 12:01:08"},
    {"MIN10A", "x", "", "2024-06-01 12:25:00"},
    {"MIN10B", "x", "", "2024-06-01 12:35:00"},
    {"HOUR1A", "x", "", "2024-06-01 12:00:00"},
    {"HOUR1B", "x", "", "2024-06-01 13:00:00"},
    // Two seconds before SEC2A: the two-second count's low bit apart.
    {"SEC28", "x", "", "2024-06-01 12:00:28"},
    // A base name that begins with a device's.
    {"NULLS.TXT", "x"},
    // A response file whose last word ends in a backslash, no line end.
    {"BSEND.RSP", "= x\\"},
    // Response files within one another: R1 to R9, the last with words.
    {"DEEP", nullptr},
    {"DEEP\\R1.RSP", "@R2.RSP\r\n"},
    {"DEEP\\R2.RSP", "@R3.RSP\r\n"},
    {"DEEP\\R3.RSP", "@R4.RSP\r\n"},
    {"DEEP\\R4.RSP", "@R5.RSP\r\n"},
    {"DEEP\\R5.RSP", "@R6.RSP\r\n"},
    {"DEEP\\R6.RSP", "@R7.RSP\r\n"},
    {"DEEP\\R7.RSP", "@R8.RSP\r\n"},
    {"DEEP\\R8.RSP", "@R9.RSP\r\n"},
    {"DEEP\\R9.RSP", "3 -lt 5\r\n"},
    // Files whose long names begin with a dot (long_names below).
    {"DOTS", nullptr},
    {"DOTS\\DOTA~1", "x"},
    {"DOTS\\BAT~1", "@echo off\r\n"},
    // The folder whose files have long names on the simulated long-name
    // volume (long_names below); on DOS alone, their 8.3 names.
    {"LONG", nullptr},
    {"LONG\\LONGNA~1.TEX", "some text\r\n"},
    {"LONG\\TOOLSH~1.BAT", "@echo off\r\n"},
    {"LONG\\LONGFO~1", nullptr},
    {"LONG\\LONGFO~1\\INSIDE.TXT", "x"},
    {"LONG\\LONGAR~1.RSP", "x \"a b\" z\r\n"},
    {"LONG\\PLAIN.TXT", "x"},
};

// The long names the tests' launcher gives A:'s files when a case asks
// for a long-name volume (tests/dos/launcher/long_names.cpp): each for the
// 8.3 name it stands for, in any folder. Other names are their 8.3 names
// alone.
struct long_name {
    const char *alias;
    const char *name;
};
constexpr long_name long_names[] = {
    {"LONGNA~1.TEX", "Long Name.text"},
    {"TOOLSH~1.BAT", "tool.sh.bat"},
    {"LONGFO~1", "Long Folder"},
    {"LONGAR~1.RSP", "Long Args.rsp"},
    {"DOTA~1", ".a"},
    {"BAT~1", ".bat"},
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
// space, or more than it holds; one-letter words fit the vector or are too
// many for it.
constexpr unsigned long_line_word = 44;
constexpr made_entry made_image[] = {
    {"HUGE.RSP", "", " ", 60000, ""},
    {"L4094.RSP", "x ", "w", 4094 - long_line_word, " z"},
    {"L4095.RSP", "x ", "w", 4095 - long_line_word, " z"},
    {"L5000.RSP", "x ", "w", 5000 - long_line_word, " z"},
    {"L9000.RSP", "x ", "w", 9000 - long_line_word, " z"},
    {"L40000.RSP", "x ", "w", 40000 - long_line_word, " z"},
    {"PAD.RSP", "", " ", 34000, ""},
    // Words at both ends of a file larger than 32 KiB.
    {"ENDS.RSP", "3 -lt", " ", 34000, "5"},
    {"FITS.RSP", "", "x ", 8000, ""},
    {"MANY.RSP", "", "x ", 12000, ""},
};

// B:, a disk with no free cluster: FULL.TXT fills it to the last byte.
constexpr const char full_file[] = "B:\\FULL.TXT";

// C:, beside the session's own files: a file for the same-file rows.
constexpr const char drive_c_file[] = "X.TXT";

} // namespace dos_fixture
