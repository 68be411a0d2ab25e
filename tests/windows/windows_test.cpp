// What verit.exe answers as a Windows program, run through Wine: the bracket
// form by the name's last component, one identity, file kinds, access and
// the executable lookup by DOS's rules, long names by the volume, the
// console check, text-mode output, arguments as typed, the exit-time write
// check, 64-bit sizes and times, file identity, a batch file using
// "[ ... ]", and names and text outside any code page, paths past MAX_PATH
// and text on a console; "\\?\" names as typed, pipes and devices asked
// about without opening them, files that cannot be opened, and consoles
// opened for writing alone. The fixture is made on the Linux side; Wine's
// drive Z: is the Unix root, as in every prefix it makes.
// SPDX-License-Identifier: ISC
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "rows.h"
#include "pred_fixture.h"

#ifndef VERIT_VOLUME_PROBE
#error "VERIT_VOLUME_PROBE must name the Windows build's volume probe"
#endif
#ifndef VERIT_STATUS_PROBE
#error "VERIT_STATUS_PROBE must name the Windows build's status probe"
#endif
#ifndef VERIT_PACKAGE_VERSION
#error "VERIT_PACKAGE_VERSION must give the version being packaged"
#endif
#ifndef VERIT_PACKAGE_MANUAL
#error "VERIT_PACKAGE_MANUAL must say whether the .zip holds the manual"
#endif

namespace {

// The Windows name of a Unix path, through drive Z:.
std::string
windows_path(const std::string &path)
{
    std::string name = "Z:" + path;
    for (char &c : name)
        if (c == '/')
            c = '\\';
    return name;
}

using pred_fixture::make_dir;
using pred_fixture::make_file;
using pred_fixture::make_socket;

class Windows : public testing::Test {
  protected:
    static std::string dir;

    static std::string
    at(const std::string &name)
    {
        return dir + "/" + name;
    }

    static void
    SetUpTestSuite()
    {
        dir = pred_fixture::make_temp_dir("windows");
        ASSERT_FALSE(dir.empty()) << strerror(errno);
        make_file(at("data"), "some bytes\n", 0644);
        make_file(at("empty"), "", 0644);
        make_file(at("ro"), "x", 0444);
        make_dir(at("sub"), 0755);
        make_dir(at("rodir"), 0555);
        ASSERT_EQ(link(at("data").c_str(), at("hard").c_str()), 0);
        ASSERT_EQ(symlink("data", at("link").c_str()), 0);
        ASSERT_EQ(symlink("sub", at("dirlink").c_str()), 0);
        ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
        make_socket(at("socket"));
        make_file(at("suid"), "x", 04755);
        make_file(at("sgid"), "x", 02755);
        make_dir(at("sticky"), 01777);

        // What DOS runs, and what it does not.
        make_file(at("prog.exe"), "x", 0644);
        make_file(at("UP.EXE"), "x", 0644);
        make_file(at("tool.com"), "x", 0644);
        make_file(at("batch.bat"), "x", 0644);
        make_file(at("batchbat"), "x", 0644);  // no dot: no batch file
        make_file(at("script.btm"), "x", 0644);
        make_file(at("cmd.cmd"), "x", 0755);
        make_file(at("notes.txt"), "x", 0755);
        make_file(at("plain"), "x", 0755);
        make_dir(at("dcom.com"), 0755);
        make_file(at("dcom.exe"), "x", 0644);
        make_file(at("dotted.name.exe"), "x", 0644);
        make_file(at("ver.1"), "x", 0755);
        make_file(at("sub/prog.exe"), "x", 0644);
        make_file(at("sub/dotted.name.exe"), "x", 0644);

        // Sizes past 2 and 4 GiB, as holes; times past 2038 and 2106.
        for (const auto &[name, size] :
             {std::pair<const char *, off_t>{"big", 3LL << 30},
              {"big4", 4LL << 30}}) {
            make_file(at(name), "", 0644);
            ASSERT_EQ(truncate(at(name).c_str(), size), 0) << strerror(errno);
        }
        for (const auto &[name, when] :
             {std::pair<const char *, time_t>{"y1960", -315619200},
              {"y2000", 946684800},
              {"y2040", 2208988800},
              {"y2100", 4102444800},
              {"y2200", 7258118400}}) {
            make_file(at(name), "x", 0644);
            pred_fixture::set_times(at(name), when, 0);
        }

        // Names in Japanese, Greek and Latin-1, in UTF-8 as Wine keeps them.
        make_file(at("日本語.txt"), "some bytes\n", 0644);
        make_file(at("Ωmega.txt"), "", 0644);
        make_dir(at("café"), 0755);
        make_file(at("café/naïve.bat"), "x", 0644);
        make_file(at("ツール.exe"), "x", 0644);
        ASSERT_EQ(link(at("日本語.txt").c_str(), at("リンク.txt").c_str()), 0);
        make_file(at("新しい"), "x", 0644);
        pred_fixture::set_times(at("新しい"), 2208988800, 0);
    }

    static void
    TearDownTestSuite()
    {
        chmod(at("rodir").c_str(), 0755);
        remove_tree(dir);
    }

    void
    SetUp() override
    {
        if (!target_is_windows())
            GTEST_SKIP() << "the binary under test is no Windows program";
    }

    // Rows run in the fixture's directory under "verit".
    static void
    check_in_dir(const std::vector<cli_case> &rows, run_options o = {})
    {
        o.cwd = dir;
        for (const cli_case &c : rows)
            check("verit", c, o);
    }

