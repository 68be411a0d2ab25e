// What the package tests of every platform share: the newest package the
// build made, why one cannot be tested and the command that packs it,
// skipping (or failing where CI asks for the packages), unpacking, and the
// form of their texts.
// SPDX-License-Identifier: ISC
#pragma once

#include <string>

/// The path of the newest PREFIX*SUFFIX in the folder DIR, or "".
std::string newest_package(const std::string &dir, const std::string &prefix,
                           const std::string &suffix);

/// Why the package PATH cannot be tested: there is none (PATH is empty or
/// names no file; SOUGHT says what was looked for), or it is older than the
/// binary under test. ADVICE is the command that makes it. "" when it can.
std::string package_missing(const std::string &path, const std::string &sought,
                            const std::string &advice);

/// Unless WHY is "", skip the running test for WHY, or fail it where CI
/// asks for the packages (VERIT_PACKAGE_REQUIRED). It returns to its
/// caller, which then returns when IsSkipped() or HasFatalFailure().
void skip_or_require(const std::string &why);

/// Unpack the archive PATH into the folder ROOT, with the build's cmake.
void unpack(const std::string &path, const std::string &root);

/// The command that packs the build in the folder BUILD, for a skip's
/// advice: the packages of that build, whatever its preset.
std::string pack_command(const std::string &build);

/// Expect TEXT, the file NAME of a DOS or Windows package, to end every
/// line in CR LF. With WIDTH, also to hold printable ASCII alone, in lines
/// of at most WIDTH columns, as a DOS or Windows console shows them.
void expect_crlf_text(const std::string &name, const std::string &text,
                      size_t width = 0);

/// Expect TEXT, written from a template, to keep none of its @NAME@.
void expect_no_placeholder(const std::string &text);
