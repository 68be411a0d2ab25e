// The standard program services: the standard options, the usage and version
// texts, the general error reporter and the exit-time output check.
// SPDX-License-Identifier: ISC
#pragma once

#include <stdio.h>

/// The name the program was started under; main sets it before anything else.
extern const char *invoked_as;

/// Print the help or version text and exit 0 when the one operand asks for
/// it; otherwise return, with the option scanner reset for a later call.
void handle_standard_options(int argc, char **argv, const char *command_name,
                             const char *package, const char *version,
                             const char *authors, void (*usage)(int));
/// The full help text on stdout (status 0) or a hint on stderr; then exit.
[[noreturn]] void print_usage(int status);
void print_version(FILE *stream, const char *command_name,
                   const char *package, const char *version,
                   const char *authors);

/// One diagnostic line "NAME: MESSAGE[: STRERROR]"; exits unless status is 0.
__attribute__((format(printf, 3, 4)))
void report_error(int status, int errnum, const char *format, ...);
/// The size of the buffer a diagnostic line is gathered in.
constexpr size_t stderr_line_size = 4096;
/// Give stderr LINE as its buffer so that a diagnostic line leaves in one
/// write; the caller exits, or unbuffers stderr, before LINE goes away.
void buffer_stderr_line(char (&line)[stderr_line_size]);

/// Exit handler: turn output to stdout that was lost into "write error".
void check_stdout_at_exit();
/// Set once check_stdout_at_exit has closed stdout.
extern int stdout_closed;
