# 64-bit IBM Z Linux (s390x): big-endian, and a plain char is unsigned.
# SPDX-License-Identifier: ISC
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(verit_cross_triplet s390x-linux-gnu)
set(verit_qemu qemu-s390x-static)
set(verit_deb_arch s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
