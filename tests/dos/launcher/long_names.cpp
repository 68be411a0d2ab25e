// The long-name volume the launcher simulates on DOSBox, which has none:
// A: answers the long-name calls (7143h attributes, 716Ch open, 714Eh,
// 714Fh and 71A1h searches, 7160h canonical names) over the long names of
// dos_fixture::long_names, on DOS's own short calls; B: says in 71A0h
// that it keeps long names but leaves their calls to DOS, which answers
// 7100h, as a system whose driver knows only some of them would; every
// other drive keeps 8.3 names. A component that is neither a long name of
// the table nor an 8.3 name names nothing. Searches give DOS times only
// (SI = 1), and 7160h gives the short form (CL = 1) and the full one
// (CL = 0), which keeps the last component as given, upper-cased. A
// search in a folder that is not there answers 3 ("path not found"), or
// 12h ("no more files") as a DOS with long names of its own does, as the
// case chooses.
// SPDX-License-Identifier: ISC
#include "long_names.h"

#include <string.h>

#include "dos.h"
#include "../session/fixture.h"
#include "launch_dos.h"

long_regs long_frame;

namespace {

constexpr size_t name_size = 261;

// DOS errors the layer gives.
enum : uint16_t {
    bad_function = 1,
    no_file = 2,
    no_path = 3,
    no_handles = 4,
    bad_handle = 6,
    no_more_files = 18,
    file_exists = 80,
};

// What DOS's short search leaves in its DTA.
struct [[gnu::packed]] short_entry {
    char reserved[21];
    uint8_t attributes;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];
};

// The record a long-name search fills, with DOS times (SI = 1).
struct [[gnu::packed]] find_record {
    uint32_t attributes;
    uint32_t created[2];
    uint32_t accessed[2];
    uint32_t modified[2];
    uint32_t size_high;
    uint32_t size;
    char reserved[8];
    char name[260];
    char short_name[14];
};
static_assert(sizeof(find_record) == 0x13e, "the long-name search's record");

// The searches a child may hold open at once, and the handles they have.
constexpr int search_slots = 4;
constexpr uint16_t first_search_handle = 0x100;

struct search {
    bool open;
    char pattern[name_size];  // the last component, matched
    short_entry dta;          // DOS's own search of the folder
};
search searches[search_slots];

// What a search in a folder that is not there answers: 3 ("path not
// found"), or 12h ("no more files") as some long-name DOSes give it.
uint16_t missing_folder = no_path;
// Whether A: and Z: keep long names for the case.
bool volume_on;
// The bytes the child's environment block is to hold after its variables,
// written at its first call.
const char *env_patch;
unsigned env_patch_size;

long_regs
regs(uint16_t ax)
{
    long_regs r = {};
    r.ax = ax;
    r.ds = r.es = launch_data_segment();
    return r;
}

// A DOS call on a name of this segment: the error, or 0.
uint16_t
call(long_regs &r)
{
    return long_names_dos(&r) ? r.ax : 0;
}

void
far_put(uint16_t segment, uint16_t offset, const void *src, size_t size)
{
    uint32_t di = offset;
    asm volatile("pushw %%es\n\t"
                 "movw %w3, %%es\n\t"
                 "rep movsb\n\t"
                 "popw %%es"
                 : "+S"(src), "+D"(di), "+c"(size)
                 : "r"(segment)
                 : "memory");
}

// The child's name at SEGMENT:OFFSET, cut at the segment's end.
void
read_name(uint16_t segment, uint16_t offset, char (&name)[name_size])
{
    size_t room = 0x10000u - offset;
    dos_far_copy(name, segment, offset,
                 room < name_size - 1 ? room : name_size - 1);
    name[name_size - 1] = '\0';
}

