// What the kernel takes in an argument vector: the longest single argument,
// found by trying, and what a vector costs against ARG_MAX.
// SPDX-License-Identifier: ISC
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "run.h"

/// The longest single argument the kernel passes to verit, found once by
/// trying: the limit per string (MAX_ARG_STRLEN, 32 pages on Linux) is
/// nowhere published to programs.
size_t largest_single_argument();

/// Bytes the kernel counts for the vector ARGS started with O's name and
/// environment: each string with its NUL and one pointer for it, the
/// program's path too.
size_t vector_cost(const std::vector<std::string> &args, const run_options &o);
