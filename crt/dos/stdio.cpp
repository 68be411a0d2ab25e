// The standard output streams, in text mode: stdout fully buffered in a
// buffer that holds the whole help text, so that a full disk shows when it
// is flushed at exit; stderr written at the end of each call, unless it is
// given a buffer.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <string.h>

#include "dos.h"
#include "runtime.h"

static constexpr unsigned stdout_buffer_size = 4096;
static constexpr unsigned stderr_buffer_size = 256;

// Written before they are read, so not zeroed at each start.
[[gnu::section(".noinit.stdout")]]
static char stdout_buffer[stdout_buffer_size];
[[gnu::section(".noinit.stderr")]]
static char stderr_buffer[stderr_buffer_size];

static dos_stream stdout_stream = {stdout_buffer, stdout_buffer_size, 0, 1,
                                   _IOFBF, 0, 0};
static dos_stream stderr_stream = {stderr_buffer, stderr_buffer_size, 0, 2,
                                   _IONBF, 0, 0};

FILE *const stdout = &stdout_stream;
FILE *const stderr = &stderr_stream;

// errno for the DOS error CODE, and EOF: one copy of the lookup serves the
// write and the close.
[[gnu::noinline]] static int
fail_with_dos_error(int code)
{
    errno = dos_errno(code);
    return EOF;
}

// Hands the buffer to DOS. A write that fails, or that writes fewer bytes
// than asked (a full disk), sets the error indicator and errno.
static int
flush_buffer(FILE *s)
{
    if (s->pos == 0)
        return 0;
    unsigned size = s->pos;
    s->pos = 0;
    int written = dos_write(s->handle, s->buf, size);
    if (written == (int)size)
        return 0;
    s->error = 1;
    if (written < 0)
        return fail_with_dos_error(-written);
    errno = ENOSPC;
    return EOF;
}

// Each LF gets its CR. A full buffer is flushed before the byte that needs
// the room, keeping room for a CR LF pair. Kept whole: a copy of its first
// test in every caller costs more than it saves.
[[gnu::noinline]] void
dos_put(FILE *s, const char *data, size_t size)
{
    dos_convert_program();
    if (s->closed) {
        s->error = 1;
        errno = EBADF;
        return;
    }
    for (; size != 0; --size) {
        if (s->pos + 2u > s->size)
            flush_buffer(s);
        // Kept in locals: a store through buf may alias the stream.
        char *buf = s->buf;
        unsigned pos = s->pos;
        char c = *data++;
        if (c == '\n')
            buf[pos++] = '\r';
        buf[pos++] = c;
        s->pos = (uint16_t)pos;
    }
}

// A line-buffered stream is flushed as an unbuffered one is: its calls
// write whole lines.
void
dos_end_call(FILE *s)
{
    if (s->mode != _IOFBF)
        flush_buffer(s);
}

// One output call: the bytes, the flush its mode wants, and whether the
// stream has failed.
static int
put_call(FILE *s, const char *data, size_t size)
{
    dos_put(s, data, size);
    dos_end_call(s);
    return s->error;
}

size_t
fwrite(const void *data, size_t size, size_t count, FILE *s)
{
    return put_call(s, (const char *)data, size * count) ? 0 : count;
}

int
fputs(const char *text, FILE *s)
{
    return put_call(s, text, strlen(text)) ? EOF : 0;
}

int
fputc(int c, FILE *s)
{
    char byte = (char)c;
    return put_call(s, &byte, 1) ? EOF : (unsigned char)byte;
}

int
fflush(FILE *s)
{
    if (s == nullptr) {
        int status = flush_buffer(stdout);
        return flush_buffer(stderr) | status;  // 0, or EOF
    }
    // A closed stream has nothing waiting: its flush does nothing.
    return flush_buffer(s);
}

// A close that fails after a good flush gives its own error number.
int
fclose(FILE *s)
{
    if (s->closed) {
        errno = EBADF;
        return EOF;
    }
    int status = flush_buffer(s);
    s->closed = 1;
    int r = dos_close(s->handle);
    if (r < 0 && status == 0)
        return fail_with_dos_error(-r);
    return status;
}

int
ferror(FILE *s)
{
    return s->error;
}

void
clearerr(FILE *s)
{
    s->error = 0;
}

// A buffer too small for a CR LF pair is replaced by the stream's own.
int
setvbuf(FILE *s, char *buf, int mode, size_t size)
{
    flush_buffer(s);
    if (buf == nullptr || size < 16) {
        buf = s == stdout ? stdout_buffer : stderr_buffer;
        size = s == stdout ? stdout_buffer_size : stderr_buffer_size;
    }
    s->buf = buf;
    s->size = (uint16_t)size;
    s->mode = (uint8_t)mode;
    return 0;
}

size_t
__fpending(FILE *s)
{
    return s->pos;
}

// Every run ends here, and most have written nothing.
void
dos_flush_streams()
{
    if ((stdout->pos | stderr->pos) != 0)
        fflush(nullptr);
}
