// How the Windows tests start verit.exe under Wine: by itself where Wine
// passes the run's words exactly and the name does not matter, else
// through the launcher; each test process in a Wine prefix of its own.
// SPDX-License-Identifier: ISC
#pragma once

#include <string>
#include <vector>

#include "run.h"

/// The program Wine starts for the run by itself, with no launcher
/// between, or "" when the run needs the launcher.
std::string direct_program(const std::vector<std::string> &args,
                           const run_options &o);

/// Whether Wine, started in the environment ENV, hands WORD to a Windows
/// program as the launcher does: ASCII always, UTF-8 (without lone
/// surrogates) in a UTF-8 locale.
bool wine_passes(const std::string &word,
                 const std::vector<std::string> &env);

/// The Wine prefix of this test process.
const std::string &wine_prefix();