    // Wine takes Unix names and terminals in the locale's encoding: the
    // rows with text outside ASCII run in UTF-8.
    static run_options
    in_utf8()
    {
        run_options o;
        o.env = {"LANG=C.UTF-8"};
        return o;
    }
};

std::string Windows::dir;

// "[" is the last component after "\", "/" or ":", less a final ".exe" in
// any case; diagnostics still begin with the name as given.
TEST_F(Windows, BracketForm)
{
    for (std::string name :
         {"[", "[.exe", "[.EXE", "[.Exe", "C:\\tools\\[.EXE", "C:\\tools\\[",
          "/usr/bin/[", "./[", "dir/[.exe", "C:[.exe",
          "C:\\Program Files\\verit\\[.exe", "\\\\server\\share\\[.exe"}) {
        check(name, {{"x", "]"}, 0, ""});
        check(name, {{"x", "y"}, 1, "missing `]'\n"});
        check(name, {{"3", "-lt", "5", "]"}, 0, ""});
    }
    for (std::string name :
         {"[[", "[.ex", "[.exe.exe", "[.com", "x[", ".exe", "verit",
          "verit.exe", "C:\\[\\verit.exe", "[.exe\\"}) {
        check(name, {{"x", "]"}, 1, "argument expected\n"});
        check(name, {{"]"}, 0, ""});
    }
}

// Every file whose status call succeeds is owned by the one identity.
TEST_F(Windows, OneIdentity)
{
    if (geteuid() == 0) {
        make_file(at("theirs"), "x", 0644);
        ASSERT_EQ(chown(at("theirs").c_str(), 65534, 65534), 0);
    }
    std::vector<cli_case> rows;
    for (const char *op : {"-O", "-G"}) {
        for (const char *name : {"data", "sub", "ro", "NUL", "/etc/passwd"})
            rows.push_back({{op, name}, 0, ""});
        if (geteuid() == 0)
            rows.push_back({{op, "theirs"}, 0, ""});
        rows.push_back({{op, "missing"}, 1, ""});
        rows.push_back({{op, ""}, 1, ""});
    }
    check_in_dir(rows);
}

// No mode bits, sockets or block devices; NUL is a character device; a
// Unix FIFO is what Wine's status call reports as a pipe.
TEST_F(Windows, FileKinds)
{
    check_in_dir({
        {{"-f", "data"}, 0, ""},
        {{"-f", "sub"}, 1, ""},
        {{"-d", "sub"}, 0, ""},
        {{"-d", "sub\\"}, 0, ""},
        {{"-d", "sub/"}, 0, ""},
        {{"-d", "data"}, 1, ""},
        {{"-e", "NUL"}, 0, ""},
        {{"-f", "NUL"}, 1, ""},
        {{"-c", "NUL"}, 0, ""},
        {{"-c", "nul"}, 0, ""},
        {{"-c", "data"}, 1, ""},
        {{"-c", "sub"}, 1, ""},
        {{"-c", "missing"}, 1, ""},
        {{"-p", "fifo"}, 0, ""},
        {{"-f", "fifo"}, 1, ""},
        {{"-p", "data"}, 1, ""},
        {{"-p", "NUL"}, 1, ""},
        {{"-b", "NUL"}, 1, ""},
        {{"-b", "data"}, 1, ""},
        {{"-S", "socket"}, 1, ""},
        {{"-S", "NUL"}, 1, ""},
        {{"-S", "data"}, 1, ""},
        {{"-e", "suid"}, 0, ""},
        {{"-u", "suid"}, 1, ""},
        {{"-g", "sgid"}, 1, ""},
        {{"-k", "sticky"}, 1, ""},
        {{"-s", "data"}, 0, ""},
        {{"-s", "empty"}, 1, ""},
        {{"-s", "NUL"}, 1, ""},
    });
}

// Only a reparse point tagged as a symbolic link is one. Wine shows a Unix
// link as what it leads to, and Wine 8 makes no Windows symbolic links, so
// here every answer is false.
TEST_F(Windows, SymbolicLinks)
{
    std::vector<cli_case> rows;
    for (const char *op : {"-L", "-h"})
        for (const char *name :
             {"data", "sub", "NUL", "missing", "", "link", "dirlink"})
            rows.push_back({{op, name}, 1, ""});
    rows.push_back({{"-f", "link"}, 0, ""});
    rows.push_back({{"-d", "dirlink"}, 0, ""});
    check_in_dir(rows);
}

// "-r": it exists; "-w": it exists and is not read-only (the system ignores
// that attribute on a directory); "-x": a directory, or a file named as a
// program or a batch file.
TEST_F(Windows, AccessByDosRules)
{
    check_in_dir({
        {{"-r", "data"}, 0, ""},
        {{"-r", "ro"}, 0, ""},
        {{"-r", "sub"}, 0, ""},
        {{"-r", "NUL"}, 0, ""},
        {{"-r", "missing"}, 1, ""},
        {{"-r", ""}, 1, ""},
        {{"-w", "data"}, 0, ""},
        {{"-w", "ro"}, 1, ""},
        {{"-w", "sub"}, 0, ""},
        {{"-w", "rodir"}, 0, ""},
        {{"-w", "NUL"}, 0, ""},
        {{"-w", "missing"}, 1, ""},
        {{"-w", ""}, 1, ""},
        {{"-x", "sub"}, 0, ""},
        {{"-x", "prog.exe"}, 0, ""},
        {{"-x", "UP.EXE"}, 0, ""},
        {{"-x", "tool.com"}, 0, ""},
        {{"-x", "TOOL.COM"}, 0, ""},
        {{"-x", "batch.bat"}, 0, ""},
        {{"-x", "BATCH.BAT"}, 0, ""},
        {{"-x", "batchbat"}, 1, ""},
        {{"-x", "script.btm"}, 0, ""},
        {{"-x", "cmd.cmd"}, 1, ""},
        {{"-x", "notes.txt"}, 1, ""},
        {{"-x", "plain"}, 1, ""},
        {{"-x", "data"}, 1, ""},
        {{"-x", "NUL"}, 1, ""},
        {{"-x", "missing"}, 1, ""},
    });
}

// The lookup tries NAME.com, .exe, .bat, .btm, then NAME, with "\" and ":"
// ending the directory part; the first that exists as a file decides.
TEST_F(Windows, ExecutableLookup)
{
    const std::string here = windows_path(dir);
    check_in_dir({
        {{"-x", "prog"}, 0, ""},
        {{"-x", "PROG"}, 0, ""},
        {{"-x", "up"}, 0, ""},
        {{"-x", "tool"}, 0, ""},
        {{"-x", "batch"}, 0, ""},
        {{"-x", "script"}, 0, ""},
        {{"-x", "cmd"}, 1, ""},
        {{"-x", "notes"}, 1, ""},
        {{"-x", "dcom"}, 0, ""},
        {{"-x", "missing"}, 1, ""},
        // A dot in the last component: these volumes keep long names.
        {{"-x", "dotted.name"}, 0, ""},
        {{"-x", "ver.1"}, 1, ""},
        {{"-x", "sub\\prog"}, 0, ""},
        {{"-x", "sub/prog"}, 0, ""},
        {{"-x", ".\\sub\\prog"}, 0, ""},
        {{"-x", "sub\\dotted.name"}, 0, ""},
        {{"-x", "sub\\tool"}, 1, ""},
        {{"-x", "Z:prog"}, 0, ""},
        {{"-x", "Z:dotted.name"}, 0, ""},
        {{"-x", here + "\\prog"}, 0, ""},
        {{"-x", here + "\\sub\\dotted.name"}, 0, ""},
        {{"-x", here + "\\sub"}, 0, ""},
    });
}

// The lookup's long-name decision with the volume answering a chosen
// longest name length: more than 12 means long names, and a volume of
// short names has a name with a dot in its last component tried bare only.
TEST_F(Windows, LongNamesDecidedByTheVolume)
{
    struct probe_case {
        const char *longest;
        const char *name;
        int status;
        std::string out;
    };
    const probe_case cases[] = {
        {"255", "dotted.name", 0, "long names: yes\nfound: dotted.name.exe\n"},
        {"13", "dotted.name", 0, "long names: yes\nfound: dotted.name.exe\n"},
        {"12", "dotted.name", 1, "long names: no\nfound nothing\n"},
        {"12", "sub\\dotted.name", 1, "long names: no\nfound nothing\n"},
        {"12", "ver.1", 0, "long names: no\nfound: ver.1\n"},
        {"12", "prog", 0, "long names: no\nfound: prog.exe\n"},
        {"0", "dotted.name", 1, "long names: no\nfound nothing\n"},
        {"255", "ver.1", 0, "long names: yes\nfound: ver.1\n"},
    };
    run_options o;
    o.cwd = dir;
    o.bin = VERIT_VOLUME_PROBE;
    o.argv0 = "volume_probe";
    for (const probe_case &c : cases) {
        SCOPED_TRACE(std::string(c.longest) + " " + c.name);
        run_result r = run({c.longest, c.name}, o);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

// Only a console is a terminal: the C runtime's own check also says yes
// for the NUL device. A terminal given to Wine becomes a console.
TEST_F(Windows, TerminalIsAConsole)
{
    const std::vector<cli_case> on_nul = {
        {{"-t"}, 1, ""},
        {{"-t", "1"}, 1, ""},
        {{"!", "-t", "1"}, 0, ""},
        {{"-t", "0"}, 1, ""},  // stdin is NUL too
        {{"-c", "NUL", "-a", "!", "-t", "1"}, 0, ""},
    };
    run_options o;
    o.stdout_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(o.stdout_fd, 0);
    for (const cli_case &c : on_nul)
        check("verit", c, o, show_args(c.args) + " > NUL");
    close(o.stdout_fd);

    pred_fixture::pty_pair pty;
    if (!pty.open_pair())
        GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    o.stdout_fd = pty.slave;
    for (const cli_case &c : std::vector<cli_case>{
             {{"-t"}, 0, ""},
             {{"-t", "1"}, 0, ""},
             {{"-t", "2"}, 1, ""},  // stderr is a file
             {{"-c", "CON"}, 0, ""},
         })
        check("verit", c, o, show_args(c.args) + " on a console");
}

// Text mode: every line of the help and version texts ends in CR LF (the
// tests check the same of every line they capture).
TEST_F(Windows, TextModeOutput)
{
    for (const char *option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        FILE *f = tmpfile();
        ASSERT_NE(f, nullptr);
        run_options o;
        o.stdout_fd = fileno(f);
        run_result r = run({option}, o);
        EXPECT_EQ(r.status, 0);
        std::string text;
        char buf[4096];
        size_t n;
        rewind(f);
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        fclose(f);
        ASSERT_GT(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        size_t lines = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\n')
                continue;
            ++lines;
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "line " << lines;
        }
        EXPECT_GT(lines, option[2] == 'h' ? 40u : 5u);
    }
}

// No wildcard is expanded: "*" reaches verit as typed, in a directory that
// has files for it to match.
TEST_F(Windows, ArgumentsAsTyped)
{
    check_in_dir({
        {{"*"}, 0, ""},
        {{"*", "=", "*"}, 0, ""},
        {{"*.bat", "=", "*.bat"}, 0, ""},
        {{"x*", "!=", "x*"}, 1, ""},
        {{"-l", "*", "-eq", "1"}, 0, ""},
        {{"-l", "*.*", "-eq", "3"}, 0, ""},
        {{"-e", "*"}, 1, ""},
        {{"-e", "*.bat"}, 1, ""},
        {{"-f", "batc?.bat"}, 1, ""},
        {{"-x", "*"}, 1, ""},
    });
}

// A help or version text that cannot be written still ends in "write
// error" and status 1, with the C runtime's text where it keeps an error
// number (the version text to a closed stdout or a pipe without a reader);
// an evaluation, which writes nothing, keeps its own.
TEST_F(Windows, WriteErrorAtExit)
{
    run_options closed;
    closed.close_stdout = true;
    run_options full;
    full.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full.stdout_fd, 0);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    run_options unread;
    unread.stdout_fd = fds[1];
    const std::pair<const run_options *, const char *> outcomes[] = {
        {&closed, "verit: write error: Bad file descriptor\n"},
        {&full, nullptr},
        {&unread, "verit: write error: Invalid argument\n"},
    };
    for (const auto &[o, text] : outcomes) {
        for (const char *option : {"--help", "--version"}) {
            SCOPED_TRACE(option);
            run_result r = run({option}, *o);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind("verit: write error", 0), 0u) << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
            // The help text, handed over a line at a time, may fail where
            // no error number is kept.
            if (text != nullptr && strcmp(option, "--version") == 0) {
                EXPECT_EQ(r.err, text);
            }
        }
        check("verit", {{"x"}, 0, ""}, *o);
        check("verit", {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
              *o);
    }
    close(full.stdout_fd);
    close(fds[1]);
}

// 64-bit status calls: sizes past 2 and 4 GiB, times past 2038 and 2106.
TEST_F(Windows, LargeFilesAndLateDates)
{
    check_in_dir({
        {{"-s", "big"}, 0, ""},
        {{"-s", "big4"}, 0, ""},
        {{"-f", "big4"}, 0, ""},
        {{"y2040", "-nt", "y2000"}, 0, ""},
        {{"y2100", "-nt", "y2040"}, 0, ""},
        {{"y2200", "-nt", "y2100"}, 0, ""},
        {{"y2200", "-ot", "y2100"}, 1, ""},
        {{"y2040", "-ot", "y2100"}, 0, ""},
        {{"y2040", "-nt", "data"}, 0, ""},
        {{"data", "-nt", "y2200"}, 1, ""},
        {{"y1960", "-ot", "y2000"}, 0, ""},
        {{"y2000", "-nt", "y1960"}, 0, ""},
    });
}

// One file is one volume serial number and one file index; the C runtime's
// status call would give every file inode 0, and make all of them one.
TEST_F(Windows, SameFile)
{
    check_in_dir({
        {{"data", "-ef", "data"}, 0, ""},
        {{"data", "-ef", "hard"}, 0, ""},
        {{"data", "-ef", "link"}, 0, ""},
        {{"data", "-ef", "empty"}, 1, ""},
        {{"data", "-ef", "ro"}, 1, ""},
        {{"sub", "-ef", "sub\\."}, 0, ""},
        {{"sub", "-ef", "sub/"}, 0, ""},
        {{"sub", "-ef", "C:\\windows"}, 1, ""},
        {{"data", "-ef", windows_path(at("data"))}, 0, ""},
        {{"NUL", "-ef", "NUL"}, 1, ""},  // a device has no file index
        {{"data", "-ef", "missing"}, 1, ""},
    });
}

// The nesting bound, with vectors a command line holds.
TEST_F(Windows, NestingBound)
{
    auto nested = [](size_t n) {
        std::vector<std::string> v(n, "(");
        v.push_back("x");
        v.insert(v.end(), n, ")");
        return v;
    };
    check("verit", {nested(1000), 0, ""});
    check("verit", {nested(1001), 1, "expression nested too deeply\n"});
    std::vector<std::string> open_groups(1000, "(");
    open_groups.push_back("x");
    check("verit", {open_groups, 1, "')' expected\n"});
    std::vector<std::string> bracketed = nested(1000);
    bracketed.push_back("]");
    check("[", {bracketed, 0, ""});
}

// A batch file run by cmd: "[ ... ]" finds "[.exe" beside it, and its
// answers reach "if errorlevel". (Wine 8's cmd runs what follows "&&" and
// "||" whatever the status, so they show nothing here.) Each numbered line
// is echoed in one outcome only.
TEST_F(Windows, BatchFile)
{
    const std::string bat = at("batch");
    make_dir(bat, 0755);
    const std::string exe_dir = std::string(verit_path()).substr(
        0, std::string(verit_path()).rfind('/') + 1);
    for (const char *exe : {"verit.exe", "[.exe"}) {
        std::string command = "cp '" + exe_dir + exe + "' '" + bat + "/'";
        ASSERT_EQ(system(command.c_str()), 0) << command;
    }
    make_file(bat + "/t.bat",
              "@echo off\r\n"
              "[ abc = abc ]\r\n"
              "if errorlevel 1 (echo 1 false) else (echo 1 true)\r\n"
              "[ abc = abd ]\r\n"
              "if errorlevel 1 (echo 2 false) else (echo 2 true)\r\n"
              "[ 3 -lt 5 -a -f t.bat ]\r\n"
              "if errorlevel 1 (echo 3 false) else (echo 3 true)\r\n"
              "[ \"a b\" = \"a b\" ]\r\n"
              "if errorlevel 1 (echo 4 false) else (echo 4 true)\r\n"
              "[ -x verit ]\r\n"
              "if not errorlevel 1 echo 5 true\r\n"
              "[ -x t ]\r\n"
              "if not errorlevel 1 echo 6 true\r\n"
              "[ * = * ]\r\n"
              "if not errorlevel 1 echo 7 true\r\n"
              "[ x y\r\n"
              "if errorlevel 1 echo 8 false\r\n"
              "[.exe -d . ]\r\n"
              "if not errorlevel 1 echo 9 true\r\n"
              "verit -t 1 > NUL\r\n"
              "if errorlevel 1 echo 10 false\r\n"
              "verit -c NUL\r\n"
              "if not errorlevel 1 echo 11 true\r\n"
              "%~dp0[.exe -n x ]\r\n"
              "if not errorlevel 1 echo 12 true\r\n"
              "[ -z x ]\r\n"
              "if errorlevel 1 echo 13 false\r\n",
              0644);
    run_options o;
    o.cwd = bat;
    o.bin = "C:\\windows\\system32\\cmd.exe";
    o.argv0 = "cmd";
    run_result r = run({"/c", "t.bat"}, o);
    EXPECT_EQ(r.out, "1 true\n2 false\n3 true\n4 true\n5 true\n6 true\n"
                     "7 true\n8 false\n9 true\n10 false\n11 true\n12 true\n"
                     "13 false\n");
    EXPECT_EQ(r.err, "[: missing `]'\n");
}

// Names outside any one code page reach the file API as typed, for every
// kind of question and in the bracket form.
TEST_F(Windows, NamesOutsideTheCodePage)
{
    check_in_dir({
        {{"-e", "日本語.txt"}, 0, ""},
        {{"-f", "Ωmega.txt"}, 0, ""},
        {{"-s", "日本語.txt"}, 0, ""},
        {{"-s", "Ωmega.txt"}, 1, ""},
        {{"-d", "café"}, 0, ""},
        {{"-f", "café\\naïve.bat"}, 0, ""},
        {{"-e", "日本.txt"}, 1, ""},
        {{"-e", "cafe"}, 1, ""},
        {{"-f", windows_path(at("日本語.txt"))}, 0, ""},
        {{"新しい", "-nt", "Ωmega.txt"}, 0, ""},
        {{"Ωmega.txt", "-nt", "新しい"}, 1, ""},
        {{"新しい", "-ot", "y2100"}, 0, ""},
        {{"日本語.txt", "-ef", "リンク.txt"}, 0, ""},
        {{"日本語.txt", "-ef", "Ωmega.txt"}, 1, ""},
        {{"-x", "ツール"}, 0, ""},
        {{"-x", "ツール.exe"}, 0, ""},
        {{"-x", "café\\naïve"}, 0, ""},
        {{"-x", "Ωmega.txt"}, 1, ""},
    }, in_utf8());
    run_options o = in_utf8();
    o.cwd = dir;
    check("[", {{"-f", "日本語.txt", "]"}, 0, ""}, o);
    check("[", {{"-d", "café", "-a", "-x", "ツール", "]"}, 0, ""}, o);
    check("[", {{"-e", "日本.txt", "]"}, 1, ""}, o);
}

// Strings compare and count as their UTF-8 bytes, as on Linux; a surrogate
// alone keeps three bytes of its own (WTF-8), and a diagnostic repeats the
// operand as given.
TEST_F(Windows, TextOutsideTheCodePage)
{
    const std::string high = "\xed\xa0\x80";  // U+D800 alone
    const std::string low = "\xed\xb0\x80";   // U+DC00 alone
    const std::vector<cli_case> rows = {
        {{"日本", "=", "日日"}, 1, ""},
        {{"日本", "=", "日本"}, 0, ""},
        {{"日本", "!=", "日日"}, 0, ""},
        {{"Ωmega", "=", "ωmega"}, 1, ""},
        {{"café", "=", "cafe"}, 1, ""},
        {{"-l", "日本", "-eq", "6"}, 0, ""},
        {{"-l", "Ωmega", "-eq", "6"}, 0, ""},
        {{"-l", "café", "-eq", "5"}, 0, ""},
        {{"-l", "😀", "-eq", "4"}, 0, ""},  // past the BMP: a surrogate pair
        {{"-l", "日本", "=", "6"}, 0, ""},
        {{"-l", high, "-eq", "3"}, 0, ""},
        {{high, "=", low}, 1, ""},
        {{high, "=", high}, 0, ""},
        {{high + low, "=", "\xf0\x90\x80\x80"}, 0, ""},  // a pair is one
        {{"x", "日本", "y"}, 1, "日本: binary operator expected\n"},
        {{"x", high, "y"}, 1, high + ": binary operator expected\n"},
    };
    for (const cli_case &c : rows)
        check("verit", c, in_utf8());
    check("[", {{"日本", "=", "日本", "]"}, 0, ""}, in_utf8());
    check("[", {{"x", "日本", "y", "]"}, 1, "日本: binary operator expected\n"},
          in_utf8());
}

// A program in a folder whose name is outside the code page: element 0
// begins its diagnostics and its help text as given, in UTF-8.
TEST_F(Windows, ProgramInAFolderOutsideTheCodePage)
{
    const std::string exe = read_file(verit_path());
    ASSERT_FALSE(exe.empty());
    for (const char *folder : {"Zoë", "日本"}) {
        SCOPED_TRACE(folder);
        const std::string home = at(folder);
        make_dir(home, 0755);
        make_file(home + "/verit.exe", exe, 0755);
        make_file(home + "/[.exe", exe, 0755);

        run_options o = in_utf8();
        o.cwd = dir;
        o.bin = home + "/verit.exe";
        const std::string name = windows_path(o.bin);
        check(name, {{"x", "y", "z"}, 1, "y: binary operator expected\n"}, o);
        check(name, {{"-f", "日本語.txt"}, 0, ""}, o);
        o.argv0 = name;
        run_result help = run({"--help"}, o);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.substr(0, help.out.find('\n', 0) + 1),
                  "Usage: " + name + " EXPRESSION\n");

        o.bin = home + "/[.exe";
        const std::string bracket = windows_path(o.bin);
        check(bracket, {{"-f", "日本語.txt", "]"}, 0, ""}, o);
        check(bracket, {{"x", "y"}, 1, "missing `]'\n"}, o);
    }
}

// What a console shows of TEXT, drawn on a terminal by Wine: without its
// control sequences and carriage returns, and with its moves to the right
// as the blanks they stand for.
std::string
console_text(const std::string &text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            continue;
        if (text[i] != '\x1b' || i + 1 >= text.size() || text[i + 1] != '[') {
            plain += text[i];
            continue;
        }
        size_t end = i + 2;
        while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7e))
            ++end;
        if (end < text.size() && text[end] == 'C')
            plain.append(std::max(1, atoi(text.c_str() + i + 2)), ' ');
        i = end;
    }
    return plain;
}

