// The rows of the tests' tables: an argument vector and the whole answer
// verit must give to it, and the one check that every table runs them by.
// SPDX-License-Identifier: ISC
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run.h"

struct row {
    std::vector<std::string> args;
    int status;
    std::string err = "";  // without the "NAME: " prefix
    std::string out = "";
    // How it runs when not as the table's rows do.
    std::optional<run_options> options = std::nullopt;
    // What names it in a failure where its vector alone does not.
    std::string label = "";
};

/// R named LABEL.
row labelled(const std::string &label, row r);

/// How a table runs its rows: run(), unless a room has its own way.
using row_runner = std::function<run_result(const std::vector<std::string> &,
                                            const run_options &)>;

/// Run the row with its options, else BASE: no signal, its status, and
/// exactly its stdout and its stderr, where a diagnostic follows the name
/// it was started under and ": ". A failure names the row.
void check(const row &r, const run_options &base = {},
           const row_runner &how = run);
/// Every row of a table the same way.
void check(const std::vector<row> &rows, const run_options &base = {},
           const row_runner &how = run);

/// The row under "verit", then in the bracket form closed by "]".
void check_both_names(const row &r);

/// The options of a run under the name ARGV0 ("[" for the bracket form).
run_options named(const std::string &argv0);

/// OPERANDS copies of EACH joined by OP: "x -a x -a x".
std::vector<std::string> chain(size_t operands, const std::string &op,
                               const std::string &each);

/// Whether ERR is the one line that reports a help or version text lost on
/// its way to stdout: "NAME: write error: " and the system's text for
/// ERRNUM. On Windows the line may end after "write error": the C runtime
/// hands text to a device a call at a time, and when a write fails before
/// the last, only the error indicator is left to tell.
bool is_write_error(const std::string &err, const std::string &name,
                    int errnum);
