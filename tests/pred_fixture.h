// Small fixtures for the predicate and output tests: a scratch directory
// removed afterwards, and a pseudo-terminal pair.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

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

inline int
remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

/// Remove a tree without following its symbolic links.
inline void
remove_tree(const std::string &dir)
{
    if (!dir.empty())
        nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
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
};

} // namespace pred_fixture
