// Long texts kept packed in the program: packed by the compiler from the
// plain text in the source, unpacked when they are written.
// SPDX-License-Identifier: ISC
#pragma once

#include <stdio.h>

// The packed form of a text in 7-bit ASCII is a run of codes. A byte below
// 80h stands for itself; a pair 1LLLLLDD DDDDDDDD repeats L + 3 bytes of
// what has been unpacked, starting D + 1 bytes back.
namespace packed_form {
constexpr unsigned min_copy = 3;
constexpr unsigned max_copy = 34;
constexpr unsigned max_distance = 1024;
} // namespace packed_form

/// The codes of a packed string, its terminating NUL included.
template <unsigned CodeSize>
struct packed_text {
    unsigned char codes[CodeSize];
};

/// Unpack the string CODES stand for into TEXT, which has room for it.
void unpack_text(const unsigned char *codes, char *text);

template <unsigned CodeSize>
void
unpack_text(const packed_text<CodeSize> &packed, char *text)
{
    unpack_text(packed.codes, text);
}

namespace packed_form {

// The packer's work for a string of N bytes, its NUL included.
template <unsigned N>
struct packing {
    unsigned char codes[N] = {};
    unsigned size = 0;
};

template <unsigned N>
consteval bool
is_ascii(const char (&text)[N])
{
    for (unsigned i = 0; i < N; ++i)
        if ((unsigned char)text[i] >= 0x80)
            return false;
    return true;
}

// Packs TEXT in the fewest code bytes: the longest earlier repeat at each
// place, then the cheapest choice at each place from the end back.
template <unsigned N>
consteval packing<N>
pack(const char (&text)[N])
{
    constexpr unsigned chains = 4096;
    auto byte = [&](unsigned i) { return (unsigned char)text[i]; };
    auto key = [&](unsigned i) {
        return (byte(i) * 1089u + byte(i + 1) * 33u + byte(i + 2)) % chains;
    };

    // The places that begin with the same three bytes (as far as their key
    // tells), each linked to the one before it.
    unsigned latest[chains] = {};
    unsigned earlier[N] = {};
    unsigned copy[N] = {};
    unsigned distance[N] = {};
    for (unsigned i = 0; i + min_copy <= N; ++i) {
        unsigned k = key(i);
        // The nearest places come first, and the search ends at a repeat
        // as long as a code holds.
        for (unsigned j = latest[k];
             j != 0 && i - (j - 1) <= max_distance && copy[i] < max_copy;
             j = earlier[j - 1]) {
            unsigned from = j - 1;
            unsigned length = 0;
            while (length < max_copy && i + length < N &&
                   text[from + length] == text[i + length])
                ++length;
            if (length > copy[i]) {
                copy[i] = length;
                distance[i] = i - from;
            }
        }
        earlier[i] = latest[k];
        latest[k] = i + 1;
    }

    unsigned cost[N + 1] = {};
    unsigned choice[N] = {};
    for (unsigned i = N; i-- > 0;) {
        cost[i] = 1 + cost[i + 1];
        choice[i] = 1;
        for (unsigned length = min_copy; length <= copy[i]; ++length) {
            if (2 + cost[i + length] < cost[i]) {
                cost[i] = 2 + cost[i + length];
                choice[i] = length;
            }
        }
    }

    packing<N> p;
    for (unsigned i = 0; i < N; i += choice[i]) {
        if (choice[i] > 1) {
            unsigned d = distance[i] - 1;
            p.codes[p.size++] = (unsigned char)(0x80 | (choice[i] - min_copy) << 2 | d >> 8);
            p.codes[p.size++] = (unsigned char)(d & 0xFF);
        } else {
            p.codes[p.size++] = byte(i);
        }
    }
    return p;
}

// The packer's codes, cut to their size.
template <unsigned CodeSize, unsigned N>
consteval packed_text<CodeSize>
trim(const packing<N> &p)
{
    packed_text<CodeSize> t{};
    for (unsigned i = 0; i < CodeSize; ++i)
        t.codes[i] = p.codes[i];
    return t;
}

} // namespace packed_form

/// The string TEXT (an array of char that is a constant) packed.
template <const auto &Text>
    requires(packed_form::is_ascii(Text))
constexpr auto packed =
    packed_form::trim<packed_form::pack(Text).size>(packed_form::pack(Text));

namespace packed_form {

// How many conversions FORMAT has, when each is a plain %s; otherwise none.
template <unsigned N>
consteval unsigned
string_conversions(const char (&format)[N])
{
    unsigned count = 0;
    for (unsigned i = 0; i + 1 < N; ++i) {
        if (format[i] != '%')
            continue;
        if (format[++i] != 's')
            return 0;
        ++count;
    }
    return count;
}

} // namespace packed_form

/// Print FORMAT, a printf format whose conversions are all %s and whose
/// last byte ends a line, from its packed form, with STRINGS in place of
/// the conversions.
template <const auto &Format, typename... Strings>
void
print_packed(FILE *stream, Strings... strings)
{
    static_assert(packed_form::string_conversions(Format) == sizeof...(strings),
                  "one string for each %s, and no other conversions");
    static_assert(Format[sizeof Format - 2] == '\n', "the text ends a line");
    char format[sizeof Format];
    unpack_text(packed<Format>, format);
    // The last line's end goes in a call of its own: a stream that failed
    // in the formatted call, which may keep no trace of it, fails here
    // again or holds the byte at exit, and the exit check sees either.
    format[sizeof Format - 2] = '\0';
    // The check above stands in for the compiler's, which wants a literal.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    fprintf(stream, format, static_cast<const char *>(strings)...);
#pragma GCC diagnostic pop
    fputs("\n", stream);
}
