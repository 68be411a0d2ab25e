# What the two mingw-w64 toolchain files share: the compilers named for the
# processor.
# SPDX-License-Identifier: ISC
set(verit_cross_triplet ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/cross-triplet.cmake)
