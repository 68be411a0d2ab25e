// This machine's files and settings, for the test programs, the DOS
// suite's preparer and the DOS benchmark alike.
// SPDX-License-Identifier: ISC
#include "support.h"

#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <stdexcept>

std::string
read_rest(FILE *f)
{
    std::string text;
    char buf[65536];
    size_t n;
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
    bool ok = f != nullptr
              && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f != nullptr && fclose(f) != 0)
        ok = false;
    if (!ok)
        throw std::runtime_error("cannot write " + path + ": "
                                 + strerror(errno));
}

// FROM must exist: an empty text is all read_file says of a missing one.
void
copy_file(const std::string &from, const std::string &to)
{
    struct stat st;
    if (stat(from.c_str(), &st) != 0)
        throw std::runtime_error("cannot read " + from + ": "
                                 + strerror(errno));
    write_file(to, read_file(from));
}

void
make_folder(const std::string &path)
{
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make " + path + ": "
                                 + strerror(errno));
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
    if (!dir.empty())
        nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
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
    return *value ? value : built;
}

double
run_time_limit()
{
    double limit = strtod(setting("VERIT_TEST_TIMEOUT", ""), nullptr);
    return limit > 0 ? limit : 10;
}
