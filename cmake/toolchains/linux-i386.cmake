# 32-bit x86 Linux (i386): 32-bit pointers and size_t, and with glibc 32-bit
# time_t and off_t unless the build asks for 64.
# SPDX-License-Identifier: ISC
set(CMAKE_SYSTEM_PROCESSOR i686)
set(verit_cross_triplet i686-linux-gnu)
set(verit_qemu qemu-i386-static)
set(verit_deb_arch i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
