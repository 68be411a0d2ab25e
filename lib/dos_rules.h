// DOS's rules, shared by the platforms that keep them (DOS and Windows):
// which files run as programs, and which program name asks for the bracket
// form. The same file answers the seam's can_read and can_execute.
// SPDX-License-Identifier: ISC
#pragma once

/// Whether NAME ends in ".com", ".exe", ".bat" or ".btm", in any case.
int has_program_extension(const char *name);
/// Whether the last component of NAME (after "\", "/" or ":"), less a
/// final ".exe" in any case, is "[".
int is_bracket_program(const char *name);
