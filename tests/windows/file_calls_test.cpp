// What the file status asks of the system, with its calls watched by the
// status probe, which also stands in for files that Wine cannot make.
// SPDX-License-Identifier: ISC
#include <unistd.h>

#include <string>
#include <vector>

#include "windows_fixture.h"

namespace {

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
                     // The pipes' folder is no pipe, but a device of no
                     // kind of file that the system maps.
                     {"e:" + pipes, "other"},
                     {"e:COM1", "character device"},
                     {"e:com1.txt", "character device"},
                     {"e:sub\\COM1.txt", "character device"},
                     {"e:\\\\.\\COM1", "character device"},
                     {"e:\\\\.\\COM0", "missing"},  // no port's name
                     {"x:COM1", "no"},
                     {"e:COM3", "missing"},
                     {"e:LPT1", "missing"},
                     {"e:NUL", "character device"},
                     {"e:sub\\nul.txt", "character device"},
                     {"w:NUL", "yes"},
                 }),
          probe_in(dir()));
}

// Every spelling of the device namespace names a pipe as "\\.\pipe\"
// does: "/" for "\", "\\?\" and "\??\" for "\\.\", its global part, the
// root of the system's objects, and a pipe of a share, the pipe of the
// machine that shares it (the probe's verit-host is this one). Each is
// asked of the system by its name: a waiting server sees no client, and a
// pipe whose one instance is busy is there.
TEST_F(Windows, EverySpellingOfAPipe)
{
    const std::string id = std::to_string(getpid());
    const std::vector<std::string> spellings = {
        "\\\\.\\pipe\\",
        "//./pipe/",
        "//?/pipe/",
        "\\\\?/pipe/",
        "/\\?\\pipe\\",
        "\\\\?\\PIPE\\",
        "\\??\\pipe\\",
        "\\\\.\\pipe\\sub\\..\\",
        "\\\\.\\Global\\pipe\\",
        "\\\\?\\GLOBAL\\pipe\\",
        "//?/global/global/pipe/",
        "\\\\.\\GLOBALROOT\\Device\\NamedPipe\\",
        "//?/globalroot/device/namedpipe/",
        "\\\\.\\GLOBALROOT\\GLOBAL??\\pipe\\",
        "\\\\?\\GLOBALROOT\\??\\pipe\\",
        "\\\\.\\GLOBALROOT\\DosDevices\\Global\\pipe\\",
        "\\\\verit-host\\pipe\\",
        "//verit-host/pipe/",
        "\\\\?\\UNC\\verit-host\\pipe\\",
        "\\\\.\\GLOBALROOT\\Device\\Mup\\verit-host\\pipe\\",
    };
    const std::string waiting = "verit-wait-" + id;
    const std::string busy = "verit-full-" + id;
    std::vector<answer> answers;
    for (const std::string &spelling : spellings) {
        answers.push_back({"e:" + spelling + waiting, "pipe"});
        answers.push_back({"e:" + spelling + busy, "pipe"});
        answers.push_back({"e:" + spelling + "verit-none-" + id, "missing"});
    }
    answers.insert(answers.end(), {
        {"l://?/pipe/" + waiting, "pipe"},
        {"w://?/pipe/" + waiting, "yes"},
        {"x://?/pipe/" + waiting, "no"},
        // "/" is no separator in a "\\?\" name: no pipe has that name.
        {"e:\\\\?\\pipe/" + waiting, "missing"},
        // The pipes of a share, no name, and other devices' names: nothing
        // to open.
        {"e:\\\\verit-host\\pipe\\", "missing"},
        {"e:\\\\.\\GLOBALROOT\\Device\\NamedPipe\\", "missing"},
        {"e:\\\\.\\GLOBALROOT\\Device\\Serial0", "missing"},
    });
    check(probed({"pipe:" + waiting, "busy:" + busy, "share:."}, answers),
          probe_in(dir()));
}

