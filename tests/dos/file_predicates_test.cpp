// DOS file predicates: devices, access, kinds, times, -x, long names.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos_suite.h"
#include "long_name_rows.h"
#include "rows.h"
#include "run_dos.h"
#include "support.h"

namespace {

// The drives: A: the fixture image (session/fixture.h), B: a full disk,
// C: the session's own folder. The DOS calls a run makes are read from a
// trace of them that the launcher keeps.

// Vectors passed in CMDLINE under "verit", run in a DOS folder; on A:,
// again with A: a long-name volume, where each answer is the same, as
// each known long-name DOS answers a search in a missing folder: "path
// not found" or "no more files".
void
check_in(const std::string &cwd, const std::vector<row> &rows)
{
    SCOPED_TRACE("in " + cwd);
    dos_options d = in_folder(cwd);
    check(rows, {}, under_dos(d));
    if (cwd.rfind("A:", 0) != 0)
        return;
    d.long_names = true;
    for (bool no_more_files : {false, true}) {
        SCOPED_TRACE(no_more_files ? "A: a long-name volume, 12h"
                                   : "A: a long-name volume, 3");
        d.long_names_12h = no_more_files;
        check(rows, {}, under_dos(d));
    }
}

// Devices are character devices, in any folder and any case; NUL is no
// file and no folder.
TEST(Dos, Devices)
{
    check_in("A:\\", {
        {{"-c", "NUL"}, 0},
        {{"-c", "nul"}, 0},
        {{"-c", "CON"}, 0},
        {{"-c", "A:\\SUB\\NUL"}, 0},
        {{"-c", "nul.txt"}, 0},
        {{"-c", "A:\\SUB\\Con.X"}, 0},
        {{"-e", "NUL"}, 0},
        {{"-f", "NUL"}, 1},
        {{"-d", "NUL"}, 1},
        {{"-s", "NUL"}, 1},
        {{"-c", "X.TXT"}, 1},
        {{"-c", "SUB"}, 1},
        {{"-c", "missing"}, 1},
        {{"-c", ""}, 1},
    });
    // Each look at a device gives back its handle: a run has 20.
    std::vector<std::string> twenty = {"-c", "NUL"};
    for (int i = 1; i < 20; ++i)
        twenty.insert(twenty.end(), {"-a", "-c", "NUL"});
    check_in("A:\\", {{twenty, 0}});
    // With stdin closed DOS gives NUL handle 0.
    run_options no_stdin;
    no_stdin.close_stdin = true;
    SCOPED_TRACE("stdin closed");
    check({{{"-c", "NUL"}, 0}, {{"-f", "NUL"}, 1}}, no_stdin,
          under_dos(in_folder("A:\\")));
}

// A base name that only begins with a device's is no device's: its
// attributes answer alone, with no search of its entry.
TEST(Dos, DeviceNamesComparedWhole)
{
    dos_options d = in_folder("A:\\");
    d.trace = true;
    check({{{"-f", "NULLS.TXT"}, 0}, {{"-d", "NULLS.TXT"}, 1}}, {},
          under_dos(d, [](const dos_result &r) {
              EXPECT_EQ(calls_of(r, 0x4e00), 0u) << shown_calls(r);
          }));
}

// Only the console is a terminal: NUL is a character device, not one.
TEST(Dos, TerminalIsTheConsole)
{
    dos_options to_file;
    to_file.stdout_file = "C:\\T1.OUT";
    {
        SCOPED_TRACE("stdout to C:\\T1.OUT");
        check({{{"-t", "1"}, 1}, {{"-t"}, 1}}, {}, under_dos(to_file));
    }
    run_options to_nul;
    to_nul.stdout_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(to_nul.stdout_fd, 0);
    {
        SCOPED_TRACE("stdout to NUL");
        check({{{"-t", "1"}, 1}, {{"-c", "NUL", "-a", "!", "-t"}, 0}},
              to_nul);
    }
    close(to_nul.stdout_fd);

    pty_pair pty;
    ASSERT_TRUE(pty.open_pair()) << strerror(errno);
    run_options on_console;
    on_console.stdout_fd = pty.slave;  // CON, under DOS
    {
        SCOPED_TRACE("stdout on CON, stdin NUL, stderr a file");
        check({{{"-t", "1"}, 0}, {{"-t", "0"}, 1}, {{"-t", "2"}, 1}},
              on_console);
    }
    dos_options console_in;
    console_in.stdin_console = true;
    SCOPED_TRACE("stdin on CON");
    check({
        {{"-t", "0"}, 0},
        // A DOS handle is 16 bits: 65536 is no other name for handle 0.
        {{"-t", "65536"}, 1},
    }, {}, under_dos(console_in));
}

// -r: it exists; -w: it exists and is not read-only, or is a folder.
TEST(Dos, AccessByDosRules)
{
    check_in("A:\\", {
        {{"-w", "RO.TXT"}, 1},
        {{"-w", "ro.txt"}, 1},
        {{"-r", "RO.TXT"}, 0},
        {{"-w", "X.TXT"}, 0},
        {{"-w", "PLAIN.TXT"}, 0},
        {{"-w", "HIDDEN.TXT"}, 0},
        {{"-w", "SUB"}, 0},
        {{"-w", "RODIR"}, 0},
        {{"-r", "RODIR"}, 0},
        {{"-w", "NUL"}, 0},
        {{"-r", "missing"}, 1},
        {{"-w", "missing"}, 1},
        // A folder of the host is never read-only.
        {{"-w", "C:\\X.TXT"}, 0},
    });
}

// An empty name is no file, wherever the run is.
TEST(Dos, EmptyNameIsNoFile)
{
    for (const char *cwd : {"A:\\", "A:\\SUB", "C:\\EMPTY", "C:\\"})
        check_in(cwd, {
            {{"-r", ""}, 1},
            {{"-w", ""}, 1},
            {{"-x", ""}, 1},
        });
}

// Kinds and sizes from the directory entry, hidden and system files
// included; a name with a wildcard names no file.
TEST(Dos, FileKinds)
{
    check_in("A:\\", {
        {{"-f", "X.TXT"}, 0},
        {{"-f", "x.txt"}, 0},
        {{"-e", "HIDDEN.TXT"}, 0},
        {{"-f", "SYSTEM.TXT"}, 0},
        // Hidden and system files have their sizes too.
        {{"-s", "HIDDEN.TXT"}, 0},
        {{"-s", "SYSTEM.TXT"}, 0},
        {{"-d", "SUB"}, 0},
        {{"-d", "SUB\\"}, 0},
        {{"-d", "sub/"}, 0},
        {{"-d", "RODIR"}, 0},
        {{"-f", "SUB"}, 1},
        {{"-d", "X.TXT"}, 1},
        {{"-d", "."}, 0},
        {{"-d", "\\"}, 0},
        {{"-d", "A:\\"}, 0},
        {{"-d", "C:\\"}, 0},
        {{"-s", "X.TXT"}, 0},
        {{"-s", "EMPTY.TXT"}, 1},
        {{"-e", "EMPTY.TXT"}, 0},
        {{"-s", "SUB"}, 1},  // a FAT folder's entry has size 0
        {{"-e", "missing"}, 1},
        {{"-e", "*"}, 1},
        {{"-e", "*.*"}, 1},
        {{"-f", "X.TX?"}, 1},
        {{"-d", "SU?"}, 1},
    });
    check_in("A:\\SUB", {{{"-d", ".."}, 0}, {{"-f", "PROG.EXE"}, 0}});
}

// A name DOS has no attributes for is missing, whatever a search in it
// would answer; only a root has none and is a folder.
TEST(Dos, MissingNamesStayMissing)
{
    check_in("A:\\", {
        {{"-e", "NOSUCH"}, 1},
        {{"-d", "NOSUCH"}, 1},
        {{"-d", "NOSUCH\\"}, 1},
        {{"-e", "NOPE\\X"}, 1},
        {{"-d", "A:\\NOPE\\X"}, 1},
        {{"-e", "No Such Long Name"}, 1},
        {{"-x", "NOSUCH"}, 1},
        {{"-w", "NOSUCH"}, 1},
        {{"X.TXT", "-nt", "NOSUCH"}, 1},
        {{"NOSUCH", "-ot", "X.TXT"}, 1},
        {{"-e", "A:"}, 0},
        {{"-d", "A:."}, 0},
        {{"-d", "\\."}, 0},
        {{"-d", "A:\\SUB\\.."}, 0},
    });
    check_in("A:\\SUB", {
        {{"-d", ".."}, 0},
        {{"-d", "..\\"}, 0},
        {{"-e", "..\\NOSUCH"}, 1},
        {{"-d", "."}, 0},
        {{"-d", "A:"}, 0},
        {{"-d", ".\\"}, 0},
        {{"-d", "..\\SUB\\"}, 0},
    });
}

// One identity owns every file; there are no mode bits, links, sockets,
// pipes or block devices.
TEST(Dos, OneIdentity)
{
    std::vector<row> rows;
    for (const char *op : {"-O", "-G"}) {
        for (const char *name : {"X.TXT", "RO.TXT", "SUB", "NUL"})
            rows.push_back({{op, name}, 0});
        rows.push_back({{op, "missing"}, 1});
    }
    for (const char *op : {"-u", "-g", "-k", "-S", "-p", "-b", "-L", "-h"})
        for (const char *name : {"X.TXT", "SUB", "NUL", "SYSTEM.TXT"})
            rows.push_back({{op, name}, 1});
    check_in("A:\\", rows);
}

// Times from the directory entry, in two-second steps.
TEST(Dos, Times)
{
    check_in("A:\\", {
        {{"NEW.TXT", "-nt", "OLD.TXT"}, 0},
        {{"OLD.TXT", "-ot", "NEW.TXT"}, 0},
        {{"OLD.TXT", "-nt", "NEW.TXT"}, 1},
        {{"NEW.TXT", "-ot", "OLD.TXT"}, 1},
        {{"NEW.TXT", "-nt", "NEW.TXT"}, 1},
        {{"EVEN.TXT", "-nt", "OLD.TXT"}, 0},
        {{"EVEN.TXT", "-ot", "NEW.TXT"}, 0},
        // One second apart is the same step.
        {{"ODD.TXT", "-nt", "EVEN.TXT"}, 1},
        {{"EVEN.TXT", "-ot", "ODD.TXT"}, 1},
        // 12:00:28 and 12:00:30 differ in the two-second count's low bit.
        {{"SEC2A", "-nt", "SEC28"}, 0},
        {{"SEC28", "-ot", "SEC2A"}, 0},
        {{"SEC28", "-nt", "SEC2A"}, 1},
        {{"NEW.TXT", "-nt", "missing"}, 1},
        {{"missing", "-ot", "NEW.TXT"}, 1},
        {{"NEW.TXT", "-nt", ""}, 1},
    });
}

// Every part of an entry's date and time counts, in its own weight: the
// later file of each pair is newer, though it may trail the earlier one in
// the smaller parts.
TEST(Dos, TimesByEveryPart)
{
    struct pair_case {
        const char *later, *earlier, *what;
    };
    const pair_case cases[] = {
        {"MORNING", "EVENING", "the next day at an earlier hour"},
        {"JUN16", "JUN15", "the next day"},
        {"JUN10", "MAY20", "a later month on an earlier day"},
        {"F2303", "L2302", "the end of February, 2023"},
        {"F2401", "L2312", "the end of 2023"},
        {"F2402", "L2401", "the end of January, 2024"},
        {"F2403", "L2402", "the end of the leap February, 2024"},
        {"F2404", "L2403", "the end of March"},
        {"F2405", "L2404", "the end of April"},
        {"F2406", "L2405", "the end of May"},
        {"F2407", "L2406", "the end of June"},
        {"F2408", "L2407", "the end of July"},
        {"F2409", "L2408", "the end of August"},
        {"F2410", "L2409", "the end of September"},
        {"F2411", "L2410", "the end of October"},
        {"F2412", "L2411", "the end of November"},
        {"F2501", "L2412", "the end of the leap year 2024"},
        {"SEC2B", "SEC2A", "2 s, 12:00:30 to 12:00:32"},
        {"SEC10B", "SEC10A", "10 s, 12:00:58 to 12:01:08"},
        {"MIN10B", "MIN10A", "10 min, 12:25 to 12:35"},
        {"HOUR1B", "HOUR1A", "an hour, 12:00 to 13:00"},
    };
    for (const pair_case &c : cases) {
        SCOPED_TRACE(c.what);
        check_in("A:\\", {
            {{c.later, "-nt", c.earlier}, 0},
            {{c.earlier, "-nt", c.later}, 1},
            {{c.earlier, "-ot", c.later}, 0},
        });
    }
}

// The same file: both exist and their full names (truenames) are one.
TEST(Dos, SameFile)
{
    check_in("C:\\", {
        {{"x.txt", "-ef", "C:\\X.TXT"}, 0},
        {{"X.TXT", "-ef", "x.txt"}, 0},
        {{"c:x.txt", "-ef", "\\X.TXT"}, 0},
        {{"C:/X.TXT", "-ef", "x.txt"}, 0},
        {{"BIN\\..\\X.TXT", "-ef", "x.txt"}, 0},
        {{"BIN", "-ef", "C:\\BIN\\."}, 0},
        {{"x.txt", "-ef", "A:\\X.TXT"}, 1},
        {{"x.txt", "-ef", "BIN\\VERIT.EXE"}, 1},
        {{"x.txt", "-ef", "missing"}, 1},
        {{"missing", "-ef", "missing"}, 1},
    });
    check_in("A:\\SUB", {
        {{"PROG.EXE", "-ef", "A:\\SUB\\PROG.EXE"}, 0},
        {{"..\\X.TXT", "-ef", "A:\\X.TXT"}, 0},
    });
}

// -x: a folder, or a file named as a program or a batch file; a name is
// also tried with .com, .exe, .bat and .btm added, unless its last part
// has a dot: these volumes keep 8.3 names only, so tool.sh is tried as it
// stands and nothing else (which only the names asked show:
// ExecutableLookupTriesInTurn). On A: as a long-name volume it is tried
// with them as well, and A:\ has no tool.sh.bat (LongNames has one).
TEST(Dos, ExecutableLookup)
{
    check_in("A:\\", {
        {{"-x", "tool"}, 0},
        {{"-x", "TOOL"}, 0},
        {{"-x", "tool.bat"}, 0},
        {{"-x", "TOOL.BAT"}, 0},
        {{"-x", "TOOLBAT"}, 1},
        {{"-x", "tool.sh"}, 1},
        {{"-x", "prog"}, 0},
        {{"-x", "PROG.EXE"}, 0},
        {{"-x", "sub\\prog"}, 0},
        {{"-x", "sub/prog"}, 0},
        {{"-x", "A:prog"}, 0},
        {{"-x", "dcom"}, 0},  // DCOM.COM is a folder, DCOM.EXE a file
        {{"-x", "SUB"}, 0},
        {{"-x", "notes"}, 1},
        {{"-x", "notes.txt"}, 1},
        {{"-x", "X.TXT"}, 1},
        {{"-x", "missing"}, 1},
        {{"-x", "NUL"}, 1},
    });
    check_in("C:\\BIN", {
        {{"-x", "verit"}, 0},
        {{"-x", "VERIT.EXE"}, 0},
        {{"-x", "verit.com"}, 1},
    });
    check_in("A:\\PROGS", {
        {{"-x", "PROG.COM"}, 0},
        {{"-x", "prog"}, 0},
    });
}

std::string
lower_ascii(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return s;
}

// A run in A:\ with its DOS calls traced: the trace must hold the whole
// run, up to its exit through AH=4Ch with its status.
void
expect_whole_trace(const dos_result &r)
{
    EXPECT_FALSE(r.calls_cut) << "the trace ran out of room";
    EXPECT_TRUE(!r.calls.empty()
                && r.calls.back().ax == (0x4c00u | (unsigned)r.status))
        << "no exit at the trace's end: " << shown_calls(r);
}

dos_options
traced_in_a()
{
    dos_options d = in_folder("A:\\");
    d.trace = true;
    return d;
}

dos_result
traced_run(const std::vector<std::string> &args)
{
    dos_result r = run_dos(args, {}, traced_in_a());
    expect_whole_trace(r);
    return r;
}

// A table's rows run so, the calls of each run then checked by ALSO.
row_runner
traced(const dos_check &also)
{
    return under_dos(traced_in_a(), [also](const dos_result &r) {
        expect_whole_trace(r);
        also(r);
    });
}

// Of the names a traced run gave DOS, those among NAMES, lower-cased and
// each once in a row: which of them it asked about, in order.
std::vector<std::string>
names_asked(const dos_result &r, const std::vector<std::string> &names)
{
    std::vector<std::string> asked;
    for (const dos_call &call : r.calls) {
        if (!call.named)
            continue;
        std::string name = lower_ascii(call.name);
        bool listed = false;
        for (const std::string &n : names)
            listed = listed || name == lower_ascii(n);
        if (listed && (asked.empty() || asked.back() != name))
            asked.push_back(name);
    }
    return asked;
}

// -x asks about the name itself; the lookup then tries it with .com, .exe,
// .bat and .btm appended and as it stands, and stops at the first that is
// a file. On these 8.3 volumes a name whose last part has a dot is tried
// as it stands only.
TEST(Dos, ExecutableLookupTriesInTurn)
{
    struct lookup_case {
        std::string name;
        int status;
        std::vector<std::string> asked;
    };
    const lookup_case cases[] = {
        {"tool", 0, {"tool", "tool.com", "tool.exe", "tool.bat"}},
        {"TOOL", 0, {"tool", "tool.com", "tool.exe", "tool.bat"}},
        {"tool.sh", 1, {"tool.sh"}},
        {"TOOL.SH", 1, {"tool.sh"}},
        {"notes.txt", 1, {"notes.txt"}},
        {"tool.bat", 0, {"tool.bat"}},
        {"toolbat", 1, {"toolbat", "toolbat.com", "toolbat.exe",
                        "toolbat.bat", "toolbat.btm", "toolbat"}},
        {"prog", 0, {"prog", "prog.com", "prog.exe"}},
        {"sub\\prog", 0, {"sub\\prog", "sub\\prog.com", "sub\\prog.exe"}},
        {"progs\\prog", 0, {"progs\\prog", "progs\\prog.com"}},
        // DCOM.COM is a folder, which is no candidate.
        {"dcom", 0, {"dcom", "dcom.com", "dcom.exe"}},
        {"missing", 1, {"missing", "missing.com", "missing.exe",
                        "missing.bat", "missing.btm", "missing"}},
    };
    for (const lookup_case &c : cases) {
        SCOPED_TRACE("-x " + c.name + " in A:\\");
        dos_result r = traced_run({"-x", c.name});
        EXPECT_EQ(r.status, c.status);
        std::vector<std::string> candidates = {c.name};
        for (const char *ext : {".com", ".exe", ".bat", ".btm"})
            candidates.push_back(c.name + ext);
        EXPECT_EQ(names_asked(r, candidates), c.asked) << shown_calls(r);
    }
}

// An empty name is no file without a word to DOS; strings and integers
// name nothing at all.
TEST(Dos, NoNameAskedWithoutAFile)
{
    check({
        {{"-e", ""}, 1},
        {{"-f", ""}, 1},
        {{"-d", ""}, 1},
        {{"-L", ""}, 1},
        {{"3", "-eq", "3"}, 0},
        {{"3", "-eq", "4"}, 1},
    }, {}, traced([](const dos_result &r) {
        for (const dos_call &call : r.calls)
            EXPECT_FALSE(call.named) << shown_calls(r);
    }));
}

// A run that ended every long-name search it began.
void
searches_ended(const dos_result &r)
{
    EXPECT_FALSE(r.searches_left_open);
}

// Where the volume keeps long names (A:, as the launcher simulates one)
// they name files for every predicate, the -x lookup tries extensions
// after a dot, and -ef compares short forms; B: says it keeps them but
// answers none of the long-name calls, so the short ones serve. Without
// long names (DOSBox alone) only the 8.3 names are there.
TEST(Dos, LongNames)
{
    std::vector<row> with_long_names, without;
    for (const long_name_case &c : long_name_cases) {
        with_long_names.push_back({c.args, c.with_long_names});
        without.push_back({c.args, c.without});
    }
    SCOPED_TRACE("in A:\\LONG");
    dos_options d = in_folder("A:\\LONG");
    check(without, {}, under_dos(d, searches_ended));
    d.long_names = true;
    for (bool no_more_files : {false, true}) {
        SCOPED_TRACE(no_more_files ? "A: a long-name volume, 12h"
                                   : "A: a long-name volume, 3");
        d.long_names_12h = no_more_files;
        check(with_long_names, {}, under_dos(d, searches_ended));
    }
    // An empty name's candidates: ".bat" is there.
    d.cwd = "A:\\DOTS";
    check({{{"-x", ""}, 0}, {{"-f", ""}, 1}}, {},
          under_dos(d, searches_ended));
}

// The command line's wildcards give long names where the volume keeps
// them, matched by the long name or the 8.3 one, and @FILE opens a file by
// its long name.
TEST(Dos, LongNamesOnTheCommandLine)
{
    dos_options d = in_folder("A:\\LONG");
    d.long_names = true;
    SCOPED_TRACE("typed in A:\\LONG, a long-name volume");
    for (bool no_more_files : {false, true}) {
        SCOPED_TRACE(no_more_files ? "12h for a missing folder" : "3 for one");
        d.long_names_12h = no_more_files;
        check(long_names_typed, typed(), typed_tail(d, searches_ended));
    }
}

// 71A0h is asked only once a name is used, once for each drive; then the
// long-name calls serve where the volume keeps long names, the short ones
// elsewhere and where the long ones are unknown (B:).
TEST(Dos, LongNameCalls)
{
    struct calls_case {
        std::vector<std::string> args;
        bool long_names;
        size_t volume_asked;  // 71A0h
        size_t long_looks;    // 714Eh or 7143h
        size_t short_looks;   // 4Eh or 4300h
    };
    const calls_case cases[] = {
        {{"3", "-eq", "3"}, true, 0, 0, 0},
        {{"-n", "Long Name.text"}, true, 0, 0, 0},
        {{"-f", "Long Name.text"}, true, 1, 1, 0},
        {{"-f", "PLAIN.TXT", "-a", "-f", "A:PLAIN.TXT", "-a", "-s",
          "Long Name.text"},
         true, 1, 3, 0},
        {{"-f", "PLAIN.TXT", "-a", "-f", "B:\\FULL.TXT"}, true, 2, 2, 1},
        {{"-f", "PLAIN.TXT", "-a", "-f", "C:\\X.TXT"}, true, 2, 1, 1},
        {{"-f", "PLAIN.TXT", "-a", "-f", "PLAIN.TXT"}, false, 1, 0, 2},
        // Z:, the last drive, keeps long names too.
        {{"-e", "Z:\\COMMAND.COM"}, true, 1, 1, 0},
        {{"-f", "PLAIN.TXT", "-a", "-e", "Z:\\COMMAND.COM"}, true, 2, 2, 0},
    };
    for (const calls_case &c : cases) {
        SCOPED_TRACE(show_args(c.args)
                     + (c.long_names ? " on a long-name volume" : ""));
        dos_options d = in_folder("A:\\LONG");
        d.trace = true;
        d.long_names = c.long_names;
        dos_result r = run_dos(c.args, {}, d);
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(r.calls_cut);
        EXPECT_EQ(calls_of(r, 0x71a0), c.volume_asked) << shown_calls(r);
        EXPECT_EQ(calls_of(r, 0x714e) + calls_of(r, 0x7143), c.long_looks)
            << shown_calls(r);
        EXPECT_EQ(calls_of(r, 0x4e00) + calls_of(r, 0x4300), c.short_looks)
            << shown_calls(r);
        EXPECT_FALSE(r.searches_left_open);
    }
}

// A name whose attributes DOS refuses (a missing file, a root) goes on to
// the search and the device check, and the one refusal answers for the
// end of the path: no second call asks again.
TEST(Dos, AttributesAskedOnce)
{
    check({
        {{"-f", "NOSUCH.TXT"}, 1},
        {{"-d", "A:\\NOPE\\X"}, 1},
        {{"-e", "A:\\"}, 0},
        {{"-d", "\\"}, 0},
    }, {}, traced([](const dos_result &r) {
        EXPECT_EQ(calls_of(r, 0x4300), 1u) << shown_calls(r);
    }));
}

// -w answers from the entry the file's search found: no call for its
// attributes follows.
TEST(Dos, WriteCheckReadsTheEntry)
{
    check({
        {{"-w", "RO.TXT"}, 1},
        {{"-w", "X.TXT"}, 0},
        {{"-w", "SUB"}, 0},
    }, {}, traced([](const dos_result &r) {
        EXPECT_EQ(calls_of(r, 0x4e00) + calls_of(r, 0x4300), 1u)
            << shown_calls(r);
        EXPECT_EQ(calls_of(r, 0x4e00), 0u) << shown_calls(r);
    }));
}

// A run of more calls than its trace holds is marked so, and answers as
// ever.
TEST(Dos, LongTraceIsMarkedCut)
{
    std::vector<std::string> args = {"-f", "X.TXT"};
    for (int i = 1; i < 600; ++i)
        args.insert(args.end(), {"-a", "-f", "X.TXT"});
    dos_result r = run_dos(args, {}, traced_in_a());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.calls_cut) << r.calls.size() << " calls kept";
}

} // namespace
