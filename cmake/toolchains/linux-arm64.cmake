# 64-bit ARM Linux (arm64): a plain char is unsigned.
# SPDX-License-Identifier: ISC
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(verit_cross_triplet aarch64-linux-gnu)
set(verit_qemu qemu-aarch64-static)
set(verit_deb_arch arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
