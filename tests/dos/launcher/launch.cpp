// The DOS launcher of the tests: runs each case of C:\CASES.BIN with the
// environment, command tail and standard handles the case gives, and
// writes its exit code and where its output ended to C:\RESULTS.BIN.
// Output of captured streams goes to C:\OUT.BIN and C:\ERR.BIN, one run
// after another; the host cuts it apart at the recorded ends. The DOS
// calls of a case that asks for them go to C:\TRACE.BIN. A case may have
// DOS report another version while it runs, a name meet a drive that is
// not ready, stdout's file refuse its writes or its close, A: be a
// long-name volume (long_names.cpp), the program start with no
// environment at all or with the bytes the case gives after the
// variables, and the launcher may measure how deep the stack of a case's
// run went. The record layouts are those of tests/dos/session/session.cpp.
// SPDX-License-Identifier: ISC
#include <stdint.h>
#include <string.h>

#include "dos.h"
#include "launch_dos.h"
#include "long_names.h"

namespace {

enum stream_mode : uint8_t {
    mode_capture,
    mode_nul,
    mode_closed,
    mode_console,
    mode_file,
    mode_append,
    mode_read_only,
};

// What a redirection or a change of folder that failed is reported as,
// beside EXEC's own errors, and a case too large to read.
constexpr uint16_t redirect_failed = 0x100;
constexpr uint16_t chdir_failed = 0x200;
constexpr uint16_t case_too_large = 0x300;

// EXEC's parameter block.
struct __attribute__((packed)) exec_block {
    uint16_t env_segment;
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
};

// The environment is handed over as a segment of its own, so its buffer
// starts on a paragraph.
constexpr unsigned env_limit = 32768;
char env_area[env_limit + 16];
char head[1024];
char tail[130];
// An unopened FCB, for the two that EXEC copies into the child's PSP.
char blank_fcb[16] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                      ' ', ' ', ' ', 0, 0, 0, 0};

struct __attribute__((packed)) result_record {
    uint16_t exec_error;
    uint16_t exit_word;
    uint32_t out_end;
    uint32_t err_end;
    uint16_t trace_size;
    uint16_t trace_flags;
    uint16_t stack_depth;
};
static_assert(sizeof(result_record) == 18, "the host reads 18 bytes");

// verit.exe, where the session keeps it.
const char dos_verit[] = "C:\\BIN\\VERIT.EXE";

// The flags of a case's head and of its result.
constexpr uint8_t case_marker = 1, case_traced = 2;
constexpr uint16_t trace_was_cut = 1;
// A case run on the simulated long-name volume, and its result when the
// child left searches open there.
constexpr uint8_t case_long_names = 8;
constexpr uint16_t searches_left_open = 8;
// A case whose run's stack is measured (a single run only).
constexpr uint8_t case_stack = 16;
// A long-name case whose search in a missing folder answers 12h, not 3.
constexpr uint8_t case_long_names_12h = 32;
// A case started with no environment at all: the launcher's own block and
// the one it passes are segment 0, so DOS writes a block of no variables,
// one NUL, before the count and the path.
constexpr uint8_t case_no_environment = 64;

// Written before it is read, for the traced cases alone.
[[gnu::section(".noinit.trace")]] launch_trace trace;

int capture_out, capture_err, capture_trace;

int
read_exact(int handle, void *buf, unsigned size)
{
    return dos_read(handle, buf, size) == (int)size;
}

// Point standard handle N where MODE says; 0 or a DOS error.
uint16_t
redirect(int n, uint8_t mode, const char *path)
{
    int h;
    switch (mode) {
    case mode_capture:
        return launch_dup2(n == 1 ? capture_out : capture_err, n);
    case mode_closed:
        dos_close(n);
        return 0;
    case mode_nul:
        h = dos_open("NUL", dos_read_write);
        break;
    case mode_console:
        h = dos_open("CON", dos_read_write);
        break;
    case mode_file:
        h = dos_create(path, 0);
        break;
    case mode_append:
        h = dos_open(path, dos_write_only);
        if (h >= 0 && dos_seek(h, 0, 2) < 0) {
            dos_close(h);
            h = -dos_invalid_handle;
        }
        break;
    case mode_read_only:
        h = dos_open(path, dos_read_only);
        break;
    default:
        return 1;
    }
    if (h < 0)
        return (uint16_t)-h;
    // With the standard handles closed the new one may be N already.
    if (h == n)
        return 0;
    uint16_t e = launch_dup2(h, n);
    dos_close(h);
    return e;
}

