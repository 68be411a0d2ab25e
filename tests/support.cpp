// This machine's files, folders, terminals and settings, for the test
// programs, the DOS suite's preparer and the DOS benchmark alike.
// SPDX-License-Identifier: ISC
#include "support.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

// The error of the call just failed on PATH, as thrown.
[[noreturn]] static void
fail_on(const char *what, const std::string &path)
{
    // errno is read only here, so a caller must get here before another call can overwrite the
    // failed one's value.
    throw std::runtime_error(std::string("cannot ") + what + " " + path
                             + ": " + strerror(errno));
}

std::string
read_rest(FILE *f)
{
    std::string text;
    char buf[65536];
    size_t n;
    // fread gives 0 at the end and on an error alike, so a stream that breaks off yields the text
    // read up to then.
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    return text;
}

std::string
read_file(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return "";
    std::string text = read_rest(f);
    fclose(f);
    return text;
}

void
write_file(const std::string &path, const std::string &bytes,
           const char *mode)
{
    FILE *f = fopen(path.c_str(), mode);
    // A null stream stops the && before fwrite, and a short count is a failure too.
    bool ok = f != nullptr
              && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only in fclose, so its result counts as much as fwrite's;
    // it runs after a failed fwrite too, so the stream is not leaked.
    if (f != nullptr && fclose(f) != 0)
        ok = false;
    if (!ok)
        fail_on("write", path);
}

// FROM must exist: an empty text is all read_file says of a missing one.
void
copy_file(const std::string &from, const std::string &to)
{
    struct stat st;
    if (stat(from.c_str(), &st) != 0)
        fail_on("read", from);
    write_file(to, read_file(from));
}

void
make_folder(const std::string &path)
{
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        fail_on("make", path);
}

// Every entry is tried, whatever became of the one before.
static int
remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

void
remove_tree(const std::string &dir)
{
    // FTW_DEPTH hands over a folder after its contents, when remove can succeed on it; FTW_PHYS
    // hands over links themselves. At most 16 folders are held open at a time.
    if (!dir.empty())
        nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void
make_file(const std::string &path, const std::string &content, mode_t mode)
{
    // O_EXCL refuses a name already taken, even by a dangling link. The descriptor stays writable
    // whatever MODE is, so a read-only file can still be filled.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        fail_on("make", path);
    bool written = write(fd, content.data(), content.size())
                   == (ssize_t)content.size();
    // fchmod, not the creation mode, so the umask cannot drop bits.
    bool moded = fchmod(fd, mode) == 0;
    close(fd);
    if (!written || !moded)
        fail_on("write", path);
}

void
make_dir(const std::string &path, mode_t mode)
{
    // The umask applies to mkdir but not to chmod, hence two steps. Unlike in make_folder, an
    // existing folder is an error.
    if (mkdir(path.c_str(), 0700) != 0 || chmod(path.c_str(), mode) != 0)
        fail_on("make the folder", path);
}

void
make_link(const std::string &target, const std::string &path)
{
    // The target is not looked up, so dangling links can be made; a relative one is resolved from
    // the link's own folder.
    if (symlink(target.c_str(), path.c_str()) != 0)
        fail_on("make the link", path);
}

void
make_socket(const std::string &path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Equality is refused too, because the copy below needs one more byte for the ending NUL.
    if (path.size() >= sizeof addr.sun_path)
        throw std::runtime_error("a socket path too long: " + path);
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        fail_on("make a socket for", path);
    int rc = bind(s, (sockaddr *)&addr, sizeof addr);
    // close may change errno, and fail_on must report bind's error.
    int saved = errno;
    close(s);
    errno = saved;
    if (rc != 0)
        fail_on("bind the socket", path);
}

void
set_times(const std::string &path, time_t sec, long nsec, int flags)
{
    struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
    if (utimensat(AT_FDCWD, path.c_str(), times, flags) != 0)
        fail_on("set the times of", path);
}

temp_folder::temp_folder(const char *tag)
    : path_(std::string("/tmp/verit-") + tag + "-XXXXXX")
{
    // mkdtemp overwrites the six X's in place, so path_ then holds the real name.
    if (mkdtemp(path_.data()) == nullptr)
        fail_on("make the folder", path_);
}

temp_folder::~temp_folder()
{
    remove_tree(path_);
}

pty_pair::~pty_pair()
{
    close_master();
    if (slave >= 0)
        close(slave);
}

bool
pty_pair::open_pair()
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave can be opened only after grantpt and unlockpt. On failure, what was opened stays
    // in the members for the destructor to close.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return false;
    const char *name = ptsname(master);
    if (name == nullptr)
        return false;
    slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    return slave >= 0;
}

void
pty_pair::close_master()
{
    if (master >= 0)
        close(master);
    // The -1 keeps the destructor from closing the same number again, which might by then belong
    // to another file.
    master = -1;
}

std::string
pty_pair::drain() const
{
    std::string text;
    char buf[4096];
    pollfd p = {master, POLLIN, 0};
    // Each chunk restarts the 200 ms wait. With master at -1, poll ignores the entry and times
    // out, giving "".
    while (poll(&p, 1, 200) > 0 && (p.revents & POLLIN)) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        text.append(buf, (size_t)n);
    }
    return text;
}

std::string
find_on_path(const std::string &name)
{
    const char *path = getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    // Folders are tried in PATH order and the first match wins; empty entries are skipped, not
    // taken as the current folder.
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return dir + "/" + name;
    return "";
}

const char *
setting(const char *name, const char *built)
{
    const char *env = getenv(name);
    return env ? env : built;
}

const char *
path_setting(const char *name, const char *built)
{
    const char *value = setting(name, built);
    // With NAME set to "", setting returns "" and BUILT is used instead.
    return *value ? value : built;
}

double
run_time_limit()
{
    // strtod gives 0 for text without a number, so unset, "abc" and "-3" all end as 10, while
    // "2.5" stays 2.5.
    double limit = strtod(setting("VERIT_TEST_TIMEOUT", ""), nullptr);
    return limit > 0 ? limit : 10;
}
