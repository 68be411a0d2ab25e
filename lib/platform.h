// The operating system's services that the predicates, the executable
// lookup, the exit-time check and the entry need, one answer per platform.
// SPDX-License-Identifier: ISC
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

enum class file_kind {
    regular, directory, char_device, block_device, fifo, socket, symlink,
    other
};

/// What a status call tells of a file.
struct file_status {
    file_kind kind;
    int set_user_id;   // the mode bits, 1 or 0
    int set_group_id;
    int sticky;
    int64_t size;      // bytes
    int64_t mod_time;  // whole seconds since 1970
    uint64_t owner;    // user and group identity
    uint64_t group;
    uint64_t device;   // with file_id, what names one file
    uint64_t file_id;
};

/// A file system whose names may be longer than 8.3 holds long names.
constexpr long short_name_max = 12;

/// The status of NAME, following symbolic links: 0 with ST filled, or -1.
int status_of(const char *name, file_status *st);
/// The same where only ST's kind is read: a platform that can tell the
/// kind alone at less cost leaves the rest of ST empty.
int kind_of(const char *name, file_status *st);
/// The same for NAME itself, when that is a symbolic link.
int link_status_of(const char *name, file_status *st);
/// Whether NAME_A and NAME_B, whose statuses are A and B, are one file.
int is_same_file(const char *name_a, const file_status *a,
                 const char *name_b, const file_status *b);

/// The identity that owns files, as their statuses report it.
uint64_t effective_user();
uint64_t effective_group();

/// The access checks of "-r", "-w" and "-x".
int can_read(const char *name);
int can_write(const char *name);
int can_execute(const char *name);

/// Whether descriptor FD is open on a terminal (a console on Windows).
int is_terminal(int32_t fd);

/// Whether the volume that holds the directory part of NAME keeps names
/// longer than 8.3.
int has_long_names(const char *name);

/// Bytes written into a stream's buffer and not yet handed to the system.
size_t pending_output_bytes(FILE *stream);

/// Whether STREAM, stdout or stderr, is on a console that wants its text
/// gathered (Windows: written through the console's wide call). If it is,
/// it gathers the text now written to it, and its next flush or close hands
/// that text to the console. Elsewhere no console wants it: always 0.
int gather_console_text(FILE *stream);

/// Whether the environment holds the variable NAME, with any value.
int is_in_environment(const char *name);

/// Whether the name the program was started under asks for the bracket form.
int is_bracket_name(const char *argv0);