// Change to the drive and folder of PATH ("A:\SUB"); 0 or a DOS error.
uint16_t
change_folder(const char *path)
{
    if (path[0] == '\0')
        return 0;
    if (path[1] == ':') {
        launch_set_drive(path[0] | 0x20);
        if (path[2] == '\0')
            return 0;
    }
    return launch_chdir(path);
}

const char *
next_string(const char *&at)
{
    const char *s = at;
    while (*at)
        ++at;
    ++at;
    return s;
}

// The version DOS reported as the launcher started, as VER SET takes it.
char own_version[8];

// N in decimal at TEXT; the end of its digits.
char *
put_number(char *text, unsigned n)
{
    if (n >= 10)
        text = put_number(text, n / 10);
    *text = (char)('0' + n % 10);
    return text + 1;
}

// Have DOS report VERSION ("2 11") from now on: DOSBox's shell sets it.
void
set_dos_version(const char *version)
{
    // The length byte, then the tail's text and its CR.
    static char command[32] = "? /C VER SET ";
    unsigned n = 13;
    while (*version && n < sizeof command - 2)
        command[n++] = *version++;
    command[0] = (char)(n - 1);
    command[n] = '\r';
    uint16_t ds = launch_data_segment();
    exec_block block = {0, (uint16_t)(uintptr_t)command, ds,
                        (uint16_t)(uintptr_t)blank_fcb, ds,
                        (uint16_t)(uintptr_t)blank_fcb, ds};
    launch_exec("Z:\\COMMAND.COM", &block, nullptr);
}

// ---- How deep a child's stack went ----
//
// DOS gives the child the largest free block, behind the copy of its
// environment. Before the EXEC, the paragraphs there that may hold the
// child's PSP, and those that may hold its stack's share, are filled with
// a pattern. After it, the child's PSP is found where DOS loaded it, and
// its stack's share is scanned from the low end up to the first byte the
// run changed.

// The share of the data segment below SP that verit.exe keeps for its
// stack: the part scanned. A depth of the whole share says it may have
// gone deeper.
constexpr uint16_t stack_share = 0x1800;
constexpr uint16_t stack_unknown = 0xffff;
// Bytes no stack is likely to hold in a row: no small offset, no text.
constexpr uint32_t stack_pattern = 0xe3a5f1b7;

// The paragraphs the copy of an environment block of ENV_SIZE bytes may
// take in front of the child's PSP: with the count word and the program's
// full name after it, and its MCB.
unsigned
env_paragraphs(unsigned env_size)
{
    return (env_size + 2 + 128 + 15) / 16 + 1;
}

struct stack_probe {
    uint16_t block;     // the free block's first paragraph
    uint16_t psp_end;   // after the last paragraph the PSP may be
    uint16_t stack_from, stack_end;  // the paragraphs the stack may be
    uint16_t ss, sp;    // from the header: SS relative to the image, SP
};

// SS and SP of the MZ program PATH, from its header; false when it has
// none. The last program's are kept: most cases start the same one.
bool
header_stack(const char *path, uint16_t &ss, uint16_t &sp)
{
    static char last[128];
    static uint16_t last_ss, last_sp;
    static bool last_read;
    if (strcmp(path, last) != 0 || last[0] == '\0') {
        uint16_t header[9] = {};
        int h = dos_open(path, dos_read_only);
        last_read = h >= 0 && read_exact(h, header, sizeof header)
                    && header[0] == 0x5a4d;
        if (h >= 0)
            dos_close(h);
        last_ss = header[7];
        last_sp = header[8];
        last[0] = '\0';
        if (strlen(path) < sizeof last)
            strcpy(last, path);
    }
    ss = last_ss;
    sp = last_sp;
    return last_read;
}

// Fill paragraphs [FROM, END) with the pattern.
void
far_fill(uint16_t from, uint16_t end)
{
    while (from < end) {
        uint16_t n = end - from > 0x0fff ? 0x0fff : (uint16_t)(end - from);
        uint32_t di = 0, cx = (uint32_t)n * 4;
        asm volatile("pushw %%es\n\t"
                     "movw %w3, %%es\n\t"
                     "rep stosl\n\t"
                     "popw %%es"
                     : "+D"(di), "+c"(cx)
                     : "a"(stack_pattern), "r"(from)
                     : "memory");
        from = (uint16_t)(from + n);
    }
}

