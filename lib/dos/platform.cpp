// The platform services on DOS: file status from the directory entry,
// devices found by opening them, what may be written, and the console
// check. lib/dos_family.cpp gives the rules DOS shares with Windows.
// SPDX-License-Identifier: ISC
#include <stdio.h>
#include <stdio_ext.h>
#include <string.h>

#include "dos.h"
#include "platform.h"

// Days before each month of a year that is not a leap year.
static constexpr uint16_t days_before_month[12] = {
    0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// A directory entry's local time as seconds since 1970, in its two-second
// steps: ordering is all the comparisons ask of it. A month of 0 or 13 to
// 15 counts as January, and a day, hour or minute past its range runs on
// into the next. Counted from the day before 1980 began, every value the
// fields can hold stays below 2^32 seconds, so 32 bits do the sum.
static int64_t
entry_seconds(uint16_t date, uint16_t time)
{
    unsigned years = date >> 9;  // since 1980, a leap year
    unsigned month = (date >> 5) & 15;
    if (month - 1 > 11)
        month = 1;
    uint32_t days = (1461 * years + 3) / 4  // 365 a year, 366 every fourth
                    + days_before_month[month - 1] + (date & 31);
    if (month > 2 && years % 4 == 0)
        ++days;  // 2000 is a leap year; 2100, the one century year in
                 // DOS's range (to 2107), is taken as one too
    uint32_t seconds = ((days * 24 + (time >> 11)) * 60 + ((time >> 5) & 63))
                           * 60
                       + (time & 31) * 2;
    return (int64_t)seconds + (int64_t)3651 * 86400;  // 1970 to 1979-12-31
}

// A name with a wildcard would match other files, and names none itself.
static int
has_wildcard(const char *name)
{
    for (const char *s = name; *s != '\0'; ++s)
        if (*s == '*' || *s == '?')
            return 1;
    return 0;
}

// The first entry PATTERN matches, hidden, system and folders included,
// into dos_search: 0, or the DOS error negated. Only that entry is asked
// for.
[[gnu::noinline]] static int
find_entry(const char *pattern)
{
    int r = dos_find_first(pattern, dos_attr_hidden | dos_attr_system
                                        | dos_attr_directory,
                           &dos_search);
    dos_find_end(&dos_search);
    return r;
}

// Whether NAME opens as a character device (NUL, CON, COM1, ...).
static int
is_device(const char *name)
{
    int handle = dos_open(name, dos_read_only);
    if (handle < 0)
        return 0;
    int info = dos_device_info(handle);
    dos_close(handle);
    return info >= 0 && (info & dos_info_device);
}

// Whether DOS takes NAME for a root ("A:\", "\", or "." and ".." that
// lead there): a root has no attributes to ask, where every other folder
// has.
static int
is_root(const char *name)
{
    char full[dos_path_size];
    return dos_truename(name, full) == 0 && full[1] == ':' && full[3] == '\0';
}

// A directory that has no entry of its own (a root) and no attributes
// either on some volumes: a search in it finds entries, or finds none,
// where one in no directory finds no path.
static int
is_directory_by_search(const char *name)
{
    char pattern[128];
    size_t n = strlen(name);
    if (n == 0 || n + 5 > sizeof pattern)
        return 0;
    memcpy(pattern, name, n + 1);
    if (strchr("\\/:", name[n - 1]) == nullptr)
        pattern[n++] = '\\';
    memcpy(pattern + n, "*.*", 4);
    int r = find_entry(pattern);
    return r == 0 || r == -dos_no_more_files;
}

// The attributes of the file or folder status_of last found, which
// can_write reads instead of asking DOS again.
static unsigned found_attributes;

// The kind of a file or folder whose ATTRIBUTES were found: 0.
static int
from_attributes(unsigned attributes, file_status *st)
{
    found_attributes = attributes;
    st->kind = (attributes & dos_attr_directory) ? file_kind::directory
                                                 : file_kind::regular;
    return 0;
}

// A file or directory has its directory entry; a device is found by
// opening it; a root directory has its attributes or its entries. Every
// file has the one identity as owner and group, and no mode bits.
// For KIND_ONLY, the attributes alone tell a folder from a file where no
// device may answer to the name: they cost DOS one look-up where the
// search costs more, and for every other name the answer ends at the
// same attributes.
[[gnu::noinline]] static int
file_status_of(const char *name, file_status *st, bool kind_only)
{
    *st = {};
    if (has_wildcard(name))
        return -1;
    // Asked once: the kind-only answer serves the end of the path too.
    int attributes = 0;
    if (kind_only) {
        attributes = dos_get_attributes(name);
        if (attributes >= 0
            && ((attributes & dos_attr_directory)
                || !dos_may_be_device(name)))
            return from_attributes((unsigned)attributes, st);
    }
    int found = find_entry(name);
    if (found == 0 && !(dos_search.attributes & dos_attr_device)) {
        st->size = dos_search.size;
        st->mod_time = entry_seconds(dos_search.date, dos_search.time);
        return from_attributes(dos_search.attributes, st);
    }
    if (is_device(name)) {
        st->kind = file_kind::char_device;
        return 0;
    }
    if (!kind_only)
        attributes = dos_get_attributes(name);
    if (attributes >= 0)
        return from_attributes((unsigned)attributes, st);
    // A name DOS refused as missing stays missing: a search in a folder
    // that is not there may answer "no more files", as one in an empty
    // folder does.
    if ((attributes == -dos_file_not_found
         || attributes == -dos_path_not_found)
        && !is_root(name))
        return -1;
    if (!is_directory_by_search(name))
        return -1;
    st->kind = file_kind::directory;
    return 0;
}

// Kept whole, so that their callers need not pass the flag.
[[gnu::noinline]] int
status_of(const char *name, file_status *st)
{
    return file_status_of(name, st, false);
}

[[gnu::noinline]] int
kind_of(const char *name, file_status *st)
{
    return file_status_of(name, st, true);
}

// DOS has no symbolic links.
int
link_status_of(const char *name, file_status *st)
{
    return status_of(name, st);
}

// Two names are of one file when DOS gives them one full name (the short
// form, where the volume keeps long names).
int
is_same_file(const char *name_a, const file_status * /*a*/,
             const char *name_b, const file_status * /*b*/)
{
    char full_a[dos_path_size];
    char full_b[dos_path_size];
    return dos_truename(name_a, full_a) == 0
           && dos_truename(name_b, full_b) == 0 && strcmp(full_a, full_b) == 0;
}

// DOS ignores the read-only attribute of a directory; a device has none.
int
can_write(const char *name)
{
    file_status st;
    if (kind_of(name, &st) != 0)
        return 0;
    return st.kind != file_kind::regular
           || !(found_attributes & dos_attr_read_only);
}

// Only a console is a terminal: the NUL device is a character device too.
int
is_terminal(int32_t fd)
{
    if (fd < 0 || fd > 0xffff)
        return 0;
    int info = dos_device_info(fd);
    return info >= 0 && (info & dos_info_device)
           && (info & (dos_info_console_in | dos_info_console_out));
}

int
has_long_names(const char *name)
{
    return dos_long_names(name);
}

size_t
pending_output_bytes(FILE *stream)
{
    return __fpending(stream);
}

// The console takes the bytes as they are.
int
gather_console_text(FILE * /*stream*/)
{
    return 0;
}

// A presence needs no copy of the value, so no answer depends on the room
// left for one.
int
is_in_environment(const char *name)
{
    return dos_env_value(dos_environment(), name, strlen(name)) != 0;
}