char
lower(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

char
upper(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

bool
same_text(const char *a, size_t n, const char *b)
{
    for (size_t i = 0; i < n; ++i)
        if (b[i] == '\0' || lower(a[i]) != lower(b[i]))
            return false;
    return b[n] == '\0';
}

// Beside the fixture's: the copy of verit.exe the launcher puts on A:.
constexpr dos_fixture::long_name launcher_names[] = {
    {launch_program_alias, "[.EXE"},
};

// The entry of the fixture's table, or else the launcher's, whose TEXT (N
// bytes) is the long name (BY_ALIAS false) or the alias, or null.
const dos_fixture::long_name *
find_name(const char *text, size_t n, bool by_alias)
{
    for (const dos_fixture::long_name &l : dos_fixture::long_names)
        if (same_text(text, n, by_alias ? l.alias : l.name))
            return &l;
    for (const dos_fixture::long_name &l : launcher_names)
        if (same_text(text, n, by_alias ? l.alias : l.name))
            return &l;
    return nullptr;
}

// The alias of the long name A (N bytes), or null.
const char *
alias_of(const char *a, size_t n)
{
    const dos_fixture::long_name *l = find_name(a, n, false);
    return l != nullptr ? l->alias : nullptr;
}

// The long name of the 8.3 name ALIAS, or null.
const char *
long_of(const char *alias)
{
    const dos_fixture::long_name *l = find_name(alias, strlen(alias), true);
    return l != nullptr ? l->name : nullptr;
}

// An 8.3 name, or "." or "..", with no character DOS names refuse.
bool
fits_short(const char *p, size_t n)
{
    if (same_text(p, n, ".") || same_text(p, n, ".."))
        return true;
    size_t dot = n;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] == '.') {
            if (dot != n)
                return false;
            dot = i;
        } else if (strchr(" \"+,;=[]|<>", p[i]) != nullptr) {
            return false;
        }
    }
    return dot >= 1 && dot <= 8 && n - dot <= 4;
}

// NAME with each long component given as its alias, into OUT: 0, or the
// DOS error (no_path for a folder, no_file for the last component).
uint16_t
to_short(const char *name, char (&out)[name_size])
{
    size_t o = 0;
    const char *p = name;
    if (p[0] != '\0' && p[1] == ':') {
        out[o++] = *p++;
        out[o++] = *p++;
    }
    for (;;) {
        while ((*p == '\\' || *p == '/') && o < name_size - 1)
            out[o++] = *p++;
        if (*p == '\0')
            break;
        const char *end = p;
        while (*end != '\0' && *end != '\\' && *end != '/')
            ++end;
        size_t n = (size_t)(end - p);
        const char *alias = alias_of(p, n);
        if (alias == nullptr && !fits_short(p, n))
            return *end != '\0' ? no_path : no_file;
        const char *from = alias != nullptr ? alias : p;
        size_t k = alias != nullptr ? strlen(alias) : n;
        if (o + k >= name_size)
            return no_path;
        memcpy(out + o, from, k);
        o += k;
        p = end;
    }
    out[o] = '\0';
    return 0;
}

// The offset of NAME's last component.
size_t
last_component(const char *name)
{
    size_t last = 0;
    for (size_t i = 0; name[i] != '\0'; ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':')
            last = i + 1;
    return last;
}

// The current drive's letter, or that NAME names.
char
drive_of(const char *name)
{
    if (name[0] != '\0' && name[1] == ':')
        return lower(name[0]);
    long_regs r = regs(0x1900);
    call(r);
    return (char)('a' + (r.ax & 0xff));
}

// "*" and "?" as everywhere, in any case; "*.*" matches every name.
bool
matches(const char *pattern, const char *name)
{
    for (; *pattern != '\0'; ++pattern, ++name) {
        if (*pattern == '*') {
            for (;; ++name) {
                if (matches(pattern + 1, name))
                    return true;
                if (*name == '\0')
                    return false;
            }
        }
        if (*name == '\0'
            || (*pattern != '?' && lower(*pattern) != lower(*name)))
            return false;
    }
    return *name == '\0';
}

int
served(long_regs *f)
{
    f->carry = 0;
    return 1;
}

int
failed(long_regs *f, uint16_t error)
{
    f->ax = error;
    f->carry = 1;
    return 1;
}

// A: and Z: keep long names, served here.
bool
served_drive(char drive)
{
    return drive == 'a' || drive == 'z';
}

// 71A0h: A:, B: and Z: keep long names, every other drive is DOS's.
int
volume_information(long_regs *f)
{
    char root[name_size];
    read_name(f->ds, f->dx, root);
    char drive = lower(root[0]);
    if (!served_drive(drive) && drive != 'b')
        return 0;
    if (f->cx >= 4)
        far_put(f->es, f->di, "FAT", 4);
    f->bx = 0x4002;  // long names, in the case given
    f->cx = 255;
    f->dx = 260;
    return served(f);
}

