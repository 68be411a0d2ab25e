// run() for verit.exe under DOS: each run is a case of a DOSBox session,
// made ahead for the whole suite and looked up here by its case.
// SPDX-License-Identifier: ISC
#pragma once

#include <string>
#include <vector>

#include "run.h"

/// The run under DOS: its outcome from the sessions made ahead, else from
/// a session of its own; while the cases are being collected, a stand-in
/// with status 0 and no output.
run_result run_under_dos(const std::vector<std::string> &args,
                         const run_options &o);

/// Whether this process only collects the cases the tests ask for
/// (VERIT_DOS_RECORD names the file they are added to).
bool dos_recording();

/// A run of verit.exe made ahead for the suite: the bytes below SP its
/// stack reached (as dos_outcome::stack_depth has it), and its vector as
/// shown.
struct dos_stack_run {
    int depth;
    std::string shown;
};

/// The runs of verit.exe made ahead that ran to their end, with how deep
/// their stacks went.
std::vector<dos_stack_run> dos_stack_runs();

/// How deep the stack of the run of ARGS with O went, as the outcome of
/// its case has it (dos_outcome::stack_depth).
int dos_stack_depth(const std::vector<std::string> &args,
                    const run_options &o);

/// The CMDLINE value that passes this vector, element 0 first: each word
/// quoted, its quotes escaped, its trailing backslashes after the quote.
std::string dos_command_line(const std::string &argv0,
                             const std::vector<std::string> &args);
