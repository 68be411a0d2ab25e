# The product's sources, named once for every build that compiles them, as
# paths below the source tree's top: the evaluator and the program services
# that every platform builds, and each platform's answer to lib/platform.h.
# SPDX-License-Identifier: ISC
set(verit_portable_sources
    src/cursor.cpp src/count_rules.cpp src/grammar.cpp src/binary.cpp
    src/unary.cpp lib/std_options.cpp lib/usage.cpp lib/packed_text.cpp
    lib/report_error.cpp lib/exit_check.cpp lib/dosexec.cpp)
set(verit_posix_sources lib/posix/platform.cpp)
# The wide entry, the file calls, UTF-16 and the console, and the DOS
# family's rules.
set(verit_windows_sources lib/windows/entry.c lib/windows/names.cpp
    lib/windows/platform.cpp lib/windows/wide.cpp lib/windows/console.cpp
    lib/dos_family.cpp)
set(verit_dos_sources lib/dos/platform.cpp lib/dos_family.cpp)