// 7143h, BL 0 get and 1 set: 4300h and 4301h on the short name.
int
attributes(long_regs *f, const char *name)
{
    unsigned bl = f->bx & 0xff;
    char path[name_size];
    if (bl > 1)
        return failed(f, bad_function);
    if (uint16_t e = to_short(name, path))
        return failed(f, e);
    long_regs r = regs((uint16_t)(0x4300 | bl));
    r.cx = f->cx;
    r.dx = (uint16_t)(uintptr_t)path;
    if (uint16_t e = call(r))
        return failed(f, e);
    f->cx = r.cx;
    return served(f);
}

// 716Ch: 3Dh, and 3Ch where DX asks to create or to truncate; CX says
// what was done (1 opened, 2 created, 3 replaced).
int
open_file(long_regs *f, const char *name)
{
    char path[name_size];
    if (uint16_t e = to_short(name, path))
        return failed(f, e);
    long_regs r = regs((uint16_t)(0x3d00 | (f->bx & 0xff)));
    r.dx = (uint16_t)(uintptr_t)path;
    uint16_t e = call(r);
    uint16_t taken = 1;
    if (e == 0 && !(f->dx & 3)) {
        e = file_exists;
    } else if ((e == 0 && (f->dx & 2)) || (e == no_file && (f->dx & 0x10))) {
        taken = e == 0 ? 3 : 2;
        if (e == 0) {
            long_regs c = regs(0x3e00);
            c.bx = r.ax;
            call(c);
        }
        r = regs(0x3c00);
        r.cx = f->cx;
        r.dx = (uint16_t)(uintptr_t)path;
        e = call(r);
    }
    if (e != 0)
        return failed(f, e);
    f->ax = r.ax;
    f->cx = taken;
    return served(f);
}

// The next entry of search S that matches its pattern by its long name or
// its alias, as the record at the child's ES:DI; FIRST starts it with the
// folder's search pattern DOS_PATTERN. DOS's DTA is the search's while it
// runs and the child's again after.
int
next_match(long_regs *f, search &s, const char *dos_pattern, bool first)
{
    long_regs get = regs(0x2f00);
    call(get);
    long_regs set = regs(0x1a00);
    set.dx = (uint16_t)(uintptr_t)&s.dta;
    call(set);
    unsigned required = f->cx >> 8;
    long_regs r = regs(first ? 0x4e00 : 0x4f00);
    r.cx = f->cx & 0xff;
    r.dx = (uint16_t)(uintptr_t)dos_pattern;
    uint16_t e;
    const char *long_name = nullptr;
    while ((e = call(r)) == 0) {
        // DOSBox ends a name without an extension in a dot, as DOS does not.
        size_t n = strlen(s.dta.name);
        if (n > 1 && s.dta.name[n - 1] == '.' && strcmp(s.dta.name, "..") != 0)
            s.dta.name[n - 1] = '\0';
        long_name = long_of(s.dta.name);
        if ((s.dta.attributes & required) == required
            && (matches(s.pattern, s.dta.name)
                || (long_name != nullptr && matches(s.pattern, long_name))))
            break;
        r = regs(0x4f00);
    }
    set.ds = get.es;
    set.dx = get.bx;
    call(set);
    if (e != 0)
        return e;
    find_record record = {};
    record.attributes = s.dta.attributes;
    uint32_t when = (uint32_t)s.dta.date << 16 | s.dta.time;
    record.created[0] = record.accessed[0] = record.modified[0] = when;
    record.size = s.dta.size;
    if (long_name != nullptr) {
        strcpy(record.name, long_name);
        strcpy(record.short_name, s.dta.name);
    } else {
        strcpy(record.name, s.dta.name);
    }
    far_put(f->es, f->di, &record, sizeof record);
    return 0;
}

// 714Eh: the folder searched with "*.*", its entries matched here.
int
find_first(long_regs *f, const char *name)
{
    if (f->si != 1)
        return failed(f, bad_function);
    size_t last = last_component(name);
    char folder[name_size];
    memcpy(folder, name, last);
    folder[last] = '\0';
    char dos_pattern[name_size];
    if (to_short(folder, dos_pattern) != 0)
        return failed(f, missing_folder);
    size_t n = strlen(dos_pattern);
    if (n + 4 > name_size)
        return failed(f, no_path);
    memcpy(dos_pattern + n, "*.*", 4);
    int slot = 0;
    while (slot < search_slots && searches[slot].open)
        ++slot;
    if (slot == search_slots)
        return failed(f, no_handles);
    search &s = searches[slot];
    strcpy(s.pattern, strcmp(name + last, "*.*") == 0 ? "*" : name + last);
    if (int e = next_match(f, s, dos_pattern, true))
        return failed(f, e == no_path ? missing_folder : (uint16_t)e);
    s.open = true;
    f->ax = (uint16_t)(first_search_handle + slot);
    return served(f);
}

