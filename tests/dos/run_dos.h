// run() for verit.exe under DOS: each run is a case of a DOSBox session,
// made ahead for the whole suite and looked up here by its case.
// SPDX-License-Identifier: ISC
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rows.h"
#include "run.h"
#include "session/session.h"

// What a run under DOS is given beyond its vector and streams.
struct dos_options {
    // The command tail as typed: the runtime splits it itself and takes
    // element 0 from the environment block. Without it the whole vector,
    // element 0 first, goes in CMDLINE, as DOS programs pass long lines.
    std::optional<std::string> tail;
    int tail_length = -1;     // the tail's length byte, else its text's
    std::string program;      // the DOS program to start, else verit.exe
    std::string cwd;          // the DOS working directory, else an empty one
    std::string stdout_file;  // stdout to this DOS file, made anew
    bool stdin_console = false;  // stdin on CON instead of NUL
    bool trace = false;  // record the DOS calls of the run (dos_result)
    // A: a volume that keeps long names, as the launcher simulates it;
    // with long_names_12h its search in a missing folder answers 12h ("no
    // more files"), as a DOS with long names of its own does, else 3.
    bool long_names = false;
    bool long_names_12h = false;
    // Started with no environment at all (the parent's and the one passed
    // both segment 0): DOS writes a block of no variables, one NUL.
    bool no_environment = false;
    // A name whose DOS calls meet a drive that is not ready, as does each
    // write to stdout_file when it is that name (dos_result says more);
    // "=NAME": AX=4300h gives NAME attributes, as a DOS may for a device;
    // "+NAME": the writes to stdout_file NAME fail with error 19
    // (write-protected), ";NAME": its close fails (error 29), each with no
    // critical error.
    std::string critical;
    std::string dos_version;  // "MAJOR MINOR" for DOS to report (VER SET)
    // The test bed (session.h's dos_bed): DOSBox-X's, else DOSBox 0.74.
    std::string bed;
};

// What a run under DOS did, beyond its status and streams.
struct dos_result : run_result {
    // With trace: its DOS calls in order, and whether the record of them
    // ran out of room before the run ended.
    std::vector<dos_call> calls;
    bool calls_cut = false;
    // With long_names: long-name searches it never ended.
    bool searches_left_open = false;
    // With critical: the critical errors the run met (up to 15), the
    // answer to the last (3: Fail, -1: none met), whether they reached the
    // handler the run was started with, and whether that handler was in
    // place again after it.
    int critical_errors = 0;
    int critical_answer = -1;
    bool critical_reached_parent = false;
    bool critical_handler_back = false;
};

/// The run of ARGS under DOS with O and D: its outcome from the sessions
/// made ahead, else from a session of its own; while the cases are being
/// collected, a stand-in with status 0 and no output. A run that did not
/// end by itself throws, naming it.
dos_result run_dos(const std::vector<std::string> &args,
                   const run_options &o, const dos_options &d = {});

/// What a table checks of each run beyond its row: its DOS calls, say.
using dos_check = std::function<void(const dos_result &)>;

/// How a table's rows run under DOS with D, each run then handed to ALSO.
row_runner under_dos(const dos_options &d, const dos_check &also = {});

/// The same for rows whose one argument is the command tail as typed, in
/// place of D's. The options' argv0 starts nothing then: it is the name
/// the row's diagnostics begin with, which the run takes from the
/// environment block, or from CMDLINE.
row_runner typed_tail(const dos_options &d, const dos_check &also = {});

/// Unless DOSBox-X can run here, skip the running test, saying why, or
/// fail it under CI (CI=true), which must run them. It returns to its
/// caller, which then returns when IsSkipped() or HasFatalFailure().
void skip_without_dosbox_x();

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

/// How deep the stack of the run of ARGS with O and D went, as the outcome
/// of its case has it (dos_outcome::stack_depth).
int dos_stack_depth(const std::vector<std::string> &args,
                    const run_options &o, const dos_options &d = {});

/// The CMDLINE value that passes this vector, element 0 first: each word
/// quoted, its quotes escaped, its trailing backslashes after the quote.
std::string dos_command_line(const std::string &argv0,
                             const std::vector<std::string> &args);
