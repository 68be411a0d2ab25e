// What the file status asks of the system, with its calls watched by the
// status probe, which also stands in for files that Wine cannot make.
// SPDX-License-Identifier: ISC
#include <unistd.h>

#include <string>
#include <vector>

#include "windows_fixture.h"

#ifndef VERIT_STATUS_PROBE
#error "VERIT_STATUS_PROBE must name the Windows build's status probe"
#endif

namespace {

// A query of the status probe and the answer it prints for it.
struct answer {
    std::string query;
    std::string said;
};

// The probe run with SETUPS, then each query: one line a query.
row
probed(const std::vector<std::string> &setups,
       const std::vector<answer> &answers)
{
    row r{setups, 0};
    for (const answer &a : answers) {
        r.args.push_back(a.query);
        r.out += a.query + ": " + a.said + "\n";
    }
    return r;
}

// The status probe's runs, in the folder CWD.
run_options
probe_in(const std::string &cwd)
{
    run_options o;
    o.cwd = cwd;
    o.bin = VERIT_STATUS_PROBE;
    o.argv0 = "status_probe";
    return o;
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
    check(probed({"pipe:" + free_pipe, "busy:" + busy_pipe, "port:COM1"},
                 {
                     {"e:" + pipes + free_pipe, "pipe"},
                     {"l:" + pipes + free_pipe, "pipe"},
                     {"e://./pipe/" + free_pipe, "pipe"},
                     {"e:\\\\?\\pipe\\" + free_pipe, "pipe"},
                     {"e:\\\\.\\PIPE\\" + free_pipe, "pipe"},
                     {"w:" + pipes + free_pipe, "yes"},
                     {"e:" + pipes + busy_pipe, "pipe"},
                     {"e:" + pipes + "verit-none-" + id, "missing"},
                     // The pipes' folder is no pipe: it is opened as other
                     // names are, and Wine calls it of no kind.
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
                 }),
          probe_in(dir()));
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
    make_file(at("shut"), "", 0644);
    check(probed({"hold:held.txt", "locked:pagefile.sys",
                  "locked:swapfile.sys", "alias:python.exe", "link:shut"},
                 {
                     {"e:held.txt", "regular, 4 bytes, opened"},
                     {"e:pagefile.sys", "regular, 5 bytes, opened"},
                     {"l:pagefile.sys", "regular, 5 bytes, opened"},
                     {"w:pagefile.sys", "yes, opened"},
                     {"i:pagefile.sys", "not the same, opened"},
                     {"i:swapfile.sys", "not the same, opened"},
                     {"e:python.exe", "regular, 0 bytes, opened"},
                     {"l:python.exe", "regular, 0 bytes, opened"},
                     {"x:python.exe", "yes, opened"},
                     {"x:python", "yes, opened"},
                     {"e:python.com", "missing, opened"},
                     {"l:shut", "symbolic link, opened"},
                     {"e:shut", "regular, 0 bytes, opened"},
                 }),
          probe_in(dir()));
}

// The aliases that every Windows 10 and 11 has in WindowsApps, as they are:
// files of no bytes whose reparse point of their own tag opens only as
// itself. Whatever the form of its name, an alias is a regular file that
// may be written and run and that the lookup finds, but no symbolic link,
// and it has no identity, so that it is not even the same file as itself;
// a plain file beside it is.
TEST_F(Windows, AppExecutionAliases)
{
    const std::string apps = at("WindowsApps");
    make_dir(apps, 0755);
    std::vector<std::string> setups;
    for (const char *alias :
         {"python.exe", "python3.exe", "winget.exe", "wt.exe"}) {
        make_file(apps + "/" + alias, "", 0644);
        setups.push_back(std::string("alias:WindowsApps\\") + alias);
    }
    make_file(apps + "/plain.exe", "", 0644);
    const std::string absolute = windows_path(apps);
    const std::vector<std::string> forms = {
        "WindowsApps\\python.exe", "WindowsApps/python.exe",
        "windowsapps\\PYTHON.EXE", absolute + "\\wt.exe",
        "\\\\?\\" + absolute + "\\wt.exe"};
    std::vector<answer> answers;
    for (const std::string &name : forms) {
        answers.push_back({"e:" + name, "regular, 0 bytes, opened"});
        answers.push_back({"i:" + name, "not the same, opened"});
    }
    answers.insert(answers.end(), {
        {"e:WindowsApps\\plain.exe", "regular, 0 bytes, opened"},
        {"i:WindowsApps\\plain.exe", "the same, opened"},
        {"l:WindowsApps\\winget.exe", "regular, 0 bytes, opened"},
        {"w:WindowsApps\\winget.exe", "yes, opened"},
        {"x:WindowsApps\\python3.exe", "yes, opened"},
        {"x:WindowsApps\\python3", "yes, opened"},
        {"x:" + absolute + "\\winget", "yes, opened"},
        {"e:WindowsApps\\python3.com", "missing, opened"},
    });
    check(probed(setups, answers), probe_in(dir()));
}

// "-ef" by the whole file ID where the system gives it: on ReFS two files
// can share the 64-bit file index, as the probe makes every file here.
// Without the whole ID (before Windows 8) the serial number and the index
// decide. Each "i:" row compares with the row before it.
TEST_F(Windows, SameFileByTheWholeId)
{
    for (const char *setup : {"refs:on", "win7:on"}) {
        SCOPED_TRACE(setup);
        check(probed({setup},
                     {
                         {"e:data", "regular, 11 bytes, opened"},
                         {"i:hard", "the same, opened"},
                         {"i:empty", "not the same, opened"},
                         {"i:sub", "not the same, opened"},
                         {"i:sub\\.", "the same, opened"},
                     }),
              probe_in(dir()));
    }
}

} // namespace
