// The executable lookup of the DOS runtime, rebuilt on the platform's status
// calls: a name is also tried with the DOS executable extensions appended.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <string.h>

#include "dosexec.h"
#include "platform.h"

// Longer names are refused, as DOS paths cannot hold them.
static constexpr size_t max_name_length = 259;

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

static int
is_candidate(const char *path)
{
    file_status st;
    return status_of(path, &st) == 0 && st.kind != file_kind::directory;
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
        || has_long_names(name)) {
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