// On a console, diagnostics and the help text go through its wide call and
// show as written whatever its code page; bytes written to it would be read
// in that code page. Wine draws the console on the terminal in UTF-8.
TEST_F(Windows, TextOnAConsole)
{
    pred_fixture::pty_pair pty;
    if (!pty.open_pair())
        GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    run_options o = in_utf8();
    o.stderr_fd = pty.slave;
    for (const cli_case &c : std::vector<cli_case>{
             {{"x", "日本", "y"}, 1, "日本: binary operator expected\n"},
             {{"x", "y", "z"}, 1, "y: binary operator expected\n"},
         }) {
        SCOPED_TRACE(show_args(c.args));
        run_result r = run(c.args, o);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(console_text(pty.drain()), "verit: " + c.err);
    }

    o.stderr_fd = -1;
    o.argv0 = "Zoë\\日本\\verit";
    for (const char *option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        run_result to_file = run({option}, o);
        ASSERT_EQ(to_file.status, 0);
        run_options on_console = o;
        on_console.stdout_fd = pty.slave;
        run_result r = run({option}, on_console);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(console_text(pty.drain()), to_file.out);
    }
}

// What the status probe's console shows of verit run with ARGS, its
// stderr on a screen buffer opened for writing alone; on a pseudo-terminal,
// from which Wine makes the probe a console.
run_result
run_on_console(const std::vector<std::string> &args)
{
    pred_fixture::pty_pair pty;
    if (!pty.open_pair())
        return {};
    run_options o;
    o.env = {"LANG=C.UTF-8"};
    o.stderr_fd = pty.slave;
    o.bin = VERIT_STATUS_PROBE;
    o.argv0 = "status_probe";
    std::vector<std::string> probe_args = {"console",
                                           windows_path(verit_path())};
    probe_args.insert(probe_args.end(), args.begin(), args.end());
    return run(probe_args, o);
}