// 48h for the largest free block: its segment and paragraphs, or false.
bool
largest_block(uint16_t &segment, uint16_t &size)
{
    uint16_t ax = 0x4800, bx = 0xffff;
    asm volatile("int $0x21" : "+a"(ax), "+b"(bx) : : "memory", "cc");
    size = bx;
    if (size == 0 || launch_call(0x4800, size, 0, 0, &segment) != 0)
        return false;
    ax = 0x4900;
    asm volatile("pushw %%es\n\t"
                 "movw %w1, %%es\n\t"
                 "int $0x21\n\t"
                 "popw %%es"
                 : "+a"(ax)
                 : "r"(segment)
                 : "memory", "cc");
    return true;
}

// Fill where the child of PATH, given an environment of ENV_SIZE bytes,
// will have its stack; false when that cannot be told.
bool
stack_arm(const char *path, unsigned env_size, stack_probe &p)
{
    uint16_t size;
    if (!header_stack(path, p.ss, p.sp) || (p.sp & 3) != 0
        || p.sp < stack_share || !largest_block(p.block, size))
        return false;
    // The PSP lies at the block's start, or behind the environment's copy
    // and the program's MCB; the stack share as far behind the PSP as the
    // header says.
    unsigned front = env_paragraphs(env_size) + 1;
    unsigned stack_from = 0x10 + p.ss + (p.sp - stack_share) / 16;
    unsigned stack_end = front + 0x10 + p.ss + (p.sp + 15u) / 16;
    if (stack_end > size)
        return false;
    p.psp_end = (uint16_t)(p.block + front + 1);
    p.stack_from = (uint16_t)(p.block + stack_from);
    p.stack_end = (uint16_t)(p.block + stack_end);
    far_fill(p.block, p.psp_end);
    far_fill(p.stack_from > p.psp_end ? p.stack_from : p.psp_end,
             p.stack_end);
    return true;
}

// The PSP of the child that ran in P's block. DOS merges the child's
// freed blocks as it ends, so its MCBs are gone: the PSP is the paragraph
// behind the freed copy of its environment (or at the block's start) that
// follows a byte of an MCB, starts with INT 20h and names this program as
// the parent. The pattern was there before, so it is this run's; 0 when
// none is.
uint16_t
child_psp(const stack_probe &p)
{
    for (uint16_t psp = p.block; psp < p.psp_end; ++psp) {
        uint8_t type = dos_far_byte((uint16_t)(psp - 1), 0);
        if ((type == 'M' || type == 'Z') && dos_far_word(psp, 0) == 0x20cd
            && dos_far_word(psp, 0x16) == dos_psp)
            return psp;
    }
    return 0;
}

// How many bytes below SP the child of P changed, from the low end of the
// share up; stack_unknown when the child or its stack is not where P
// filled.
uint16_t
stack_depth(const stack_probe &p)
{
    uint16_t psp = child_psp(p);
    uint16_t ss = (uint16_t)(psp + 0x10 + p.ss);
    uint16_t low = (uint16_t)(p.sp - stack_share);
    if (psp == 0 || ss + low / 16u < p.stack_from
        || ss + (p.sp + 15u) / 16 > p.stack_end)
        return stack_unknown;
    uint32_t di = low, cx = stack_share / 4;
    bool untouched;
    asm("pushw %%es\n\t"
        "movw %w4, %%es\n\t"
        "repe scasl\n\t"
        "popw %%es"
        : "+D"(di), "+c"(cx), "=@ccz"(untouched)
        : "a"(stack_pattern), "r"(ss)
        : "memory");
    if (untouched)
        return 0;
    uint16_t at = (uint16_t)(di - 4);
    while (dos_far_byte(ss, at) == (uint8_t)(stack_pattern >> 8 * (at & 3)))
        ++at;
    return (uint16_t)(p.sp - at);
}

// Record R with where the captured output ends now.
bool
write_result(int results, result_record &r)
{
    // Asking for the position also hands DOSBox's buffered bytes to the
    // host, so what is recorded is on the host's disk.
    r.out_end = (uint32_t)dos_seek(capture_out, 0, 1);
    r.err_end = (uint32_t)dos_seek(capture_err, 0, 1);
    dos_write(results, &r, sizeof r);
    dos_seek(results, 0, 1);
    return true;
}

