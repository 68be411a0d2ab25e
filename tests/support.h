// What the test programs, the DOS suite's preparer and the DOS benchmark
// share, free of GoogleTest: this machine's files, and the settings that
// the environment may give in place of the build's.
// SPDX-License-Identifier: ISC
#pragma once

#include <stdio.h>

#include <string>

/// The rest of the stream F, from where it stands.
std::string read_rest(FILE *f);
/// The whole content of a file, or "" when it cannot be read.
std::string read_file(const std::string &path);
/// Write BYTES to PATH, made anew, or after what it holds with MODE "ab";
/// throws std::runtime_error, naming PATH, when that fails.
void write_file(const std::string &path, const std::string &bytes,
                const char *mode = "wb");
/// Copy the file FROM to TO, made anew; throws when either fails.
void copy_file(const std::string &from, const std::string &to);
/// Make the folder PATH unless it exists; throws when it cannot.
void make_folder(const std::string &path);
/// Remove a tree without following its symbolic links.
void remove_tree(const std::string &dir);

/// The environment's NAME where it is set, even to nothing, else BUILT, the
/// build's: an empty launcher, say, runs the binary by itself.
const char *setting(const char *name, const char *built);
/// The same for a path, which an empty value does not name: BUILT then.
const char *path_setting(const char *name, const char *built);
/// Seconds a run may take: 10, or VERIT_TEST_TIMEOUT.
double run_time_limit();
