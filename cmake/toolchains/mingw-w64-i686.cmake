# Cross-compiling verit for 32-bit Windows with Debian's mingw-w64
# (g++-mingw-w64-i686): cmake --preset windows-x86.
# SPDX-License-Identifier: ISC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