// A copy of verit.exe on A:, made for the first case that starts a
// program there: by its 8.3 name, and on the long-name volume as
// A:\[.EXE.
void
copy_program()
{
    static bool copied;
    static char buf[512];
    if (copied)
        return;
    copied = true;
    char name[16] = "A:\\";
    strcpy(name + 3, launch_program_alias);
    int from = dos_open(dos_verit, dos_read_only);
    int to = from >= 0 ? dos_create(name, 0) : -1;
    int n = 0;
    while (to >= 0 && (n = dos_read(from, buf, sizeof buf)) > 0)
        dos_write(to, buf, (unsigned)n);
    if (to >= 0)
        dos_close(to);
    if (from >= 0)
        dos_close(from);
}

// Make SEGMENT the launcher's environment block, in its PSP.
void
set_environment(uint16_t segment)
{
    asm volatile("pushw %%es\n\t"
                 "movw %w0, %%es\n\t"
                 "movw %w1, %%es:0x2c\n\t"
                 "popw %%es"
                 :
                 : "r"(dos_psp), "r"(segment)
                 : "memory");
}

// One case: its runs, then its result. False at the end of the cases.
bool
run_case(int cases, int results)
{
    uint16_t sizes[2];
    if (!read_exact(cases, sizes, sizeof sizes))
        return false;
    unsigned head_size = sizes[0], env_size = sizes[1];
    char *env = (char *)(((uintptr_t)env_area + 15) & ~(uintptr_t)15);
    result_record r = {};
    r.stack_depth = stack_unknown;
    if (head_size > sizeof head || env_size > env_limit) {
        dos_seek(cases, (int32_t)(head_size + env_size), 1);
        r.exec_error = case_too_large;
        return write_result(results, r);
    }
    if (!read_exact(cases, head, head_size)
        || !read_exact(cases, env, env_size))
        return false;
    const uint8_t *modes = (const uint8_t *)head;
    bool marker = head[3] & case_marker;
    bool traced = head[3] & case_traced;
    bool long_names = head[3] & case_long_names;
    bool measured = head[3] & case_stack;
    unsigned repeat = (uint8_t)head[4] | (unsigned)(uint8_t)head[5] << 8;
    tail[0] = head[6];
    unsigned tail_size = (uint8_t)head[7];
    for (unsigned i = 0; i < tail_size; ++i)
        tail[1 + i] = head[8 + i];
    tail[1 + tail_size] = '\r';
    const char *at = head + 8 + tail_size;
    const char *program = next_string(at);
    const char *cwd = next_string(at);
    const char *out_path = next_string(at);
    const char *critical = next_string(at);
    const char *version = next_string(at);

    uint16_t ds = launch_data_segment();
    exec_block block = {
        (uint16_t)(ds + ((uintptr_t)env >> 4)),
        (uint16_t)(uintptr_t)tail, ds,
        (uint16_t)(uintptr_t)blank_fcb, ds,
        (uint16_t)(uintptr_t)blank_fcb, ds,
    };
    if ((program[0] | 0x20) == 'a' && program[1] == ':')
        copy_program();
    // A program on the long-name volume is started by its 8.3 name.
    static char exec_path[261];
    if (!(long_names && long_names_short(program, exec_path))
        || strlen(program) >= sizeof exec_path)
        strcpy(exec_path, program);
    if (uint16_t e = change_folder(cwd)) {
        r.exec_error = (uint16_t)(chdir_failed | e);
    } else {
        for (int n = 0; n < 3 && r.exec_error == 0; ++n)
            if (uint16_t failed = redirect(n, modes[n], out_path))
                r.exec_error = (uint16_t)(redirect_failed | failed);
    }
    if (r.exec_error == 0 && *version)
        set_dos_version(version);
    stack_probe probe;
    measured = measured && repeat == 1 && r.exec_error == 0
               && stack_arm(exec_path, env_size, probe);
    if (*critical == '=') {
        critical_begin(critical + 1, critical_answer_attributes,
                       critical_not_ready);
    } else if (*critical) {
        // "+NAME": writes to NAME refused as write-protected; ";NAME": its
        // close fails.
        int mode = *critical == '+'   ? critical_write_protected
                   : *critical == ';' ? critical_close_fails
                                      : critical_not_ready;
        const char *name = critical + (mode != critical_not_ready);
        bool to_file = modes[1] == mode_file || modes[1] == mode_append;
        critical_begin(name, to_file && strcmp(out_path, name) == 0 ? 1 : -1,
                       mode);
    }
    if (traced) {
        trace.capacity = sizeof trace.log;
        trace.used = 0;
        trace.cut = 0;
    }
    // What DOS is to have written after the variables: the bytes the case
    // gives after the block's first pair of NULs, or, for a program started
    // by its long name, the count and that name, as a DOS with long names
    // writes it.
    unsigned pair = 0;
    while (pair + 1 < env_size && (env[pair] != 0 || env[pair + 1] != 0))
        ++pair;
    const char *patch = env + pair + 2;
    unsigned patch_size = pair + 2 < env_size ? env_size - (pair + 2) : 0;
    static char started_as[2 + 128];
    if (patch_size == 0 && long_names && strcmp(exec_path, program) != 0) {
        started_as[0] = 1;
        started_as[1] = 0;
        size_t n = strlen(program) + 1;
        if (n < sizeof started_as - 2)
            memcpy(started_as + 2, program, n);
        for (char *c = started_as + 2; *c; ++c)
            if (*c >= 'a' && *c <= 'z')
                *c = (char)(*c - 'a' + 'A');
        patch = started_as;
        patch_size = (unsigned)(2 + n);
    }
    if (long_names || patch_size != 0)
        long_names_begin(long_names, head[3] & case_long_names_12h, patch,
                         patch_size);
    // DOS copies the parent's block when the one passed is segment 0.
    uint16_t own_env = dos_environment();
    bool no_env = head[3] & case_no_environment;
    if (no_env) {
        block.env_segment = 0;
        set_environment(0);
    }
    for (unsigned i = 0; i < repeat && r.exec_error == 0; ++i) {
        r.exec_error = (uint16_t)launch_exec(exec_path, &block,
                                             traced ? &trace : nullptr);
        if (r.exec_error == 0)
            r.exit_word = launch_exit_code();
    }
    if (no_env)
        set_environment(own_env);
    if (measured && r.exec_error == 0)
        r.stack_depth = stack_depth(probe);
    // The hooks go in the reverse order they came in.
    bool searches_open =
        (long_names || patch_size != 0) && long_names_end() != 0;
    unsigned critical_flags = *critical ? critical_end() : 0;
    if (*version)
        set_dos_version(own_version);
    if (traced) {
        int n = dos_write(capture_trace, trace.log, trace.used);
        r.trace_size = (uint16_t)(n > 0 ? n : 0);
        r.trace_flags = trace.cut || n != trace.used ? trace_was_cut : 0;
        dos_seek(capture_trace, 0, 1);
    }
    r.trace_flags = (uint16_t)(r.trace_flags | critical_flags
                               | (searches_open ? searches_left_open : 0));
    // The child's own handles are gone; ours to its files are all that
    // keeps them open, so close what it wrote to now.
    for (int n = 0; n < 3; ++n)
        dos_close(n);
    // The marker is made anew each time: DOSBox, making a file that
    // exists, opens it for writing first, which the host sees as one more
    // close after writing.
    if (marker) {
        dos_close(dos_create("C:\\MARK.TXT", 0));
        launch_delete("C:\\MARK.TXT");
    }
    return write_result(results, r);
}

