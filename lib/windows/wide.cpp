// UTF-8 to and from UTF-16, with the surrogates that UTF-16 text on Windows
// may hold alone kept as three bytes each, as WTF-8 keeps them.
// SPDX-License-Identifier: ISC
#include "wide.h"

static constexpr uint32_t high_surrogates = 0xd800;
static constexpr uint32_t low_surrogates = 0xdc00;
static constexpr uint32_t surrogates_end = 0xe000;
static constexpr uint32_t first_supplementary = 0x10000;
static constexpr uint32_t last_code_point = 0x10ffff;

static int
is_high_surrogate(uint32_t unit)
{
    return unit >= high_surrogates && unit < low_surrogates;
}

static int
is_low_surrogate(uint32_t unit)
{
    return unit >= low_surrogates && unit < surrogates_end;
}

// The bytes of CP in UTF-8, written when OUT is not null; how many.
static size_t
put_utf8(uint32_t cp, char *out)
{
    size_t n = cp < 0x80                  ? 1
               : cp < 0x800               ? 2
               : cp < first_supplementary ? 3
                                          : 4;
    if (out != nullptr) {
        static constexpr unsigned char lead[] = {0, 0, 0xc0, 0xe0, 0xf0};
        for (size_t i = n - 1; i > 0; --i) {
            out[i] = (char)(0x80 | (cp & 0x3f));
            cp >>= 6;
        }
        out[0] = (char)(lead[n] | cp);
    }
    return n;
}

size_t
utf8_from_wide(const wchar_t *wide, char *out)
{
    size_t n = 0;
    for (const wchar_t *w = wide; *w != L'\0'; ++w) {
        uint32_t cp = (uint16_t)*w;
        if (is_high_surrogate(cp) && is_low_surrogate((uint16_t)w[1])) {
            cp = first_supplementary + ((cp - high_surrogates) << 10)
                 + ((uint16_t)w[1] - low_surrogates);
            ++w;
        }
        n += put_utf8(cp, out != nullptr ? out + n : nullptr);
    }
    if (out != nullptr)
        out[n] = '\0';
    return n;
}

// A lead byte's count of continuation bytes, and the least code point a
// sequence of that length may hold; -1 for a byte that leads none.
static int
continuation_count(unsigned char lead, uint32_t *least)
{
    if (lead < 0x80) {
        *least = 0;
        return 0;
    }
    if (lead >= 0xc0 && lead < 0xe0) {
        *least = 0x80;
        return 1;
    }
    if (lead >= 0xe0 && lead < 0xf0) {
        *least = 0x800;
        return 2;
    }
    if (lead >= 0xf0 && lead < 0xf8) {
        *least = first_supplementary;
        return 3;
    }
    return -1;
}

int32_t
next_code_point(const char **text, const char *end)
{
    const unsigned char *s = (const unsigned char *)*text;
    *text += 1;
    uint32_t least;
    int more = continuation_count(s[0], &least);
    if (more == 0)
        return s[0];
    if (more < 0 || end - *text < more)
        return -1;
    uint32_t cp = s[0] & (0x3fu >> more);
    for (int i = 1; i <= more; ++i) {
        if ((s[i] & 0xc0) != 0x80)
            return -1;
        cp = (cp << 6) | (s[i] & 0x3f);
    }
    // Shortest form only, and nothing past the last code point.
    if (cp < least || cp > last_code_point)
        return -1;
    *text += more;
    return (int32_t)cp;
}

size_t
wide_units(int32_t cp, wchar_t *out)
{
    uint32_t c = (uint32_t)cp;
    if (c < first_supplementary) {
        out[0] = (wchar_t)c;
        return 1;
    }
    c -= first_supplementary;
    out[0] = (wchar_t)(high_surrogates + (c >> 10));
    out[1] = (wchar_t)(low_surrogates + (c & 0x3ff));
    return 2;
}

size_t
wide_from_utf8(const char *text, size_t length, wchar_t *out, size_t cap)
{
    const char *end = text + length;
    size_t n = 0;
    while (text < end) {
        int32_t cp = next_code_point(&text, end);
        if (cp < 0)
            return (size_t)-1;
        wchar_t units[2];
        size_t k = wide_units(cp, units);
        // The units, and room for the NUL after them.
        if (cap - n <= k)
            return (size_t)-1;
        for (size_t i = 0; i < k; ++i)
            out[n++] = units[i];
    }
    out[n] = L'\0';
    return n;
}
