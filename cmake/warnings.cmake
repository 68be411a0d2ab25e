# The warnings every part of verit is built with, the tests included.
# SPDX-License-Identifier: ISC
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wformat=2 -Wmissing-declarations)