// A console opened for writing alone, as "2>CON" and CONOUT$ for writing
// open it, answers no GetConsoleMode; it is a console all the same, and
// gets its text through the console's wide call.
TEST_F(Windows, ConsoleOpenedForWritingAlone)
{
    const std::string verit = windows_path(verit_path());
    const struct {
        std::vector<std::string> args;
        std::string out;
    } rows[] = {
        {{"-t", "2"}, "status 0\n"},
        {{"!", "-t", "2"}, "status 1\n"},
        {{"-t", "1"}, "status 1\n"},
        {{"x", "Zoë", "y"},
         "status 1\n" + verit + ": Zoë: binary operator expected\n"},
        {{"x", "日本", "y"},
         "status 1\n" + verit + ": 日本: binary operator expected\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(show_args(row.args));
        run_result r = run_on_console(row.args);
        if (r.status < 0)
            GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, "");
    }
}

// The console takes the text in chunks of 1,024 units: a surrogate pair
// on the chunk's last two units, one that would straddle its end, one just
// past it, and a line end whose CR falls on the last unit, each with text
// after it.
TEST_F(Windows, ConsoleTextInChunks)
{
    const std::string verit = windows_path(verit_path());
    // The units of the diagnostic before its operand, all ASCII.
    const size_t head = verit.size() + 2;
    const std::string tail = ": binary operator expected";
    ASSERT_LT(head + tail.size(), 900u);
    std::vector<std::string> operands;
    for (size_t pair_at : {1022u, 1023u, 1024u})
        operands.push_back(std::string(pair_at - head, 'a') + "😀tail");
    operands.push_back(std::string(1023 - head - tail.size(), 'a'));
    for (const std::string &operand : operands) {
        SCOPED_TRACE(operand.size());
        run_result r = run_on_console({"x", operand, "y"});
        if (r.status < 0)
            GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "status 1\n" + verit + ": " + operand + tail + "\n");
        EXPECT_EQ(r.err, "");
    }
}

