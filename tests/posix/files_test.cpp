// Unary predicates against POSIX files: kinds, mode bits, size, owners,
// access for this user and another, and the executable lookup behind -x.
// SPDX-License-Identifier: ISC
#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"
#include "support.h"

namespace {

// An unprivileged identity for the access rows when the tests run as root.
constexpr uid_t other_uid = 65534;
constexpr gid_t other_gid = 65534;

// The mode bits a file really carries, to prove the fixture before use.
mode_t
mode_of(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A name of exactly LENGTH bytes for the file BASE in DIR: "./" steps (and
// one doubled slash when the parity needs it) pad the directory part, so
// the name still reaches the file.
std::string
padded_name(const std::string &dir, const std::string &base, size_t length)
{
    std::string head = dir + "/";
    size_t pad = length - head.size() - base.size();
    std::string name = head;
    if (pad % 2 != 0)
        name += "/";
    for (size_t i = 0; i < pad / 2; ++i)
        name += "./";
    name += base;
    return name;
}

class Unary : public testing::Test {
protected:
    static std::optional<temp_folder> dir;
    static std::string block_device;
    static std::string no_block_device_reason;

    static std::string
    at(const std::string &name)
    {
        return dir->at(name);
    }

    static void
    SetUpTestSuite()
    {
        dir.emplace("unary");
        // Reachable by the unprivileged user of the access rows.
        ASSERT_EQ(chmod(dir->path().c_str(), 0755), 0);

        make_file(at("data"), "some bytes\n", 0644);
        make_file(at("empty"), "", 0644);
        make_dir(at("subdir"), 0755);
        make_link("data", at("link"));
        make_link("subdir", at("dirlink"));
        make_link("nowhere", at("dangling"));
        ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
        make_socket(at("socket"));
        make_link("socket", at("socklink"));

        make_file(at("plain"), "x", 0755);
        make_file(at("suid"), "x", 04755);
        make_file(at("sgid"), "x", 02755);
        make_file(at("sticky"), "x", 01644);
        make_dir(at("stickydir"), 01777);
        ASSERT_EQ(mode_of(at("suid")), 04755u);
        ASSERT_EQ(mode_of(at("sgid")), 02755u);
        ASSERT_EQ(mode_of(at("sticky")), 01644u);
        ASSERT_EQ(mode_of(at("stickydir")), 01777u);

        // Modes alike for owner, group and others, so the access rows mean
        // the same for the owner and for an unrelated user.
        make_file(at("r_only"), "x", 0444);
        make_file(at("w_only"), "x", 0222);
        make_file(at("x_only"), "x", 0111);
        make_file(at("no_access"), "x", 0000);
        make_file(at("all_access"), "x", 0777);

        // The executable lookup: appended forms, in order, before the name.
        make_file(at("prog"), "x", 0644);
        make_file(at("prog.exe"), "x", 0755);
        make_file(at("tool.com"), "x", 0644);
        make_file(at("tool.exe"), "x", 0755);
        make_file(at("only.exe"), "x", 0755);
        make_file(at("batch.bat"), "x", 0755);
        make_file(at("script.btm"), "x", 0755);
        make_dir(at("dcom.com"), 0755);
        make_file(at("dcom.exe"), "x", 0755);
        make_link("nowhere", at("lcom.com"));
        make_file(at("lcom.exe"), "x", 0755);
        make_file(at("self"), "x", 0755);
        make_file(at("self.exe"), "x", 0644);
        make_file(at("bare"), "x", 0644);
        make_dir(at("bare.exe"), 0755);
        make_file(at("dotted.name.exe"), "x", 0755);
        make_file(at("ver.1"), "x", 0755);
        make_file(at("other.txt"), "x", 0644);
        // The empty name: its candidates are the bare extensions.
        make_dir(at("bare_ext"), 0755);
        make_file(at("bare_ext/.exe"), "x", 0755);
        make_dir(at("bare_com"), 0755);
        make_file(at("bare_com/.com"), "x", 0644);
        make_file(at("bare_com/.exe"), "x", 0755);

        if (geteuid() == 0) {
            make_file(at("theirs"), "x", 0644);
            ASSERT_EQ(chown(at("theirs").c_str(), other_uid, other_gid), 0);
        }
        find_block_device();
    }

    static void
    TearDownTestSuite()
    {
        dir.reset();
    }

    // A node of our own when mknod is allowed, else any in /dev.
    static void
    find_block_device()
    {
        std::string node = at("blockdev");
        if (mknod(node.c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0) {
            block_device = node;
            return;
        }
        DIR *d = opendir("/dev");
        if (d != nullptr) {
            while (dirent *e = readdir(d)) {
                std::string p = std::string("/dev/") + e->d_name;
                struct stat st;
                if (lstat(p.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
                    block_device = p;
                    break;
                }
            }
            closedir(d);
        }
        if (block_device.empty())
            no_block_device_reason = "mknod of a block device is not "
                                     "permitted and /dev holds none";
    }

    // Whether the access rows can also be run as an unrelated user, and
    // why not when they cannot.
    static bool
    other_user_available(std::string &why)
    {
        if (geteuid() != 0) {
            why = "not running as root, so no other user can be taken on";
            return false;
        }
        run_options o;
        o.uid = other_uid;
        o.gid = other_gid;
        run_result r = run({"x"}, o);
        if (r.status != 0) {
            why = "uid 65534 cannot start the binary under test (status "
                  + std::to_string(r.status) + ")";
            std::string closed = folder_closed_to_other_user(verit_path());
            if (!closed.empty())
                why += ": it may not enter " + closed
                       + "; a build in a folder that every user may enter"
                         " runs these";
            return false;
        }
        return true;
    }

    // The first folder on the way to PATH that the other user may not
    // search, or "".
    static std::string
    folder_closed_to_other_user(const std::string &path)
    {
        for (size_t end = path.find('/', 1); end != std::string::npos;
             end = path.find('/', end + 1)) {
            std::string folder = path.substr(0, end);
            struct stat st;
            if (stat(folder.c_str(), &st) != 0)
                return "";
            mode_t search = st.st_uid == other_uid   ? S_IXUSR
                            : st.st_gid == other_gid ? S_IXGRP
                                                     : S_IXOTH;
            if ((st.st_mode & search) == 0)
                return folder;
        }
        return "";
    }

    // The access rows that hold for a user with no privilege over files.
    static std::vector<row>
    unprivileged_access_rows()
    {
        return {
            {{"-r", at("r_only")}, 0},
            {{"-r", at("w_only")}, 1},
            {{"-r", at("x_only")}, 1},
            {{"-r", at("no_access")}, 1},
            {{"-r", at("all_access")}, 0},
            {{"-w", at("w_only")}, 0},
            {{"-w", at("r_only")}, 1},
            {{"-w", at("no_access")}, 1},
            {{"-w", at("all_access")}, 0},
            {{"-x", at("x_only")}, 0},
            {{"-x", at("r_only")}, 1},
            {{"-x", at("no_access")}, 1},
            {{"-x", at("all_access")}, 0},
            {{"-r", at("dangling")}, 1},
            {{"-w", at("missing")}, 1},
            {{"-r", ""}, 1},
            {{"-w", ""}, 1},
        };
    }
};

std::optional<temp_folder> Unary::dir;
std::string Unary::block_device;
std::string Unary::no_block_device_reason;

TEST_F(Unary, FileKinds)
{
    check({
        {{"-e", at("data")}, 0},
        {{"-e", at("empty")}, 0},
        {{"-e", at("subdir")}, 0},
        {{"-e", at("link")}, 0},
        {{"-e", at("dangling")}, 1},
        {{"-e", at("missing")}, 1},
        {{"-e", at("fifo")}, 0},
        {{"-e", at("socket")}, 0},
        {{"-e", ""}, 1},
        {{"-a", at("data")}, 0},
        {{"-a", at("missing")}, 1},

        {{"-f", at("data")}, 0},
        {{"-f", at("empty")}, 0},
        {{"-f", at("link")}, 0},
        {{"-f", at("subdir")}, 1},
        {{"-f", at("dangling")}, 1},
        {{"-f", at("fifo")}, 1},
        {{"-f", at("socket")}, 1},
        {{"-f", "/dev/null"}, 1},
        {{"-f", ""}, 1},

        {{"-d", at("subdir")}, 0},
        {{"-d", at("dirlink")}, 0},
        {{"-d", at("data")}, 1},
        {{"-d", at("missing")}, 1},
        {{"-d", ""}, 1},

        {{"-c", "/dev/null"}, 0},
        {{"-c", at("data")}, 1},
        {{"-c", at("subdir")}, 1},
        {{"-b", "/dev/null"}, 1},
        {{"-b", at("data")}, 1},
        {{"-b", ""}, 1},

        {{"-p", at("fifo")}, 0},
        {{"-p", at("data")}, 1},
        {{"-p", at("socket")}, 1},
        {{"-p", "/dev/null"}, 1},

        {{"-S", at("socket")}, 0},
        {{"-S", at("socklink")}, 0},
        {{"-S", at("fifo")}, 1},
        {{"-S", at("data")}, 1},
        {{"-S", at("subdir")}, 1},
        {{"-S", "/dev/null"}, 1},
        {{"-S", at("missing")}, 1},
        {{"-S", ""}, 1},

        {{"-L", at("link")}, 0},
        {{"-L", at("dirlink")}, 0},
        {{"-L", at("dangling")}, 0},
        {{"-L", at("socklink")}, 0},
        {{"-L", at("data")}, 1},
        {{"-L", at("subdir")}, 1},
        {{"-L", at("missing")}, 1},
        {{"-L", ""}, 1},
        {{"-h", at("link")}, 0},
        {{"-h", at("dangling")}, 0},
        {{"-h", at("data")}, 1},
        {{"-h", ""}, 1},
    });
}

TEST_F(Unary, BlockDevice)
{
    if (block_device.empty())
        GTEST_SKIP() << no_block_device_reason;
    check({
        {{"-b", block_device}, 0},
        {{"-c", block_device}, 1},
        {{"-f", block_device}, 1},
        {{"-e", block_device}, 0},
    });
}

TEST_F(Unary, ModeBitsAndSize)
{
    check({
        {{"-u", at("suid")}, 0},
        {{"-u", at("sgid")}, 1},
        {{"-u", at("plain")}, 1},
        {{"-u", at("missing")}, 1},
        {{"-u", ""}, 1},
        {{"-g", at("sgid")}, 0},
        {{"-g", at("suid")}, 1},
        {{"-g", at("plain")}, 1},
        {{"-g", ""}, 1},
        {{"-k", at("sticky")}, 0},
        {{"-k", at("stickydir")}, 0},
        {{"-k", at("plain")}, 1},
        {{"-k", at("suid")}, 1},
        {{"-k", ""}, 1},

        {{"-s", at("data")}, 0},
        {{"-s", at("link")}, 0},
        {{"-s", at("empty")}, 1},
        {{"-s", "/dev/null"}, 1},
        {{"-s", at("missing")}, 1},
        {{"-s", ""}, 1},
    });
}

TEST_F(Unary, Ownership)
{
    check({
        {{"-O", at("data")}, 0},
        {{"-O", at("link")}, 0},
        {{"-O", at("missing")}, 1},
        {{"-O", at("dangling")}, 1},
        {{"-O", ""}, 1},
        {{"-G", at("data")}, 0},
        {{"-G", at("missing")}, 1},
        {{"-G", ""}, 1},
    });
    // Root owns the fixture; the file handed to the other user is not ours.
    if (geteuid() == 0)
        check({
            {{"-O", at("theirs")}, 1},
            {{"-G", at("theirs")}, 1},
        });
}

TEST_F(Unary, OwnershipAsAnotherUser)
{
    std::string why;
    if (!other_user_available(why))
        GTEST_SKIP() << why;
    run_options o;
    o.uid = other_uid;
    o.gid = other_gid;
    check({
        {{"-O", at("theirs")}, 0},
        {{"-G", at("theirs")}, 0},
        {{"-O", at("data")}, 1},
        {{"-G", at("data")}, 1},
    }, o);
}

TEST_F(Unary, AccessAsThisUser)
{
    if (geteuid() != 0) {
        check(unprivileged_access_rows());
        return;
    }
    // Mode bits deny root no read or write, and execute only when no
    // execute bit is set at all.
    check({
        {{"-r", at("no_access")}, 0},
        {{"-r", at("w_only")}, 0},
        {{"-w", at("r_only")}, 0},
        {{"-w", at("no_access")}, 0},
        {{"-x", at("x_only")}, 0},
        {{"-x", at("no_access")}, 1},
        {{"-x", at("r_only")}, 1},
        {{"-r", at("missing")}, 1},
        {{"-w", at("dangling")}, 1},
        {{"-r", ""}, 1},
    });
}

TEST_F(Unary, AccessAsAnotherUser)
{
    std::string why;
    if (!other_user_available(why))
        GTEST_SKIP() << why;
    run_options o;
    o.uid = other_uid;
    o.gid = other_gid;
    check(unprivileged_access_rows(), o);
}

// -x: the name as it stands, else the first of name.com, name.exe,
// name.bat, name.btm and name that exists and is no directory.
std::vector<row>
executable_rows(const std::string &dir)
{
    std::string d = dir + "/";
    return {
        {{"-x", d + "plain"}, 0},
        {{"-x", d + "subdir"}, 0},
        {{"-x", d + "prog"}, 0},
        {{"-x", d + "prog.exe"}, 0},
        {{"-x", d + "tool"}, 1},
        {{"-x", d + "tool.com"}, 1},
        {{"-x", d + "tool.exe"}, 0},
        {{"-x", d + "only"}, 0},
        {{"-x", d + "batch"}, 0},
        {{"-x", d + "script"}, 0},
        {{"-x", d + "dcom"}, 0},
        {{"-x", d + "lcom"}, 0},
        {{"-x", d + "self"}, 0},
        {{"-x", d + "bare"}, 1},
        {{"-x", d + "data"}, 1},
        {{"-x", d + "missing"}, 1},
        {{"-x", d + "dangling"}, 1},
        // A dot in the last component: these file systems hold long names,
        // so the appended forms are still tried.
        {{"-x", d + "dotted.name"}, 0},
        {{"-x", d + "ver.1"}, 0},
        {{"-x", d + "other.txt"}, 1},
        {{"-x", d + "subdir/../prog"}, 0},
    };
}

TEST_F(Unary, ExecutableLookup)
{
    check(executable_rows(dir->path()));
}

TEST_F(Unary, ExecutableLookupAsAnotherUser)
{
    std::string why;
    if (!other_user_available(why))
        GTEST_SKIP() << why;
    run_options o;
    o.uid = other_uid;
    o.gid = other_gid;
    check(executable_rows(dir->path()), o);
}

TEST_F(Unary, ExecutableLookupIsRelativeToTheWorkingDirectory)
{
    run_options in_fixture;
    in_fixture.cwd = dir->path();
    check({
        {{"-x", "prog"}, 0},
        {{"-x", "tool"}, 1},
        {{"-x", "only"}, 0},
        {{"-x", "data"}, 1},
        {{"-x", ""}, 1},
        // A dot in a name without a directory: the long-name check looks at
        // the working directory, which keeps long names.
        {{"-x", "dotted.name"}, 0},
        {{"-x", "other.txt"}, 1},
        {{"-x", "tool.sh"}, 1},
    }, in_fixture);

    // The empty name has the bare extensions as its candidates.
    run_options with_exe;
    with_exe.cwd = at("bare_ext");
    check({{"-x", ""}, 0}, with_exe);
    run_options with_com;
    with_com.cwd = at("bare_com");
    check({{"-x", ""}, 1}, with_com);
}

TEST_F(Unary, ExecutableLookupRefusesOverlongNames)
{
    // "prog" fails the access check itself; only "prog.exe" is executable,
    // so the result shows whether the lookup took the name.
    std::string at_limit = padded_name(dir->path(), "prog", 259);
    std::string over_limit = padded_name(dir->path(), "prog", 260);
    std::string far_over = padded_name(dir->path(), "prog", 700);
    ASSERT_EQ(at_limit.size(), 259u);
    ASSERT_EQ(over_limit.size(), 260u);
    ASSERT_EQ(far_over.size(), 700u);
    check({
        {{"-x", at_limit}, 0},
        {{"-x", over_limit}, 1},
        {{"-x", far_over}, 1},
        // A long name that is executable itself needs no lookup.
        {{"-x", padded_name(dir->path(), "plain", 260)}, 0},
        {{"-x", padded_name(dir->path(), "plain", 700)}, 0},
        {{"-e", over_limit}, 0},
    });
}

} // namespace
