// The executable lookup of the DOS runtime, rebuilt on the platform's status
// calls: a name is also tried with the DOS executable extensions appended.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <string.h>

#include "dosexec.h"
#include "platform.h"

// Longer names are refused, as DOS paths cannot hold them.
static constexpr size_t max_name_length = 259;

// The candidates' endings, in the order tried: the name as given last.
static constexpr char endings[][5] = {".com", ".exe", ".bat", ".btm", ""};
static constexpr size_t as_given = 4;

static_assert(max_name_length + 4 + 1 <= dosexec_buffer_size,
              "every candidate fits the lookup buffer");

// Whether the component after the last slash, backslash or colon of NAME,
// LENGTH bytes, has a dot.
static int
last_component_has_dot(const char *name, size_t length)
{
    while (length > 0) {
        char c = name[--length];
        if (c == '.')
            return 1;
        if (c == '/' || c == '\\' || c == ':')
            return 0;
    }
    return 0;
}

static int
is_candidate(const char *path)
{
    file_status st;
    return kind_of(path, &st) == 0 && st.kind != file_kind::directory;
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
    memcpy(buf, name, length);

    // The extensions are tried for a name with no dot in its last
    // component, and for every name on a volume of long names.
    size_t first = !last_component_has_dot(name, length)
                           || has_long_names(name)
                       ? 0
                       : as_given;
    for (size_t i = first; i <= as_given; ++i) {
        memcpy(buf + length, endings[i], sizeof endings[i]);
        if (is_candidate(buf)) {
            errno = saved_errno;
            return buf;
        }
    }
    errno = ENOENT;
    return nullptr;
}
