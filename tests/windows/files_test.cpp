// The file predicates of verit.exe: one identity, the kinds Windows has,
// access and the executable lookup by DOS's rules, sizes, times and names.
// SPDX-License-Identifier: ISC
#include <unistd.h>

#include <string>
#include <vector>

#include "windows_fixture.h"

#ifndef VERIT_VOLUME_PROBE
#error "VERIT_VOLUME_PROBE must name the Windows build's volume probe"
#endif

namespace {

// Every file whose status call succeeds is owned by the one identity.
TEST_F(Windows, OneIdentity)
{
    std::vector<const char *> owned = {"data", "sub", "ro", "NUL",
                                       "/etc/passwd"};
    if (geteuid() == 0) {
        make_file(at("theirs"), "x", 0644);
        ASSERT_EQ(chown(at("theirs").c_str(), 65534, 65534), 0);
        owned.push_back("theirs");
    }
    std::vector<row> rows;
    for (const char *op : {"-O", "-G"}) {
        for (const char *name : owned)
            rows.push_back({{op, name}, 0});
        rows.push_back({{op, "missing"}, 1});
        rows.push_back({{op, ""}, 1});
    }
    check(rows, here());
}

// No mode bits, sockets or block devices; NUL is a character device; a
// Unix FIFO is what Wine's status call reports as a pipe.
TEST_F(Windows, FileKinds)
{
    check({
              {{"-f", "data"}, 0},
              {{"-f", "sub"}, 1},
              {{"-d", "sub"}, 0},
              {{"-d", "sub\\"}, 0},
              {{"-d", "sub/"}, 0},
              {{"-d", "data"}, 1},
              {{"-e", "NUL"}, 0},
              {{"-f", "NUL"}, 1},
              {{"-c", "NUL"}, 0},
              {{"-c", "nul"}, 0},
              {{"-c", "data"}, 1},
              {{"-c", "sub"}, 1},
              {{"-c", "missing"}, 1},
              {{"-p", "fifo"}, 0},
              {{"-f", "fifo"}, 1},
              {{"-p", "data"}, 1},
              {{"-p", "NUL"}, 1},
              {{"-b", "NUL"}, 1},
              {{"-b", "data"}, 1},
              {{"-S", "socket"}, 1},
              {{"-S", "NUL"}, 1},
              {{"-S", "data"}, 1},
              {{"-e", "suid"}, 0},
              {{"-u", "suid"}, 1},
              {{"-g", "sgid"}, 1},
              {{"-k", "sticky"}, 1},
              {{"-s", "data"}, 0},
              {{"-s", "empty"}, 1},
              {{"-s", "NUL"}, 1},
          },
          here());
}

// Only a reparse point tagged as a symbolic link is one. Wine shows a Unix
// link as what it leads to, and Wine 8 makes no Windows symbolic links, so
// here every answer is false.
TEST_F(Windows, SymbolicLinks)
{
    std::vector<row> rows;
    for (const char *op : {"-L", "-h"})
        for (const char *name :
             {"data", "sub", "NUL", "missing", "", "link", "dirlink"})
            rows.push_back({{op, name}, 1});
    rows.push_back({{"-f", "link"}, 0});
    rows.push_back({{"-d", "dirlink"}, 0});
    check(rows, here());
}

// "-r": it exists; "-w": it exists and is not read-only (the system ignores
// that attribute on a directory); "-x": a directory, or a file named as a
// program or a batch file.
TEST_F(Windows, AccessByDosRules)
{
    check({
              {{"-r", "data"}, 0},
              {{"-r", "ro"}, 0},
              {{"-r", "sub"}, 0},
              {{"-r", "NUL"}, 0},
              {{"-r", "missing"}, 1},
              {{"-r", ""}, 1},
              {{"-w", "data"}, 0},
              {{"-w", "ro"}, 1},
              {{"-w", "sub"}, 0},
              {{"-w", "rodir"}, 0},
              {{"-w", "NUL"}, 0},
              {{"-w", "missing"}, 1},
              {{"-w", ""}, 1},
              {{"-x", "sub"}, 0},
              {{"-x", "prog.exe"}, 0},
              {{"-x", "UP.EXE"}, 0},
              {{"-x", "tool.com"}, 0},
              {{"-x", "TOOL.COM"}, 0},
              {{"-x", "batch.bat"}, 0},
              {{"-x", "BATCH.BAT"}, 0},
              {{"-x", "batchbat"}, 1},
              {{"-x", "script.btm"}, 0},
              {{"-x", "cmd.cmd"}, 1},
              {{"-x", "notes.txt"}, 1},
              {{"-x", "plain"}, 1},
              {{"-x", "data"}, 1},
              {{"-x", "NUL"}, 1},
              {{"-x", "missing"}, 1},
          },
          here());
}

// The lookup tries NAME.com, .exe, .bat, .btm, then NAME, with "\" and ":"
// ending the directory part; the first that exists as a file decides.
TEST_F(Windows, ExecutableLookup)
{
    const std::string folder = windows_path(dir());
    check({
              {{"-x", "prog"}, 0},
              {{"-x", "PROG"}, 0},
              {{"-x", "up"}, 0},
              {{"-x", "tool"}, 0},
              {{"-x", "batch"}, 0},
              {{"-x", "script"}, 0},
              {{"-x", "cmd"}, 1},
              {{"-x", "notes"}, 1},
              {{"-x", "dcom"}, 0},
              {{"-x", "missing"}, 1},
              // A dot in the last component: these volumes keep long names.
              {{"-x", "dotted.name"}, 0},
              {{"-x", "ver.1"}, 1},
              {{"-x", "sub\\prog"}, 0},
              {{"-x", "sub/prog"}, 0},
              {{"-x", ".\\sub\\prog"}, 0},
              {{"-x", "sub\\dotted.name"}, 0},
              {{"-x", "sub\\tool"}, 1},
              {{"-x", "Z:prog"}, 0},
              {{"-x", "Z:dotted.name"}, 0},
              {{"-x", folder + "\\prog"}, 0},
              {{"-x", folder + "\\sub\\dotted.name"}, 0},
              {{"-x", folder + "\\sub"}, 0},
          },
          here());
}

// The lookup's long-name decision with the volume answering a chosen
// longest name length (the probe's first argument): more than 12 means long
// names, and a volume of short names has a name with a dot in its last
// component tried bare only.
TEST_F(Windows, LongNamesDecidedByTheVolume)
{
    run_options probe = here();
    probe.bin = VERIT_VOLUME_PROBE;
    probe.argv0 = "volume_probe";
    const std::string long_found = "long names: yes\nfound: ";
    const std::string short_found = "long names: no\nfound: ";
    const std::string short_none = "long names: no\nfound nothing\n";
    check({
              {{"255", "dotted.name"}, 0, "", long_found + "dotted.name.exe\n"},
              {{"13", "dotted.name"}, 0, "", long_found + "dotted.name.exe\n"},
              {{"12", "dotted.name"}, 1, "", short_none},
              {{"12", "sub\\dotted.name"}, 1, "", short_none},
              {{"12", "ver.1"}, 0, "", short_found + "ver.1\n"},
              {{"12", "prog"}, 0, "", short_found + "prog.exe\n"},
              {{"0", "dotted.name"}, 1, "", short_none},
              {{"255", "ver.1"}, 0, "", long_found + "ver.1\n"},
          },
          probe);
}

// 64-bit status calls: sizes past 2 and 4 GiB, times past 2038 and 2106.
TEST_F(Windows, LargeFilesAndLateDates)
{
    check({
              {{"-s", "big"}, 0},
              {{"-s", "big4"}, 0},
              {{"-f", "big4"}, 0},
              {{"y2040", "-nt", "y2000"}, 0},
              {{"y2100", "-nt", "y2040"}, 0},
              {{"y2200", "-nt", "y2100"}, 0},
              {{"y2200", "-ot", "y2100"}, 1},
              {{"y2040", "-ot", "y2100"}, 0},
              {{"y2040", "-nt", "data"}, 0},
              {{"data", "-nt", "y2200"}, 1},
              {{"y1960", "-ot", "y2000"}, 0},
              {{"y2000", "-nt", "y1960"}, 0},
          },
          here());
}

// One file is one volume serial number and one file index; the C runtime's
// status call would give every file inode 0, and make all of them one.
TEST_F(Windows, SameFile)
{
    check({
              {{"data", "-ef", "data"}, 0},
              {{"data", "-ef", "hard"}, 0},
              {{"data", "-ef", "link"}, 0},
              {{"data", "-ef", "empty"}, 1},
              {{"data", "-ef", "ro"}, 1},
              {{"sub", "-ef", "sub\\."}, 0},
              {{"sub", "-ef", "sub/"}, 0},
              {{"sub", "-ef", "C:\\windows"}, 1},
              {{"data", "-ef", windows_path(at("data"))}, 0},
              {{"NUL", "-ef", "NUL"}, 1},  // a device has no file index
              {{"data", "-ef", "missing"}, 1},
          },
          here());
}

// Names outside any one code page reach the file API as typed, for every
// kind of question and in the bracket form.
TEST_F(Windows, NamesOutsideTheCodePage)
{
    check({
              {{"-e", "日本語.txt"}, 0},
              {{"-f", "Ωmega.txt"}, 0},
              {{"-s", "日本語.txt"}, 0},
              {{"-s", "Ωmega.txt"}, 1},
              {{"-d", "café"}, 0},
              {{"-f", "café\\naïve.bat"}, 0},
              {{"-e", "日本.txt"}, 1},
              {{"-e", "cafe"}, 1},
              {{"-f", windows_path(at("日本語.txt"))}, 0},
              {{"新しい", "-nt", "Ωmega.txt"}, 0},
              {{"Ωmega.txt", "-nt", "新しい"}, 1},
              {{"新しい", "-ot", "y2100"}, 0},
              {{"日本語.txt", "-ef", "リンク.txt"}, 0},
              {{"日本語.txt", "-ef", "Ωmega.txt"}, 1},
              {{"-x", "ツール"}, 0},
              {{"-x", "ツール.exe"}, 0},
              {{"-x", "café\\naïve"}, 0},
              {{"-x", "Ωmega.txt"}, 1},
          },
          here(in_utf8()));
    check({
              {{"-f", "日本語.txt", "]"}, 0},
              {{"-d", "café", "-a", "-x", "ツール", "]"}, 0},
              {{"-e", "日本.txt", "]"}, 1},
          },
          here(in_utf8(named("["))));
}

// Names with a character at each bound of UTF-8's lengths reach the file
// API intact, past the BMP too (file names take a conversion "-l" never
// reaches); a neighbour of one names no file.
TEST_F(Windows, NamesAtTheEncodingBounds)
{
    std::vector<row> rows;
    for (const char *character :
         {"\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xef\xbf\xbf",
          "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf"}) {
        const std::string name = std::string("bound") + character + ".txt";
        make_file(at(name), "x", 0644);
        rows.push_back({{"-f", name}, 0});
    }
    rows.push_back({{"-f", "bound\xf0\x90\x80\x81.txt"}, 1});  // U+10001
    rows.push_back({{"-f", "bound\xf4\x8f\xbf\xbe.txt"}, 1});  // U+10FFFE
    check(rows, here(in_utf8()));
}

} // namespace
