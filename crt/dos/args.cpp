// The command line's words, split as DOS programs split them:
// - Words are separated by runs of blanks: space, tab, CR and LF. (The
//   tail in the PSP ends at its CR.)
// - A double quote outside a word's quoted part starts one and inside it
//   ends it; quotes are removed, and blanks between them belong to the
//   word. A word that had quotes is a word even when it is empty.
// - A backslash before a double quote makes it a literal quote, inside or
//   outside the quoted part; every other backslash is literal, so a
//   quoted word cannot end in one: write its backslashes after the quote.
// - A word whose first character is an unquoted "@" and whose rest names a
//   file that opens is replaced by that file's words up to its first
//   Ctrl-Z (1Ah), split by the same rules; files may name files so to a
//   depth of args_max_nesting, and one level more is an error. When the
//   file does not open, or is a device, the word is kept. A rest with "*"
//   or "?" is never opened: the word goes on to the wildcard rule.
// - A word with an unquoted "*" or "?" in its last component becomes the
//   names that match it, in the order of the directory, each after the
//   word's directory part as typed (up to the last "/", "\" or ":"); ".",
//   "..", hidden and system files are left out, and a name without an
//   extension has no final dot. When none matches the word is kept; so it
//   is when its directory part has a wildcard or it has a quoted "*" or
//   "?", which no DOS name holds.
// - Element 0 is the program's path; or, for a text that is a whole
//   command line, its first word, unquoted but neither expanded nor
//   converted (the program's path when the text has no word). The path is
//   shown with A-Z lower-cased and "\" written as "/" (args_convert_name),
//   which the runtime does only when something is printed.
// SPDX-License-Identifier: ISC
#include <stdint.h>
#include <string.h>

#include "args.h"

// What a word's characters said about it, quoted or not: a set of these.
enum : unsigned {
    mark_at_file = 1,          // its first character is an unquoted "@"
    mark_wildcard = 2,         // it has an unquoted "*" or "?"
    mark_quoted_wildcard = 4,  // it has a quoted one
    mark_word = 8,             // it is a word: a character, or a quote
};

// The space the vector is built in, while it is built: the splitter's
// functions share it without passing it.
static arg_space space;
// Set while a whole line's first word is to come: it names the program,
// so it is kept as typed, in element 0's place.
static bool first_as_typed;

// Inlined, as every character is asked about: a call costs DOSBox as much
// as ten instructions.
[[gnu::always_inline]] static inline int
is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Appends WORD to the vector. One copy for its eight callers: a run calls
// it once a word.
[[gnu::noinline]] static int
push(char *word)
{
    if ((size_t)(space.limit - space.next) < sizeof(char *))
        return args_too_long;
    char **slot = reinterpret_cast<char **>(space.next);
    *slot = word;
    space.next += sizeof(char *);
    return 0;
}

// Unquotes the word that starts at *P in place, NUL-terminated, and leaves
// *P after it and the blank that ended it; returns its marks, none when *P
// is a blank. The unquoted text never runs ahead of the text it comes
// from, and END holds a NUL.
static unsigned
take_word(char **p, char *end)
{
    char *r = *p;
    char *w = r;
    // The mark a wildcard gives: the quotes turn one into the other.
    unsigned wildcard = mark_wildcard;
    unsigned marks = 0;
    while (r < end) {
        char c = *r++;
        if (c == '\\' && *r == '"') {
            ++r;
            c = '"';
        } else if (c == '"') {
            wildcard ^= mark_wildcard ^ mark_quoted_wildcard;
            marks |= mark_word;
            continue;
        } else if (c == '*' || c == '?') {
            marks |= wildcard;
        } else if (wildcard == mark_wildcard) {
            if (is_blank(c))
                break;
            if (c == '@' && w == *p)
                marks |= mark_at_file;
        }
        *w++ = c;
    }
    if (w != *p)
        marks |= mark_word;
    *w = '\0';
    *p = r;
    return marks;
}

