// The Windows tests' fixture: a folder of files of every kind they ask about,
// made on the Linux side and reached through Wine's drive Z:.
// SPDX-License-Identifier: ISC
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"
#include "support.h"

/// The Windows name of a Unix path, through drive Z:, which is the Unix
/// root in every prefix Wine makes.
std::string windows_path(const std::string &path);

/// A query of the status probe and the answer it prints for it.
struct answer {
    std::string query;
    std::string said;
};

/// The status probe run with SETUPS, then each query: one line a query.
row probed(const std::vector<std::string> &setups,
           const std::vector<answer> &answers);

/// The status probe's runs, in the folder CWD.
run_options probe_in(const std::string &cwd);

class Windows : public testing::Test {
  protected:
    static std::optional<temp_folder> suite_folder;

    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static const std::string &
    dir()
    {
        return suite_folder->path();
    }

    static std::string
    at(const std::string &name)
    {
        return suite_folder->at(name);
    }

    /// O with the fixture's folder as the working directory.
    static run_options
    here(run_options o = {})
    {
        o.cwd = dir();
        return o;
    }

    /// O in UTF-8: Wine takes Unix names and terminals in the locale's
    /// encoding, so the runs with text outside ASCII need it.
    static run_options
    in_utf8(run_options o = {})
    {
        o.env = {"LANG=C.UTF-8"};
        return o;
    }
};