// The same for a DOS device: in any spelling it is looked up, never opened;
// a name within a device ("\\.\COM1\x") would reach its driver, and is not
// looked at. An alias (AUX, PRN) is there when the port behind it is, and a
// volume is a device of no kind of file.
TEST_F(Windows, EverySpellingOfADevice)
{
    check(probed({"port:COM1"},
                 {
                     {"e://?/COM1", "character device"},
                     {"e://./com1", "character device"},
                     {"e:\\\\?/COM1", "character device"},
                     {"e:\\\\?\\COM1", "character device"},
                     {"e:\\??\\COM1", "character device"},
                     {"e:\\\\.\\Global\\COM1", "character device"},
                     {"e:\\\\?\\GLOBAL\\COM1", "character device"},
                     {"e:\\\\.\\GLOBALROOT\\GLOBAL??\\COM1",
                      "character device"},
                     {"e:COM1:", "character device"},
                     {"e:\\\\.\\COM1\\x", "missing"},
                     {"e://?/COM1/x", "missing"},
                     {"e:COM9", "missing"},
                     {"e:\\\\?\\COM9", "missing"},
                     {"e:AUX", "character device"},
                     {"e:aux", "character device"},
                     {"e:\\\\.\\AUX", "character device"},
                     {"e:PRN", "missing"},
                     {"e:prn.txt", "missing"},
                     {"x:COM1:a.b", "no"},
                     {"x:NUL:a.b", "no"},
                     {"x:com1.txt", "no, opened"},  // its folder's volume
                     {"e:\\\\.\\Z:", "other"},
                     {"e:\\\\?\\Z:", "other"},
                     {"l://./Z:", "other"},
                 }),
          probe_in(dir()));
    // Ports of the last single digit, which COM and LPT names end in.
    check(probed({"port:COM9", "port:LPT9"},
                 {
                     {"e:COM9", "character device"},
                     {"e:\\\\.\\com9", "character device"},
                     {"e:sub\\lpt9.txt", "character device"},
                     {"e:COM1", "missing"},
                 }),
          probe_in(dir()));
}

// A symbolic link is opened as itself, and the name it leads to asked
// about as any name is: a link to a pipe or a port opens neither, and is
// that pipe or device; one to a file, directly or through another link, is
// that file.
TEST_F(Windows, LinksToDevicesAndPipes)
{
    const std::string id = std::to_string(getpid());
    const std::string waiting = "verit-wait-" + id;
    const std::string busy = "verit-full-" + id;
    const std::vector<std::string> links = {
        "to-wait", "to-busy", "to-port", "to-none", "chain", "to-data",
        "to-abs"};
    for (const std::string &link : links)
        make_file(at(link), "", 0644);
    check(probed({"pipe:" + waiting, "busy:" + busy, "port:COM1",
                  "symlink:to-wait=\\\\.\\pipe\\" + waiting,
                  "symlink:to-busy=\\\\?\\pipe\\" + busy,
                  "symlink:to-port=\\\\.\\COM1",
                  "symlink:to-none=\\\\.\\COM2", "symlink:chain=to-port",
                  "symlink:to-data=data",
                  "symlink:to-abs=" + windows_path(at("data"))},
                 {
                     {"e:to-wait", "pipe, opened"},
                     {"l:to-wait", "symbolic link, opened"},
                     {"e:to-busy", "pipe, opened"},
                     {"e:to-port", "character device, opened"},
                     {"w:to-port", "yes, opened"},
                     {"x:to-port", "no, opened"},
                     {"e:to-none", "missing, opened"},
                     {"e:chain", "character device, opened"},
                     {"l:chain", "symbolic link, opened"},
                     {"e:to-data", "regular, 11 bytes, opened"},
                     {"i:data", "the same, opened"},
                     {"e:to-abs", "regular, 11 bytes, opened"},
                     {"i:to-data", "the same, opened"},
                 }),
          probe_in(dir()));
}

