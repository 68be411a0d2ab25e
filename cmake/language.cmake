# The language of every project in the tree: C++20, without the compiler's
# extensions.
# SPDX-License-Identifier: ISC
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
