# Building verit for DOS: g++'s 16-bit real-mode code (32-bit ints and
# pointers, the 386's operand prefixes) on the project's own runtime in crt/dos/,
# linked into a small-model MZ program (cmake/dos.cmake): cmake --preset dos.
# SPDX-License-Identifier: ISC
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(VERIT_DOS ON)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)

# The target's code generation flags are the runtime's (cmake/dos.cmake),
# so that flags given by hand add to them.

# There is nothing to link a test program against while CMake probes the
# compilers.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
