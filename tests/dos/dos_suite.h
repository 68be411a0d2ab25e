// What the DOS tests share: the options of tail runs, and traced calls.
// SPDX-License-Identifier: ISC
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "rows.h"
#include "run_dos.h"

/// The name of a run given no CMDLINE: the program's path from the
/// environment block, lower-cased, with slashes.
inline const std::string program_name = "c:/bin/verit.exe";

/// The DOS options of a run in the DOS folder CWD.
dos_options in_folder(const std::string &cwd);

/// The options of a run given a command tail (typed_tail), with the
/// environment ENV, whose diagnostics begin with NAME.
run_options typed(const std::vector<std::string> &env = {"LC_ALL=C"},
                  const std::string &name = program_name);

/// The calls of a traced run, for a failure's message:
/// 4E00 ["tool.sh"], 4C01.
std::string shown_calls(const dos_result &r);

/// How often a traced run made the call AX.
size_t calls_of(const dos_result &r, unsigned ax);
