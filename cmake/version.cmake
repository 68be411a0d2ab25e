# The version of verit: the project's, read by the fuzzing build as well.
# SPDX-License-Identifier: ISC
set(verit_version 2.0.11)