// DOS's own standard handles beyond the three, AUX and PRN, as a program
// started by COMMAND.COM has them (DOSBox's shell gives CON for AUX).
void
open_aux_and_printer()
{
    const char *devices[] = {"AUX", "PRN"};
    for (int n = 3; n <= 4; ++n) {
        int h = dos_open(devices[n - 3], dos_read_write);
        if (h >= 0 && h != n) {
            launch_dup2(h, n);
            dos_close(h);
        } else if (h < 0) {
            dos_close(n);
        }
    }
}

} // namespace

int
main()
{
    open_aux_and_printer();
    uint16_t v = launch_dos_version();
    char *p = put_number(own_version, v & 0xffu);
    *p++ = ' ';
    *put_number(p, v >> 8) = '\0';
    int cases = dos_open("C:\\CASES.BIN", dos_read_only);
    int results = dos_create("C:\\RESULTS.BIN", 0);
    capture_out = dos_create("C:\\OUT.BIN", 0);
    capture_err = dos_create("C:\\ERR.BIN", 0);
    capture_trace = dos_create("C:\\TRACE.BIN", 0);
    if (cases < 0 || results < 0 || capture_out < 0 || capture_err < 0
        || capture_trace < 0)
        return 2;
    while (run_case(cases, results))
        ;
    dos_close(results);
    dos_close(capture_out);
    dos_close(capture_err);
    dos_close(capture_trace);
    dos_close(cases);
    return 0;
}
