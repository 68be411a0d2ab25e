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
    errno = written < 0 ? dos_errno(-written) : ENOSPC;
    return EOF;
}

// Runs of bytes without a LF are copied whole; each LF gets its CR.
void
dos_put(FILE *s, const char *data, size_t size)
{
    dos_convert_program();
    if (s->closed) {
        s->error = 1;
        errno = EBADF;
        return;
    }
    const char *end = data + size;
    while (data < end) {
        // Room for a byte and a CR LF pair, so that each turn moves on.
        if (s->pos + 3 > s->size)
            flush_buffer(s);
        const char *lf = (const char *)memchr(data, '\n', (size_t)(end - data));
        size_t run = (size_t)((lf ? lf : end) - data);
        size_t room = s->size - s->pos - 2;
        if (run > room)
            run = room;
        memcpy(s->buf + s->pos, data, run);
        s->pos += (unsigned)run;
        data += run;
        if (data == lf) {
            s->buf[s->pos++] = '\r';
            s->buf[s->pos++] = '\n';
            ++data;
        }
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

size_t
fwrite(const void *data, size_t size, size_t count, FILE *s)
{
    dos_put(s, (const char *)data, size * count);
    dos_end_call(s);
    return s->error ? 0 : count;
}

int
fputs(const char *text, FILE *s)
{
    dos_put(s, text, strlen(text));
    dos_end_call(s);
    return s->error ? EOF : 0;
}

int
fputc(int c, FILE *s)
{
    char byte = (char)c;
    dos_put(s, &byte, 1);
    dos_end_call(s);
    return s->error ? EOF : (unsigned char)byte;
}

int
fflush(FILE *s)
{
    if (s == nullptr) {
        int a = fflush(stdout);
        int b = fflush(stderr);
        return a == 0 && b == 0 ? 0 : EOF;
    }
    if (s->closed)
        return 0;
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
    if (r < 0 && status == 0) {
        errno = dos_errno(-r);
        status = EOF;
    }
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
    s->size = (unsigned)size;
    s->mode = mode;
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
    if (stdout->pos != 0 && !stdout->closed)
        flush_buffer(stdout);
    if (stderr->pos != 0 && !stderr->closed)
        flush_buffer(stderr);
}
