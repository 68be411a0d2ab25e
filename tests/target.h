// What the binary under test is, as its build says (or VERIT_TEST_TARGET
// in the environment): a POSIX program, a Windows one or a DOS one.
// SPDX-License-Identifier: ISC
#pragma once

/// Whether it is a Windows program, run through Wine.
bool target_is_windows();

/// Whether it is a DOS program, run in DOSBox sessions: its runs are made
/// ahead, in a few sessions for the whole suite (tests/dos).
bool target_is_dos();

/// Whether it ends its lines in CR LF, as text-mode output on Windows and
/// DOS does.
bool target_writes_crlf();