// Reparse points that lead to no other file are what their tags say: an
// AF_UNIX socket (of a kind that "-S" never reports on Windows) and a FIFO
// that WSL made, whether their links are followed or not.
TEST_F(Windows, ReparsePointsOfOtherKinds)
{
    make_file(at("unix.sock"), "", 0644);
    make_file(at("wsl.fifo"), "", 0644);
    check(probed({"socket:unix.sock", "wsl-fifo:wsl.fifo"},
                 {
                     {"e:unix.sock", "socket, opened"},
                     {"l:unix.sock", "socket, opened"},
                     {"x:unix.sock", "no, opened"},
                     {"e:wsl.fifo", "pipe, opened"},
                     {"l:wsl.fifo", "pipe, opened"},
                 }),
          probe_in(dir()));
}

// A file that cannot be opened is still there, known from its directory
// entry: one held open without sharing (Wine lets its attributes be read
// all the same), a paging file, which fails to open even so, an
// app-execution alias, a reparse point that opens only as itself and that
// the shell runs as a program, a symbolic link that its security keeps
// shut, and a file whose security refuses even its attributes; the probe
// stands in for those four. The paging files refuse their attributes too,
// and only a listing of their folder shows them. Such a file has no
// identity to compare, but its read-only attribute, its size and its time.
TEST_F(Windows, FilesThatCannotBeOpened)
{
    make_file(at("held.txt"), "held", 0644);
    make_file(at("pagefile.sys"), "paged", 0644);
    make_file(at("swapfile.sys"), "paged", 0644);
    make_file(at("python.exe"), "", 0644);
    make_file(at("shut"), "", 0644);
    make_file(at("secret"), "kept", 0644);
    make_file(at("hiberfil.sys"), "", 0444);
    ASSERT_EQ(truncate(at("hiberfil.sys").c_str(), 5LL << 30), 0);
    set_times(at("hiberfil.sys"), 2208988800, 0);
    check(probed({"hold:held.txt", "locked:pagefile.sys",
                  "locked:swapfile.sys", "locked:hiberfil.sys",
                  "alias:python.exe", "link:shut", "denied:secret"},
                 {
                     {"e:secret", "regular, 4 bytes, opened"},
                     {"w:secret", "yes, opened"},
                     {"e:hiberfil.sys", "regular, 5368709120 bytes, opened"},
                     {"w:hiberfil.sys", "no, opened"},
                     {"t:hiberfil.sys", "2208988800, opened"},
                     {"e:sub\\..\\pagefile.sys", "regular, 5 bytes, opened"},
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

// "-ef" by the whole file ID where the system gives it, every byte of it:
// on ReFS two files can share the 64-bit file index, as the probe makes
// every file here. Without the whole ID (before Windows 8) the serial
// number and the index, both its halves, decide; an index of 0 (the root
// of a FAT volume) is a file's as any other. Each "i:" row compares with
// the row before it.
TEST_F(Windows, SameFileByTheWholeId)
{
    for (const std::vector<std::string> &setups :
         std::vector<std::vector<std::string>>{{"refs:on"},
                                               {"win7:on"},
                                               {"zero:on"},
                                               {"high:on", "win7:on"},
                                               {"refs:on", "idbyte:0"},
                                               {"refs:on", "idbyte:15"}}) {
        SCOPED_TRACE(setups[0] + " " + setups.back());
        check(probed(setups,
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

// The executable lookup asks the volume of the name's own folder whether
// it keeps long names: on one of short names a name with a dot in its last
// component is tried bare only. The probe makes one folder's volume such.
TEST_F(Windows, LookupAsksTheFoldersVolume)
{
    check(probed({"shortvol:sub\\"},
                 {
                     {"x:sub\\dotted.name", "no, opened"},
                     {"x:dotted.name", "yes, opened"},
                 }),
          probe_in(dir()));
    check(probed({"shortvol:."},
                 {
                     {"x:dotted.name", "no, opened"},
                     {"x:sub\\dotted.name", "yes, opened"},
                 }),
          probe_in(dir()));
}

} // namespace