// A pattern gives way to the names that match it, or stays when there are
// none. The names are kept at the top of the space.
static int
expand_wildcard(char *pattern)
{
    // DOS matches wildcards in the last component only: the directory
    // part, up to the last "/", "\" or ":", is kept as typed.
    const char *last = pattern;
    for (const char *p = pattern; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            last = p + 1;
    for (const char *p = pattern; p < last; ++p)
        if (*p == '*' || *p == '?')
            return push(pattern);
    size_t dir_length = (size_t)(last - pattern);
    bool found = false;
    for (const char *name = args_find_first(pattern); name != nullptr;
         name = args_find_next()) {
        if (name[0] == '.'
            && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        // The name and its NUL, after the directory part, and its pointer.
        size_t n = strlen(name) + 1;
        size_t size = dir_length + n;
        if ((size_t)(space.limit - space.next) < size + sizeof(char *)) {
            args_find_end();
            return args_too_long;
        }
        space.limit -= size;
        memcpy(space.limit, pattern, dir_length);
        memcpy(space.limit + dir_length, name, n);
        // A name without an extension loses its final dot: a found name
        // is never empty, and a directory part ends in "/", "\" or ":".
        if (space.limit[size - 2] == '.')
            space.limit[size - 2] = '\0';
        push(space.limit);
        found = true;
    }
    return found ? 0 : push(pattern);
}

static int split_text(char *text, size_t length, int depth);

// "@NAME": the words of NAME, when it opens, take the word's place. Its
// text, up to a Ctrl-Z, is read into the free space and moved to the top,
// where it is split and stays.
static int
expand_file(char *word, int depth)
{
    long size = args_read_file(word + 1, space.next,
                               (size_t)(space.limit - space.next));
    if (size == -1)
        return push(word);
    if (size < 0)
        return args_too_long;
    if (depth >= args_max_nesting)
        return args_nested_too_deeply;
    // DOS text ends at its first Ctrl-Z.
    if (const void *eof = memchr(space.next, 0x1a, (size_t)size))
        size = (const char *)eof - space.next;
    char *text = space.limit - size - 1;
    memmove(text, space.next, (size_t)size);
    space.limit = text;
    return split_text(text, (size_t)size, depth + 1);
}

static int
split_text(char *text, size_t length, int depth)
{
    char *p = text;
    char *end = text + length;
    *end = '\0';
    while (p < end) {
        char *word = p;
        unsigned marks = take_word(&p, end);
        if (marks == 0)
            continue;
        if (first_as_typed) {
            first_as_typed = false;
            ((char **)space.next)[-1] = word;
            continue;
        }
        int status;
        if (marks == (mark_word | mark_at_file))
            status = expand_file(word, depth);
        else if ((marks & ~mark_at_file) == (mark_word | mark_wildcard))
            status = expand_wildcard(word);
        else
            status = push(word);
        if (status != 0)
            return status;
    }
    return 0;
}

// "C:\BIN\VERIT.EXE" is shown as "c:/bin/verit.exe".
void
args_convert_name(char *program)
{
    for (char *p = program; *p != '\0'; ++p) {
        if (*p >= 'A' && *p <= 'Z')
            *p = (char)(*p - 'A' + 'a');
        else if (*p == '\\')
            *p = '/';
    }
}

int
build_arguments(arg_space *free_space, char *program, char *text,
                size_t length, int whole_line, char ***argv)
{
    space = *free_space;
    char **vector = (char **)space.next;
    *argv = vector;
    // A whole line without a word leaves the program's path.
    first_as_typed = whole_line;
    int status = push(program);
    if (status == 0)
        status = split_text(text, length, 0);
    if (status == 0)
        status = push(nullptr);
    *free_space = space;
    if (status != 0)
        return status;
    return (int)((char **)space.next - vector) - 1;
}
