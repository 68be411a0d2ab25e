// Text for a console on Windows. verit writes UTF-8, which a file or a pipe
// gets as it is; a console shows it right whatever its code page only
// through its wide call, so on a console stdout and stderr gather their
// text in their buffers, and the flush or close that would hand the bytes
// to the system hands the console the text instead.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include "platform.h"
#include "wide.h"

// The most one run writes to one stream: the help text names the program
// twice, and every name and operand comes from a command line of at most
// 32,767 UTF-16 units, each of at most three bytes in UTF-8. A buffer this
// large is never flushed by the C runtime on its own.
static constexpr size_t console_text_size = wide_text_max * 3 * 2 + 4096;

static char stdout_text[console_text_size];
static char stderr_text[console_text_size];
static int stdout_gathered;
static int stderr_gathered;

static constexpr int32_t replacement_character = 0xfffd;

// Where it is noted that STREAM gathers its text; null for other streams.
static int *
gathered_flag(const FILE *stream)
{
    return stream == stdout   ? &stdout_gathered
           : stream == stderr ? &stderr_gathered
                              : nullptr;
}

static int
is_gathered(const FILE *stream)
{
    const int *flag = gathered_flag(stream);
    return flag != nullptr && *flag;
}

int
gather_console_text(FILE *stream)
{
    int *flag = gathered_flag(stream);
    if (flag == nullptr || !is_terminal(_fileno(stream)))
        return 0;
    setvbuf(stream, stream == stdout ? stdout_text : stderr_text, _IOFBF,
            console_text_size);
    *flag = 1;
    return 1;
}

// Every unit of TEXT to the console H.
static int
write_units(HANDLE h, const wchar_t *text, size_t n)
{
    while (n > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(h, text, (DWORD)n, &written, nullptr)
            || written == 0)
            return 0;
        text += written;
        n -= written;
    }
    return 1;
}

// The N bytes of TEXT to the console H, a line feed as CR LF, as text mode
// ends a line; a byte that is no UTF-8 shows as the replacement character.
static int
write_console(HANDLE h, const char *text, size_t n)
{
    wchar_t chunk[1024];
    size_t used = 0;
    const char *end = text + n;
    while (text < end) {
        int32_t cp = next_code_point(&text, end);
        if (cp < 0)
            cp = replacement_character;
        // Two units at most: CR LF, or a pair of surrogates.
        if (sizeof chunk / sizeof chunk[0] - used < 2) {
            if (!write_units(h, chunk, used))
                return 0;
            used = 0;
        }
        if (cp == '\n')
            chunk[used++] = L'\r';
        used += wide_units(cp, chunk + used);
    }
    return write_units(h, chunk, used);
}

// A gathered stream's text to its console; the stream is then left as a
// flush leaves it, with nothing pending. 0 when the console refused it.
static int
hand_to_console(FILE *stream)
{
    if (!is_gathered(stream))
        return 1;
    size_t n = pending_output_bytes(stream);
    if (n == 0)
        return 1;
    // The C runtime gives the descriptor's handle as an integer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    HANDLE h = (HANDLE)_get_osfhandle(_fileno(stream));
    int written = write_console(h, stream->_base, n);
    stream->_ptr = stream->_base;
    stream->_cnt = 0;
    return written;
}

// The C runtime's RESULT, unless the console refused the text.
static int
console_result(int handed, int result)
{
    if (handed)
        return result;
    errno = EIO;
    return EOF;
}

// The link (-Wl,--wrap) sends verit's calls of fflush, fclose and fputc
// here, and __real_ names the C runtime's own.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" int __real_fflush(FILE *stream);
extern "C" int __real_fclose(FILE *stream);
extern "C" int __real_fputc(int c, FILE *stream);
extern "C" int __wrap_fflush(FILE *stream);
extern "C" int __wrap_fclose(FILE *stream);
extern "C" int __wrap_fputc(int c, FILE *stream);

int
__wrap_fflush(FILE *stream)
{
    int handed = hand_to_console(stream);
    return console_result(handed, __real_fflush(stream));
}

int
__wrap_fclose(FILE *stream)
{
    int handed = hand_to_console(stream);
    if (int *flag = gathered_flag(stream))
        *flag = 0;
    return console_result(handed, __real_fclose(stream));
}

// A byte for a gathered stream goes where putc puts it, in the buffer: the
// C runtime under Wine would write the buffer out at a line feed. (The
// compiler makes fputc of the one-byte writes, "\n" among them.)
int
__wrap_fputc(int c, FILE *stream)
{
    if (!is_gathered(stream) || stream->_cnt <= 0)
        return __real_fputc(c, stream);
    *stream->_ptr++ = (char)c;
    --stream->_cnt;
    return (unsigned char)c;
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
