# The tests' helpers as a library, verit_test_support: this machine's
# files, temporary folders, pseudo-terminals and settings, free of
# GoogleTest, for the test program, the DOS suite's preparer and the DOS
# benchmark's driver alike.
# SPDX-License-Identifier: ISC
include_guard(GLOBAL)
add_library(verit_test_support STATIC "${CMAKE_CURRENT_LIST_DIR}/support.cpp")
target_include_directories(verit_test_support PUBLIC "${CMAKE_CURRENT_LIST_DIR}")
