// The executable lookup of the DOS runtime, rebuilt for POSIX: a name is
// also tried with the DOS executable extensions appended.
#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dosexec.h"

// Longer names are refused, as DOS paths cannot hold them.
static constexpr size_t max_name_length = 259;
// A file system whose names may be longer than 8.3 holds long names.
static constexpr long short_name_max = 12;

static constexpr const char *extensions[] = {".com", ".exe", ".bat", ".btm"};

static_assert(max_name_length + 4 + 1 <= dosexec_buffer_size,
              "every candidate fits the lookup buffer");

// The component after the last slash, backslash or colon.
static const char *
last_component(const char *name)
{
    const char *last = name;
    for (const char *s = name; *s; ++s)
        if (*s == '/' || *s == '\\' || *s == ':')
            last = s + 1;
    return last;
}

// Whether the directory that holds NAME keeps names longer than 8.3.
static int
holds_long_names(const char *name)
{
    char dir[max_name_length + 1];
    const char *slash = strrchr(name, '/');
    if (slash == nullptr) {
        strcpy(dir, ".");
    } else {
        size_t n = (size_t)(slash - name);
        if (n == 0)
            n = 1;  // the root itself
        memcpy(dir, name, n);
        dir[n] = '\0';
    }
    return pathconf(dir, _PC_NAME_MAX) > short_name_max;
}

static int
is_candidate(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

char *
dosexec_find_on_path(const char *name, char *const *env,
                     char (&buf)[dosexec_buffer_size])
{
    (void)env;  // with no environment no search path is consulted
    int saved_errno = errno;
    size_t length = strlen(name);
    if (length > max_name_length) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    memcpy(buf, name, length + 1);

    if (strchr(last_component(name), '.') == nullptr
        || holds_long_names(name)) {
        for (const char *ext : extensions) {
            memcpy(buf + length, ext, strlen(ext) + 1);
            if (is_candidate(buf)) {
                errno = saved_errno;
                return buf;
            }
        }
        buf[length] = '\0';
    }
    if (is_candidate(buf)) {
        errno = saved_errno;
        return buf;
    }
    errno = ENOENT;
    return nullptr;
}