// Every length of UTF-8 at its bounds, from the command line's UTF-16:
// "-l" counts the bytes, and a diagnostic repeats them as they are. A
// surrogate alone, a high one before what is no low one, or a low one
// first, keeps three bytes.
TEST_F(Windows, EncodingAtItsBounds)
{
    struct encoded {
        const char *text;
        int bytes;
    };
    const encoded texts[] = {
        {"\x7f", 1},                         // U+007F
        {"\xc2\x80", 2},                     // U+0080
        {"\xdf\xbf", 2},                     // U+07FF
        {"\xe0\xa0\x80", 3},                 // U+0800
        {"\xef\xbf\xbf", 3},                 // U+FFFF
        {"\xf0\x90\x80\x80", 4},             // U+10000
        {"\xf4\x8f\xbf\xbf", 4},             // U+10FFFF
        {"\xed\xb0\x80", 3},                 // U+DC00 alone
        {"\xed\xa0\x80\xee\x80\x80", 6},     // U+D800, then U+E000
        {"\xed\xb0\x80\xed\xb0\x80", 6},     // U+DC00 twice: it leads no pair
    };
    std::string all;
    int total = 0;
    for (const encoded &e : texts) {
        all += e.text;
        total += e.bytes;
        const std::string text = e.text;
        check("verit", {{"-l", text, "-eq", std::to_string(e.bytes)}, 0, ""},
              in_utf8());
        check("verit", {{"x", text, "y"}, 1,
                        text + ": binary operator expected\n"}, in_utf8());
    }
    check("verit", {{"-l", all, "-eq", std::to_string(total)}, 0, ""},
          in_utf8());
    check("verit", {{"x", all, "y"}, 1, all + ": binary operator expected\n"},
          in_utf8());
}

