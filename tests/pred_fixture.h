// Small fixtures for the predicate and output tests: a scratch directory
// removed afterwards, the files made in it, and a pseudo-terminal pair.
// SPDX-License-Identifier: ISC
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support.h"

namespace pred_fixture {

/// A fresh directory under /tmp, kept short so socket paths fit.
inline std::string
make_temp_dir(const char *tag)
{
    std::string tmpl = std::string("/tmp/verit-") + tag + "-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr)
        return "";
    return tmpl;
}

inline void
make_file(const std::string &path, const std::string &content, mode_t mode)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << path << ": " << strerror(errno);
    ASSERT_EQ(write(fd, content.data(), content.size()),
              (ssize_t)content.size());
    // fchmod, not the creation mode, so the umask cannot drop bits.
    ASSERT_EQ(fchmod(fd, mode), 0) << path;
    close(fd);
}

inline void
make_dir(const std::string &path, mode_t mode)
{
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path << ": " << strerror(errno);
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

/// Both times of PATH (of a link itself with AT_SYMLINK_NOFOLLOW).
inline void
set_times(const std::string &path, time_t sec, long nsec, int flags = 0)
{
    struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, flags), 0)
        << path << ": " << strerror(errno);
}

inline void
make_link(const std::string &target, const std::string &path)
{
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

/// A socket file: bound, then closed, so that only its name stays behind.
inline void
make_socket(const std::string &path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    ASSERT_EQ(bind(s, (sockaddr *)&addr, sizeof addr), 0) << strerror(errno);
    close(s);
}

/// Both ends of a pseudo-terminal, closed on exec so that only the end
/// handed to the child as a standard stream reaches it.
struct pty_pair {
    int master = -1;
    int slave = -1;

    pty_pair() = default;
    pty_pair(const pty_pair &) = delete;
    pty_pair &operator=(const pty_pair &) = delete;
    ~pty_pair()
    {
        close_master();
        if (slave >= 0)
            close(slave);
    }

    bool
    open_pair()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return false;
        const char *name = ptsname(master);
        if (name == nullptr)
            return false;
        slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        return slave >= 0;
    }

    void
    close_master()
    {
        if (master >= 0)
            close(master);
        master = -1;
    }

    /// What the terminal received, read until it has been quiet for a moment.
    std::string
    drain() const
    {
        std::string text;
        char buf[4096];
        pollfd p = {master, POLLIN, 0};
        while (poll(&p, 1, 200) > 0 && (p.revents & POLLIN)) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            text.append(buf, (size_t)n);
        }
        return text;
    }
};

} // namespace pred_fixture
