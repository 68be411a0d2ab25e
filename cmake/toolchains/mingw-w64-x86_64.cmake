# Cross-compiling verit for 64-bit Windows with Debian's mingw-w64
# (g++-mingw-w64-x86-64): cmake --preset windows-x64.
# SPDX-License-Identifier: ISC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