// Names with a character at each bound of UTF-8's lengths reach the file
// API intact, past the BMP too (file names take a conversion "-l" never
// reaches); a neighbour of one names no file.
TEST_F(Windows, NamesAtTheEncodingBounds)
{
    std::vector<cli_case> rows;
    for (const char *character :
         {"\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xef\xbf\xbf",
          "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf"}) {
        const std::string name = std::string("bound") + character + ".txt";
        make_file(at(name), "x", 0644);
        rows.push_back({{"-f", name}, 0, ""});
    }
    rows.push_back({{"-f", "bound\xf0\x90\x80\x81.txt"}, 1, ""});  // U+10001
    rows.push_back({{"-f", "bound\xf4\x8f\xbf\xbe.txt"}, 1, ""});  // U+10FFFE
    check_in_dir(rows, in_utf8());
}

// Paths of more than MAX_PATH characters, relative and absolute, in ASCII
// and in Japanese, for every kind of question; the long form "\\?\" is
// taken as it is.
TEST_F(Windows, LongPaths)
{
    std::string ascii = "deep";
    std::string japanese = "深い";
    for (int i = 0; i < 6; ++i) {
        ascii += "/" + std::string(50, (char)('a' + i));
        std::string component;
        for (int k = 0; k < 50; ++k)
            component += "日";
        japanese += "/" + component;
    }
    for (const std::string &path : {ascii, japanese}) {
        std::string made = dir;
        for (size_t at_slash = 0; at_slash != std::string::npos;) {
            at_slash = path.find('/', at_slash + 1);
            made = dir + "/" + path.substr(0, at_slash);
            make_dir(made, 0755);
        }
        make_file(made + "/f", "x", 0644);
        make_file(made + "/prog.exe", "x", 0644);
    }
    std::string backslashed = ascii;
    for (char &c : backslashed)
        if (c == '/')
            c = '\\';
    const std::string absolute = windows_path(at(ascii));
    ASSERT_GT(ascii.size(), 300u);
    ASSERT_GT(absolute.size(), 300u);
    check_in_dir({
        {{"-f", ascii + "/f"}, 0, ""},
        {{"-f", backslashed + "\\f"}, 0, ""},
        {{"-d", ascii}, 0, ""},
        {{"-s", ascii + "/f"}, 0, ""},
        {{"-r", ascii + "/f"}, 0, ""},
        {{"-w", ascii + "/f"}, 0, ""},
        {{"-e", ascii + "/missing"}, 1, ""},
        {{"-f", ascii + "/../e/f"}, 1, ""},
        {{"-f", ascii + "/../" + std::string(50, 'f') + "/f"}, 0, ""},
        {{"-f", absolute + "\\f"}, 0, ""},
        {{"-f", "\\\\?\\" + absolute + "\\f"}, 0, ""},
        {{ascii + "/f", "-ef", absolute + "\\f"}, 0, ""},
        {{ascii + "/f", "-ef", "data"}, 1, ""},
        {{ascii + "/f", "-nt", "y2000"}, 0, ""},
        {{"-x", ascii + "/prog.exe"}, 0, ""},
        // Past the lookup's 259 bytes: the name is tried as it stands.
        {{"-x", ascii + "/prog"}, 1, ""},
        {{"-f", japanese + "/f"}, 0, ""},
        {{"-d", windows_path(at(japanese))}, 0, ""},
    }, in_utf8());
}

