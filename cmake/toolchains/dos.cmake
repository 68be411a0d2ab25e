# Building verit for DOS: g++'s 16-bit real-mode code (32-bit ints and
# pointers, the 386's operand prefixes) on the project's own runtime in dos/,
# linked into a small-model MZ program (cmake/dos.cmake): cmake --preset dos.
# SPDX-License-Identifier: ISC
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(VERIT_DOS ON)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)

# i386 code only: later opcodes (CMOV) stop DOSBox. No C library, no
# libgcc (the host's is 32-bit code), no unwind tables, nothing that wants
# a thread or a protected-mode feature.
set(verit_dos_flags "-m16 -march=i386 -ffreestanding -nostdinc -fno-pic -fno-pie -fno-stack-protector -fcf-protection=none -fno-asynchronous-unwind-tables -mpreferred-stack-boundary=2 -ffunction-sections -fdata-sections")
set(CMAKE_C_FLAGS_INIT "${verit_dos_flags}")
set(CMAKE_CXX_FLAGS_INIT "${verit_dos_flags} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Os")
set(CMAKE_C_FLAGS_RELEASE_INIT "-Os")

# There is nothing to link a test program against while CMake probes the
# compilers.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
