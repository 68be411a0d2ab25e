// The Windows tests' folder, made once for the suite: files, folders, links
// and special files, programs by DOS's rules, big and dated files, and names
// outside any code page.
// SPDX-License-Identifier: ISC
#include "windows_fixture.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#ifndef VERIT_STATUS_PROBE
#error "VERIT_STATUS_PROBE must name the Windows build's status probe"
#endif

std::optional<temp_folder> Windows::suite_folder;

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

run_options
probe_in(const std::string &cwd)
{
    run_options o;
    o.cwd = cwd;
    o.bin = VERIT_STATUS_PROBE;
    o.argv0 = "status_probe";
    return o;
}

std::string
windows_path(const std::string &path)
{
    std::string name = "Z:" + path;
    for (char &c : name)
        if (c == '/')
            c = '\\';
    return name;
}

void
Windows::SetUpTestSuite()
{
    suite_folder.emplace("windows");
    make_file(at("data"), "some bytes\n", 0644);
    make_file(at("empty"), "", 0644);
    make_file(at("ro"), "x", 0444);
    make_dir(at("sub"), 0755);
    make_dir(at("rodir"), 0555);
    ASSERT_EQ(link(at("data").c_str(), at("hard").c_str()), 0)
        << strerror(errno);
    make_link("data", at("link"));
    make_link("sub", at("dirlink"));
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0) << strerror(errno);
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
        set_times(at(name), when, 0);
    }

    // Names in Japanese, Greek and Latin-1, in UTF-8 as Wine keeps them.
    make_file(at("日本語.txt"), "some bytes\n", 0644);
    make_file(at("Ωmega.txt"), "", 0644);
    make_dir(at("café"), 0755);
    make_file(at("café/naïve.bat"), "x", 0644);
    make_file(at("ツール.exe"), "x", 0644);
    ASSERT_EQ(link(at("日本語.txt").c_str(), at("リンク.txt").c_str()), 0)
        << strerror(errno);
    make_file(at("新しい"), "x", 0644);
    set_times(at("新しい"), 2208988800, 0);
}

void
Windows::TearDownTestSuite()
{
    if (suite_folder)
        chmod(at("rodir").c_str(), 0755);
    suite_folder.reset();
}