// The open search that BX names, or null.
search *
search_of(long_regs *f)
{
    unsigned slot = f->bx - first_search_handle;
    return slot < search_slots && searches[slot].open ? &searches[slot]
                                                      : nullptr;
}

// 714Fh.
int
find_next(long_regs *f)
{
    search *s = search_of(f);
    if (s == nullptr)
        return failed(f, bad_handle);
    if (int e = next_match(f, *s, nullptr, false))
        return failed(f, (uint16_t)e);
    return served(f);
}

// 71A1h.
int
find_close(long_regs *f)
{
    search *s = search_of(f);
    if (s == nullptr)
        return failed(f, bad_handle);
    s->open = false;
    return served(f);
}

// 7160h: 60h on the short name for CL 1; CL 0 keeps the last component
// as given, upper-cased.
int
canonical_name(long_regs *f, const char *name)
{
    unsigned cl = f->cx & 0xff;
    char path[name_size];
    if (cl > 1)
        return failed(f, bad_function);
    if (uint16_t e = to_short(name, path))
        return failed(f, e);
    char full[name_size];
    long_regs r = regs(0x6000);
    r.si = (uint16_t)(uintptr_t)path;
    r.di = (uint16_t)(uintptr_t)full;
    if (uint16_t e = call(r))
        return failed(f, e);
    const char *given = name + last_component(name);
    size_t at = last_component(full);
    if (cl == 0 && *given != '\0' && strcmp(given, ".") != 0
        && strcmp(given, "..") != 0 && at + strlen(given) < name_size) {
        for (size_t i = 0; given[i] != '\0'; ++i)
            full[at + i] = upper(given[i]);
        full[at + strlen(given)] = '\0';
    }
    far_put(f->es, f->di, full, strlen(full) + 1);
    return served(f);
}

// The child's block gets the case's bytes after its variables, in place
// of the count and the path DOS wrote: at the child's first call, before
// it reads the block. The launcher's own calls come here too.
void
patch_environment()
{
    long_regs r = regs(0x6200);
    call(r);
    if (r.bx == dos_psp)
        return;
    uint16_t env = dos_far_word(r.bx, 0x2c);
    far_put(env, (uint16_t)(dos_far_pair_of_nuls(env) + 2), env_patch,
            env_patch_size);
    env_patch_size = 0;
    long_names_watch(0);
}

} // namespace

int
serve_long_name(long_regs *f)
{
    if (env_patch_size != 0)
        patch_environment();
    if (!volume_on || f->ax >> 8 != 0x71)
        return 0;
    unsigned function = f->ax & 0xff;
    switch (function) {
    case 0xa0:
        return volume_information(f);
    case 0x4f:
        return find_next(f);
    case 0xa1:
        return find_close(f);
    }
    char name[name_size];
    read_name(f->ds, function == 0x6c || function == 0x60 ? f->si : f->dx,
              name);
    if (!served_drive(drive_of(name)))
        return 0;
    switch (function) {
    case 0x43:
        return attributes(f, name);
    case 0x6c:
        return open_file(f, name);
    case 0x4e:
        return find_first(f, name);
    case 0x60:
        return canonical_name(f, name);
    }
    return 0;
}

void
long_names_begin(bool volume, bool missing_folder_no_more_files,
                 const char *patch, unsigned patch_size)
{
    volume_on = volume;
    missing_folder = missing_folder_no_more_files ? no_more_files : no_path;
    env_patch = patch;
    env_patch_size = patch_size;
    long_names_watch(patch_size != 0);
    for (search &s : searches)
        s.open = false;
    long_names_install();
}

bool
long_names_short(const char *name, char (&out)[261])
{
    return served_drive(drive_of(name)) && to_short(name, out) == 0;
}

int
long_names_end()
{
    long_names_remove();
    int open = 0;
    for (const search &s : searches)
        open += s.open;
    return open;
}
