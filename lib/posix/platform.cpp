// The platform services on POSIX systems: the status and access calls, the
// terminal check and the identity calls, answered as the system answers.
// SPDX-License-Identifier: ISC
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform.h"

static file_kind
kind_of(mode_t mode)
{
    if (S_ISREG(mode))
        return file_kind::regular;
    if (S_ISDIR(mode))
        return file_kind::directory;
    if (S_ISCHR(mode))
        return file_kind::char_device;
    if (S_ISBLK(mode))
        return file_kind::block_device;
    if (S_ISFIFO(mode))
        return file_kind::fifo;
    if (S_ISSOCK(mode))
        return file_kind::socket;
    if (S_ISLNK(mode))
        return file_kind::symlink;
    return file_kind::other;
}

static void
fill_status(const struct stat &s, file_status *st)
{
    st->kind = kind_of(s.st_mode);
    st->set_user_id = (s.st_mode & S_ISUID) != 0;
    st->set_group_id = (s.st_mode & S_ISGID) != 0;
    st->sticky = (s.st_mode & S_ISVTX) != 0;
    st->size = s.st_size;
    st->mod_time = s.st_mtime;
    st->owner = s.st_uid;
    st->group = s.st_gid;
    st->device = s.st_dev;
    st->file_id = s.st_ino;
}

int
status_of(const char *name, file_status *st)
{
    struct stat s;
    if (stat(name, &s) != 0)
        return -1;
    fill_status(s, st);
    return 0;
}

// The whole status costs no more than the kind.
int
kind_of(const char *name, file_status *st)
{
    return status_of(name, st);
}

int
link_status_of(const char *name, file_status *st)
{
    struct stat s;
    if (lstat(name, &s) != 0)
        return -1;
    fill_status(s, st);
    return 0;
}

int
is_same_file(const char * /*name_a*/, const file_status *a,
             const char * /*name_b*/, const file_status *b)
{
    return a->device == b->device && a->file_id == b->file_id;
}

uint64_t
effective_user()
{
    return geteuid();
}

uint64_t
effective_group()
{
    return getegid();
}

int
can_read(const char *name)
{
    return access(name, R_OK) == 0;
}

int
can_write(const char *name)
{
    return access(name, W_OK) == 0;
}

int
can_execute(const char *name)
{
    return access(name, X_OK) == 0;
}

int
is_terminal(int32_t fd)
{
    return isatty(fd) == 1;
}

// The directory part is what comes before the last slash ("/" for a name
// just below the root, "." for a name without one).
int
has_long_names(const char *name)
{
    char dir[512];
    const char *slash = strrchr(name, '/');
    if (slash == nullptr) {
        strcpy(dir, ".");
    } else {
        size_t n = (size_t)(slash - name);
        if (n == 0)
            n = 1;  // the root itself
        if (n >= sizeof dir)
            return 0;
        memcpy(dir, name, n);
        dir[n] = '\0';
    }
    return pathconf(dir, _PC_NAME_MAX) > short_name_max;
}

size_t
pending_output_bytes(FILE *stream)
{
    return __fpending(stream);
}

// A terminal takes the bytes as they are.
int
gather_console_text(FILE * /*stream*/)
{
    return 0;
}

int
is_in_environment(const char *name)
{
    return getenv(name) != nullptr;
}

int
is_bracket_name(const char *argv0)
{
    return strcmp(argv0, "[") == 0;
}
