// UTF-8 text and the UTF-16 of the wide Windows API, one to the other, for
// the entry, the file calls and the console on Windows.
// SPDX-License-Identifier: ISC
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Write the UTF-8 of the UTF-16 text WIDE and a final NUL to OUT, or only
/// count when OUT is null; return the bytes without the NUL. A surrogate
/// without its partner is kept as its own three bytes (WTF-8), so that no
/// two texts become one.
size_t utf8_from_wide(const wchar_t *wide, char *out);

/// The code point that starts at *TEXT, before END, in UTF-8 whose
/// surrogates may stand alone; *TEXT moves past it. A byte that starts no
/// such sequence gives -1 and is passed over alone.
int32_t next_code_point(const char **text, const char *end);

/// Write the one or two UTF-16 units of code point CP to OUT; return how
/// many.
size_t wide_units(int32_t cp, wchar_t *out);

/// Write the UTF-16 of the LENGTH bytes of TEXT and a final NUL to OUT, of
/// CAP units; return the units without the NUL, or (size_t)-1 when TEXT is
/// no UTF-8 or does not fit.
size_t wide_from_utf8(const char *text, size_t length, wchar_t *out,
                      size_t cap);

#ifdef __cplusplus
}

/// The longest text the wide API takes for a command line or a name, in
/// UTF-16 units with the final NUL.
constexpr size_t wide_text_max = 32768;
#endif
