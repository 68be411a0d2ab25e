# What the Linux cross toolchains share: Debian's <triplet>-gcc and the
# target's own libraries, and qemu-user to run what they build. A toolchain
# file sets verit_cross_triplet, verit_qemu and verit_deb_arch, then
# includes this one.
# SPDX-License-Identifier: ISC
set(CMAKE_SYSTEM_NAME Linux)
include(${CMAKE_CURRENT_LIST_DIR}/cross-triplet.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR ${verit_qemu})
# The tests start verit through it; -0 passes the name it is started under.
if(NOT DEFINED VERIT_TEST_LAUNCHER)
    set(VERIT_TEST_LAUNCHER "${verit_qemu} -0 {name}")
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${verit_deb_arch})
