# The DOS start-up benchmark (bench/dos-startup runs it), built only on
# request: the two DOS programs verit.exe is timed against, and the driver,
# a program of the build machine (bench/dos) on the DOS tests' session
# library.
# SPDX-License-Identifier: ISC

# The floor: the same MZ layout and memory, and an entry that ends at once.
add_executable(bench_dos_empty EXCLUDE_FROM_ALL bench/dos_empty.S)
target_compile_options(bench_dos_empty PRIVATE -m16)
target_link_options(bench_dos_empty PRIVATE -m16 -nostdlib -static -no-pie
    "-Wl,-T,${PROJECT_SOURCE_DIR}/crt/dos/mz.ld" -Wl,--build-id=none)
set_target_properties(bench_dos_empty PROPERTIES SUFFIX .exe
    LINKER_LANGUAGE CXX LINK_DEPENDS "${PROJECT_SOURCE_DIR}/crt/dos/mz.ld")

# The runtime's own start-up and exit, around an empty main.
add_executable(bench_dos_start EXCLUDE_FROM_ALL bench/dos_start.cpp)
verit_dos_program(bench_dos_start)
set_source_files_properties(bench/dos_start.cpp PROPERTIES
    COMPILE_OPTIONS -Wno-missing-declarations)

include(cmake/host_projects.cmake)
verit_host_project(verit_dos_bench EXCLUDE_FROM_ALL
    SOURCE_DIR "${PROJECT_SOURCE_DIR}/bench/dos"
    ARGS -DCMAKE_BUILD_TYPE:STRING=RelWithDebInfo)
