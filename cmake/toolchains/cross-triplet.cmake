# What every cross toolchain file shares: Debian's compilers named by the
# target's triplet (verit_cross_triplet, set before this is included), and
# the target's own headers and libraries only.
# SPDX-License-Identifier: ISC
set(CMAKE_C_COMPILER ${verit_cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${verit_cross_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${verit_cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