// The executable lookup takes names of up to 259 bytes of UTF-8, however
// few characters they are.
TEST_F(Windows, ExecutableLookupCountsBytes)
{
    std::string first, second;
    for (int k = 0; k < 40; ++k)
        first += "日";
    for (int k = 0; k < 46; ++k)
        second += "日";
    const std::string name259 = first + "/" + second;
    const std::string name260 = "x" + name259;
    ASSERT_EQ(name259.size(), 259u);
    for (const std::string &name : {name259, name260}) {
        make_dir(at(name.substr(0, name.find('/'))), 0755);
        make_file(at(name + ".exe"), "x", 0644);
    }
    check_in_dir({
        {{"-x", name259}, 0, ""},
        {{"-x", name260}, 1, ""},
        {{"-x", name260 + ".exe"}, 0, ""},
    }, in_utf8());
}

// A "\\?\" name is used as typed at any length: a final dot or blank is
// kept, "." and ".." are names of their own and "/" no separator, as the
// system takes them. Other names lose a final dot, and a "\\.\" name past
// MAX_PATH has its full path made as a drive's has.
TEST_F(Windows, VerbatimNamesAsTyped)
{
    std::string deep = "verbatim";
    for (int i = 0; i < 6; ++i)
        deep += "/" + std::string(50, (char)('a' + i));
    std::string made = dir;
    for (size_t at_slash = 0; at_slash != std::string::npos;) {
        at_slash = deep.find('/', at_slash + 1);
        made = dir + "/" + deep.substr(0, at_slash);
        make_dir(made, 0755);
    }
    make_dir(at("shallow"), 0755);
    for (const std::string &folder : {made, at("shallow")}) {
        make_file(folder + "/trail.", "x", 0644);
        make_file(folder + "/blank ", "x", 0644);
        make_file(folder + "/f", "x", 0644);
    }
    for (const std::string &folder : {made, at("shallow")}) {
        const std::string base = windows_path(folder);
        const std::string last = folder.substr(folder.rfind('/') + 1);
        const std::string verbatim = "\\\\?\\" + base;
        const std::string device = "\\\\.\\" + base;
        SCOPED_TRACE(std::to_string(base.size()) + " characters");
        check_in_dir({
            {{"-f", verbatim + "\\f"}, 0, ""},
            {{"-f", verbatim + "\\trail."}, 0, ""},
            {{"-f", verbatim + "\\blank "}, 0, ""},
            {{"-f", verbatim + "\\..\\" + last + "\\f"}, 1, ""},
            {{"-f", verbatim + "\\.\\f"}, 1, ""},
            {{"-f", verbatim + "/f"}, 1, ""},
            {{"-f", base + "\\trail."}, 1, ""},
            {{"-f", base + "\\.\\f"}, 0, ""},
            {{"-f", device + "\\f"}, 0, ""},
            {{"-f", device + "\\..\\" + last + "\\f"}, 0, ""},
            {{"-f", device + "\\trail."}, 1, ""},
        });
    }
}

// A relative name of 259, 260 and 261 bytes, in ASCII: from 260 on its
// UTF-16 no longer fits a buffer of MAX_PATH units.
TEST_F(Windows, RelativeNamesAtMaxPath)
{
    const std::string folder = "edge" + std::string(196, 'd');
    make_dir(at(folder), 0755);
    std::vector<cli_case> rows;
    for (size_t length : {259u, 260u, 261u}) {
        const std::string name = folder + "/"
                                 + std::string(length - folder.size() - 1, 'f');
        ASSERT_EQ(name.size(), length);
        make_file(at(name), "x", 0644);
        for (const char *op : {"-e", "-f", "-s"})
            rows.push_back({{op, name}, 0, ""});
        rows.push_back({{"-d", name}, 1, ""});
        rows.push_back({{"-e", name + "x"}, 1, ""});
    }
    check_in_dir(rows);
}

