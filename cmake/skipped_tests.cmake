# ctest names the cases it skipped but not why. Each skipped case of the
# suite appends its reason to a log (tests/skip_log.cpp); ctest of this
# build empties the log before the tests and prints it after its summary.
# SPDX-License-Identifier: ISC
set(VERIT_SKIP_LOG "${PROJECT_BINARY_DIR}/Testing/Temporary/skipped.log")
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/CTestCustom.cmake" @ONLY CONTENT [[
set(CTEST_CUSTOM_PRE_TEST "\"@CMAKE_COMMAND@\" -E rm -f \"@VERIT_SKIP_LOG@\"")
set(CTEST_CUSTOM_POST_TEST "\"@CMAKE_COMMAND@\" \"-DLOG=@VERIT_SKIP_LOG@\" -P \"@PROJECT_SOURCE_DIR@/cmake/skipped_report.cmake\"")
]])
