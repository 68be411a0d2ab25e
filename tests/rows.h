// Rows of argument vectors with the answer verit must give to each.
// SPDX-License-Identifier: ISC
#pragma once

#include <string>
#include <vector>

#include "run.h"

struct cli_case {
    std::vector<std::string> args;
    int status;
    std::string err;  // without the "NAME: " prefix
};

/// Run one row under argv0: no signal, the status, stderr exactly (with the
/// name as started before it) and nothing on stdout. The label names the
/// row in a failure; by default it is the whole vector.
void check(const std::string &argv0, const cli_case &c,
           const run_options &base = {}, const std::string &label = "");

/// The same row under "verit", then in the bracket form closed by "]".
void check_both_names(const cli_case &c);

/// OPERANDS copies of EACH joined by OP: "x -a x -a x".
std::vector<std::string> chain(size_t operands, const std::string &op,
                               const std::string &each);