// The status probe's answers, one line a query, in the fixture's folder.
std::string
probe_status(const std::vector<std::string> &args, const std::string &cwd)
{
    run_options o;
    o.cwd = cwd;
    o.bin = VERIT_STATUS_PROBE;
    o.argv0 = "status_probe";
    run_result r = run(args, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
}

// A status check opens no pipe and no device: a named pipe is asked of the
// system by name, so its server sees no client and a busy one is there; a
// DOS device's name, in any folder and with any extension where the system
// takes it for the device, is looked up, so that no port is opened. The
// probe maps the serial port COM1 and no other.
TEST_F(Windows, PipesAndDevicesAreNotOpened)
{
    const std::string id = std::to_string(getpid());
    const std::string free_pipe = "verit-free-" + id;
    const std::string busy_pipe = "verit-busy-" + id;
    const std::string pipes = "\\\\.\\pipe\\";
    struct probe_row {
        std::string query;
        const char *answer;
    };
    const probe_row rows[] = {
        {"e:" + pipes + free_pipe, "pipe"},
        {"l:" + pipes + free_pipe, "pipe"},
        {"e://./pipe/" + free_pipe, "pipe"},
        {"e:\\\\?\\pipe\\" + free_pipe, "pipe"},
        {"e:\\\\.\\PIPE\\" + free_pipe, "pipe"},
        {"w:" + pipes + free_pipe, "yes"},
        {"e:" + pipes + busy_pipe, "pipe"},
        {"e:" + pipes + "verit-none-" + id, "missing"},
        // The pipes' folder is no pipe: it is opened as other names are,
        // and Wine calls it of no kind.
        {"e:" + pipes, "other, opened"},
        {"e:COM1", "character device"},
        {"e:com1.txt", "character device"},
        {"e:sub\\COM1.txt", "character device"},
        {"e:\\\\.\\COM1", "character device"},
        {"e:\\\\.\\COM0", "missing, opened"},  // no port's name
        {"x:COM1", "no"},
        {"e:COM3", "missing"},
        {"e:LPT1", "missing"},
        {"e:NUL", "character device"},
        {"e:sub\\nul.txt", "character device"},
        {"w:NUL", "yes"},
    };
    std::vector<std::string> args = {"pipe:" + free_pipe, "busy:" + busy_pipe,
                                     "port:COM1"};
    std::string want;
    for (const probe_row &row : rows) {
        args.push_back(row.query);
        want += row.query + ": " + row.answer + "\n";
    }
    EXPECT_EQ(probe_status(args, dir), want);
}

// A file that cannot be opened is still there, known from its directory
// entry: one held open without sharing (Wine lets its attributes be read
// all the same), a paging file, which fails to open even so, an
// app-execution alias, a reparse point that opens only as itself and that
// the shell runs as a program, and a symbolic link that its security keeps
// shut; the probe stands in for those three. Such a file has no identity
// to compare.
TEST_F(Windows, FilesThatCannotBeOpened)
{
    make_file(at("held.txt"), "held", 0644);
    make_file(at("pagefile.sys"), "paged", 0644);
    make_file(at("swapfile.sys"), "paged", 0644);
    make_file(at("python.exe"), "", 0644);
    struct probe_row {
        const char *query;
        const char *answer;
    };
    const probe_row rows[] = {
        {"e:held.txt", "regular, 4 bytes"},
        {"e:pagefile.sys", "regular, 5 bytes"},
        {"l:pagefile.sys", "regular, 5 bytes"},
        {"w:pagefile.sys", "yes"},
        {"i:pagefile.sys", "not the same"},
        {"i:swapfile.sys", "not the same"},
        {"e:python.exe", "regular, 0 bytes"},
        {"l:python.exe", "regular, 0 bytes"},
        {"x:python.exe", "yes"},
        {"x:python", "yes"},
        {"e:python.com", "missing"},
        {"l:shut", "symbolic link"},
        {"e:shut", "regular, 0 bytes"},
    };
    make_file(at("shut"), "", 0644);
    std::vector<std::string> args = {"hold:held.txt", "locked:pagefile.sys",
                                     "locked:swapfile.sys",
                                     "alias:python.exe", "link:shut"};
    std::string want;
    for (const probe_row &row : rows) {
        args.push_back(row.query);
        want += std::string(row.query) + ": " + row.answer + ", opened\n";
    }
    EXPECT_EQ(probe_status(args, dir), want);
}

// "-ef" by the whole file ID where the system gives it: on ReFS two files
// can share the 64-bit file index, as the probe makes every file here.
// Without the whole ID (before Windows 8) the serial number and the index
// decide. Each "i:" row compares with the row before it.
TEST_F(Windows, SameFileByTheWholeId)
{
    const std::vector<std::string> queries = {"e:data", "i:hard", "i:empty",
                                              "i:sub", "i:sub\\."};
    const std::string answers[] = {"regular, 11 bytes", "the same",
                                   "not the same", "not the same",
                                   "the same"};
    std::string want;
    for (size_t i = 0; i < queries.size(); ++i)
        want += queries[i] + ": " + answers[i] + ", opened\n";
    for (const char *setup : {"refs:on", "win7:on"}) {
        SCOPED_TRACE(setup);
        std::vector<std::string> args = {setup};
        args.insert(args.end(), queries.begin(), queries.end());
        EXPECT_EQ(probe_status(args, dir), want);
    }
}

// The aliases that every Windows 10 and 11 has in WindowsApps, as they are.
TEST_F(Windows, AppExecutionAliases)
{
    GTEST_SKIP() << "Wine 8 makes no app-execution alias: it keeps no "
                    "reparse point of that tag and has no WindowsApps "
                    "folder; FilesThatCannotBeOpened stands in for one";
}

// The newest verit-VERSION-Windows-*.zip in DIR, or "".
std::string
find_zip(const std::string &dir)
{
    const std::string prefix = std::string("verit-") + VERIT_PACKAGE_VERSION
                               + "-Windows-";
    std::string best;
    time_t best_time = 0;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return best;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        struct stat st;
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + 4
            && name.compare(name.size() - 4, 4, ".zip") == 0
            && stat((dir + "/" + name).c_str(), &st) == 0
            && st.st_mtime >= best_time) {
            best = name;
            best_time = st.st_mtime;
        }
    }
    closedir(d);
    return best;
}

// The .zip as users get it, once the build has packed it (the workflows
// pack before they test): both programs alike, the README, the licence, the
// manual as HTML, and "[.exe" answering in the bracket form.
TEST_F(Windows, Package)
{
    const std::string bin = verit_path();
    const std::string build = bin.substr(0, bin.rfind('/'));
    const std::string zip = find_zip(build);
    struct stat zip_st, bin_st;
    std::string why;
    if (zip.empty())
        why = "no verit-*-Windows-*.zip in " + build
              + "; pack it with: cmake --build BUILD --target package";
    else if (stat((build + "/" + zip).c_str(), &zip_st) == 0
             && stat(bin.c_str(), &bin_st) == 0
             && zip_st.st_mtime < bin_st.st_mtime)
        why = zip + " is older than " + bin + "; pack it again";
    if (!why.empty()) {
        if (getenv("VERIT_PACKAGE_REQUIRED") != nullptr)
            FAIL() << why;
        GTEST_SKIP() << why;
    }

    const std::string root = at("unpacked");
    make_dir(root, 0755);
    std::string command = "cd '" + root + "' && cmake -E tar xf '" + build
                          + "/" + zip + "'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    const std::string top = root + "/" + zip.substr(0, zip.size() - 4);
    const std::string exe = read_file(top + "/verit.exe");
    EXPECT_GT(exe.size(), 1000u);
    EXPECT_EQ(exe.substr(0, 2), "MZ");
    EXPECT_TRUE(read_file(top + "/[.exe") == exe) << "[.exe is no copy";
    EXPECT_EQ(read_file(top + "/README.md").rfind("# verit\n", 0), 0u);
    EXPECT_EQ(read_file(top + "/LICENSE.txt"), read_file(VERIT_LICENSE));
    const std::string html = read_file(top + "/verit.html");
    if (VERIT_PACKAGE_MANUAL) {
        EXPECT_NE(html.find("<title>VERIT(1)</title>"), std::string::npos);
        EXPECT_NE(html.find(std::string("Pellmark ") + VERIT_PACKAGE_VERSION),
                  std::string::npos);
    }

    run_options o;
    o.bin = top + "/[.exe";
    o.argv0 = "[";
    check("[", {{"3", "-lt", "5", "]"}, 0, ""}, o);
    check("[", {{"3", "-lt", "5"}, 1, "missing `]'\n"}, o);
    if (!VERIT_PACKAGE_MANUAL) {
        const char *no_manual = "the .zip holds no verit.html: mandoc was not "
                                "installed when the build was configured "
                                "(Debian: mandoc)";
        if (getenv("VERIT_PACKAGE_REQUIRED") != nullptr)
            FAIL() << no_manual;
        GTEST_SKIP() << no_manual;
    }
}

} // namespace
