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
//   file that opens is replaced by that file's words, split by the same
//   rules; files may name files so to a depth of args_max_nesting, and one
//   level more is an error. When the file does not open the word is kept.
// - A word with an unquoted "*" or "?" becomes the names that match it,
//   in the order of the directory, each after the word's directory part
//   as typed (up to the last "/", "\" or ":"); "." and "..", hidden and
//   system files are left out. When none matches the word is kept.
// - Element 0 is the program's path with A-Z lower-cased and "\" written
//   as "/"; or, for a text that is a whole command line, its first word,
//   unquoted but neither expanded nor converted (the program's path when
//   the text has no word).
// SPDX-License-Identifier: ISC
#include <stdint.h>
#include <string.h>

#include "args.h"

namespace {

// What a word's characters said about it while it was copied.
struct word_marks {
    bool quoted;    // it had a quote, so it is a word even when empty
    bool at_file;   // its first character is an unquoted "@"
    bool wildcard;  // it has an unquoted "*" or "?"
};

struct splitter {
    arg_space *space;
    int count;
};

}  // namespace

static int
is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Copies the word at *P (before END) to the space, NUL-terminated, and
// leaves *P after it. Returns 0, or args_too_long.
static int
copy_word(splitter &s, const char **p, const char *end, word_marks &marks)
{
    char *out = s.space->next;
    char *limit = s.space->limit;
    const char *q = *p;
    bool in_quotes = false;
    marks = {};
    while (q < end) {
        char c = *q;
        if (c == '\\' && q + 1 < end && q[1] == '"') {
            c = '"';
            ++q;
        } else if (c == '"') {
            in_quotes = !in_quotes;
            marks.quoted = true;
            ++q;
            continue;
        } else if (!in_quotes) {
            if (is_blank(c))
                break;
            if (c == '*' || c == '?')
                marks.wildcard = true;
            else if (c == '@' && out == s.space->next)
                marks.at_file = true;
        }
        if (out >= limit)
            return args_too_long;
        *out++ = c;
        ++q;
    }
    if (out >= limit)
        return args_too_long;
    *out = '\0';
    *p = q;
    return 0;
}

// Appends TEXT (LENGTH bytes and a NUL) as a word of its own.
static int
append(splitter &s, const char *text, size_t length)
{
    if ((size_t)(s.space->limit - s.space->next) < length + 1)
        return args_too_long;
    memmove(s.space->next, text, length);
    s.space->next[length] = '\0';
    s.space->next += length + 1;
    ++s.count;
    return 0;
}

// The word at the space's NEXT is a pattern: it gives way to the names that
// match it, or stays when there are none.
static int
expand_wildcard(splitter &s)
{
    char *word = s.space->next;
    size_t length = strlen(word);
    size_t dir_length = 0;
    for (size_t i = 0; i < length; ++i)
        if (word[i] == '/' || word[i] == '\\' || word[i] == ':')
            dir_length = i + 1;

    // The pattern moves to the top of the space, out of the names' way.
    if ((size_t)(s.space->limit - s.space->next) < 2 * (length + 1))
        return args_too_long;
    char *pattern = s.space->limit - (length + 1);
    memcpy(pattern, word, length + 1);
    s.space->limit = pattern;

    int found = 0;
    int status = 0;
    char name[13];
    for (int r = args_find_first(pattern, name); r == 0;
         r = args_find_next(name)) {
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        size_t n = strlen(name);
        if ((size_t)(s.space->limit - s.space->next) < dir_length + n + 1) {
            status = args_too_long;
            break;
        }
        memcpy(s.space->next, pattern, dir_length);
        memcpy(s.space->next + dir_length, name, n + 1);
        s.space->next += dir_length + n + 1;
        ++s.count;
        ++found;
    }
    s.space->limit = pattern + length + 1;
    if (status == 0 && found == 0)
        status = append(s, pattern, length);
    return status;
}

static int split_text(splitter &s, const char *text, size_t length,
                      int depth);

// The word at NEXT is "@NAME": NAME's words take its place when it opens.
// The file's text is read into the free space and moved to its top, where
// it stays while its words are split.
static int
expand_file(splitter &s, int depth)
{
    char *word = s.space->next;
    size_t free_bytes = (size_t)(s.space->limit - word);
    size_t length = strlen(word);
    char *buf = word + length + 1;
    long size = args_read_file(word + 1, buf,
                               free_bytes - (length + 1));
    if (size == -1) {
        s.space->next += length + 1;
        ++s.count;
        return 0;
    }
    if (size < 0)
        return args_too_long;
    if (depth >= args_max_nesting)
        return args_nested_too_deeply;
    char *text = s.space->limit - size;
    memmove(text, buf, (size_t)size);
    char *saved_limit = s.space->limit;
    s.space->limit = text;
    int status = split_text(s, text, (size_t)size, depth + 1);
    s.space->limit = saved_limit;
    return status;
}

static int
split_text(splitter &s, const char *text, size_t length, int depth)
{
    const char *p = text;
    const char *end = text + length;
    for (;;) {
        while (p < end && is_blank(*p))
            ++p;
        if (p == end)
            return 0;
        word_marks marks;
        int status = copy_word(s, &p, end, marks);
        if (status == 0) {
            if (marks.at_file)
                status = expand_file(s, depth);
            else if (marks.wildcard)
                status = expand_wildcard(s);
            else {
                s.space->next += strlen(s.space->next) + 1;
                ++s.count;
            }
        }
        if (status != 0)
            return status;
    }
}

// Element 0 from the program's path: "C:\BIN\VERIT.EXE" is
// "c:/bin/verit.exe".
static int
add_program(splitter &s, const char *program)
{
    char *out = s.space->next;
    for (const char *p = program;; ++p) {
        if (out >= s.space->limit)
            return args_too_long;
        char c = *p;
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
        *out++ = c;
        if (c == '\0')
            break;
    }
    s.space->next = out;
    ++s.count;
    return 0;
}

// The first word of a whole command line, unquoted only.
static int
add_first_word(splitter &s, const char **p, const char *end)
{
    while (*p < end && is_blank(**p))
        ++*p;
    if (*p == end)
        return 1;
    word_marks marks;
    int status = copy_word(s, p, end, marks);
    if (status != 0)
        return status;
    s.space->next += strlen(s.space->next) + 1;
    ++s.count;
    return 0;
}

// The words lie one after another from FIRST; the vector of pointers to
// them follows, aligned.
static int
make_vector(splitter &s, char *first, char ***argv)
{
    uintptr_t at = ((uintptr_t)s.space->next + 3) & ~(uintptr_t)3;
    size_t bytes = ((size_t)s.count + 1) * sizeof(char *);
    if (at > (uintptr_t)s.space->limit
        || (size_t)((uintptr_t)s.space->limit - at) < bytes)
        return args_too_long;
    char **vector = (char **)at;
    char *word = first;
    for (int i = 0; i < s.count; ++i) {
        vector[i] = word;
        word += strlen(word) + 1;
    }
    vector[s.count] = nullptr;
    s.space->next = (char *)(vector + s.count + 1);
    *argv = vector;
    return s.count;
}

int
build_arguments(arg_space *space, const char *program, const char *text,
                size_t length, int whole_line, char ***argv)
{
    splitter s = {space, 0};
    char *first = space->next;
    const char *p = text;
    const char *end = text + length;
    int status = 1;
    if (whole_line)
        status = add_first_word(s, &p, end);
    if (status == 1)
        status = add_program(s, program);
    if (status == 0)
        status = split_text(s, p, (size_t)(end - p), 0);
    if (status != 0)
        return status;
    return make_vector(s, first, argv);
}
