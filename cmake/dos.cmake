# The DOS build (the toolchain file cmake/toolchains/dos.cmake): verit.exe,
# a small-model MZ program for a 386 or later on the runtime in crt/dos/, and
# verit-VERSION-DOS.zip with it, the manual as text, a README for DOS users
# and the LICENSE, and the FreeDOS package (cmake/freedos.cmake).
# verit_dos_executable builds the other DOS programs (the tests' launcher)
# the same way.
# SPDX-License-Identifier: ISC
enable_language(ASM)

# The compiler's own freestanding headers (stdarg.h, stddef.h, stdint.h)
# beside the runtime's; no other system header is seen.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
    OUTPUT_VARIABLE verit_dos_compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE)

# ---- The runtime: start-up, argument vector, streams, the C library subset ----
add_library(verit_dos_runtime OBJECT
    crt/dos/start.S crt/dos/startup.cpp crt/dos/args_files.cpp
    crt/dos/args.cpp crt/dos/dos.cpp crt/dos/env.cpp crt/dos/stdio.cpp
    crt/dos/printf.cpp crt/dos/exit.cpp crt/dos/errors.cpp crt/dos/string.cpp
    crt/dos/memory.cpp crt/dos/divdi3.cpp crt/dos/getopt.cpp
    crt/dos/locale.cpp)
target_include_directories(verit_dos_runtime PUBLIC
    "${PROJECT_SOURCE_DIR}/crt/dos/include" "${PROJECT_SOURCE_DIR}/crt/dos")
# 16-bit code for a 386 (later opcodes, CMOV among them, stop DOSBox), with
# no C library, no libgcc (the host's is 32-bit code), no unwind tables and
# nothing that wants a thread or a protected-mode feature; every program on
# the runtime is built so.
set(verit_dos_code_flags -m16 -march=i386 -ffreestanding -nostdinc -fno-pic
    -fno-pie -fno-stack-protector -fcf-protection=none
    -fno-asynchronous-unwind-tables -mpreferred-stack-boundary=2
    -ffunction-sections -fdata-sections
    # Small code and no padding, in every build type: every byte of the
    # program is loaded at every run. Optimised across files at the link,
    # too, for fewer calls and bytes (a run costs a fifth less under
    # DOSBox): the link is given the same flags. No frame pointer: its
    # setting up and its addressing cost every function bytes.
    -Os -fomit-frame-pointer -falign-functions=1 -falign-jumps=1
    -falign-loops=1 -falign-labels=1 -malign-data=abi -flto)
target_compile_options(verit_dos_runtime PUBLIC
    "$<$<COMPILE_LANGUAGE:C,CXX>:${verit_dos_code_flags}>"
    "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-rtti;-fno-threadsafe-statics>"
    "$<$<COMPILE_LANGUAGE:ASM>:-m16>"
    # Given as a flag: CMake leaves out an include folder that the
    # compiler searches by default.
    "$<$<COMPILE_LANGUAGE:C,CXX>:SHELL:-isystem ${verit_dos_compiler_include}>")

# An executable is linked as an ELF file by the linker script, whose bytes
# from offset 0 are the MZ program.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET>.elf <LINK_LIBRARIES>"
    "${CMAKE_OBJCOPY} -O binary <TARGET>.elf <TARGET>")

# Make TARGET a DOS program on the runtime.
function(verit_dos_program target)
    target_link_libraries(${target} PRIVATE verit_dos_runtime)
    target_link_options(${target} PRIVATE ${verit_dos_code_flags}
        -nostdlib -static -no-pie
        "-Wl,-T,${PROJECT_SOURCE_DIR}/crt/dos/mz.ld" -Wl,--gc-sections
        -Wl,--build-id=none)
    set_target_properties(${target} PROPERTIES SUFFIX .exe LINKER_LANGUAGE CXX
        LINK_DEPENDS "${PROJECT_SOURCE_DIR}/crt/dos/mz.ld")
endfunction()

# verit_dos_executable(TARGET SOURCES...): the DOS program TARGET.exe.
function(verit_dos_executable target)
    add_executable(${target} ${ARGN})
    verit_dos_program(${target})
endfunction()

target_sources(verit PRIVATE ${verit_dos_sources})
verit_dos_program(verit)
# Freestanding, the compiler does not know main as the entry it is.
set_source_files_properties(src/main.cpp PROPERTIES
    COMPILE_OPTIONS -Wno-missing-declarations)

# ---- The package's texts: for DOS users, in CR LF, the manual as text ----
if(NOT VERIT_MANDOC)
    message(WARNING "mandoc is not installed (Debian: mandoc): "
        "the .zip will hold no manual (VERIT.TXT), and the test of the .zip, "
        "Dos.Package, skips")
endif()
set(verit_dos_texts "${PROJECT_BINARY_DIR}/dos-package")
set(verit_package_text "${PROJECT_SOURCE_DIR}/cmake/package_text.cmake")
# The README says how large VERIT.EXE is: written again at every link.
add_custom_command(
    OUTPUT "${verit_dos_texts}/README.TXT" "${verit_dos_texts}/LICENSE.TXT"
    COMMAND ${CMAKE_COMMAND} "-DIN=${PROJECT_SOURCE_DIR}/packaging/dos-readme.txt"
            "-DOUT=${verit_dos_texts}/README.TXT"
            "-DVERSION=${PROJECT_VERSION}" "-DEXE=$<TARGET_FILE:verit>"
            -P "${verit_package_text}"
    COMMAND ${CMAKE_COMMAND} "-DIN=${PROJECT_SOURCE_DIR}/LICENSE"
            "-DOUT=${verit_dos_texts}/LICENSE.TXT" -P "${verit_package_text}"
    DEPENDS packaging/dos-readme.txt LICENSE verit "${verit_package_text}"
    VERBATIM
    COMMENT "Writing the README and the LICENSE for DOS")
set(verit_dos_package_texts
    "${verit_dos_texts}/README.TXT" "${verit_dos_texts}/LICENSE.TXT")
if(VERIT_MANDOC)
    add_custom_command(OUTPUT "${verit_dos_texts}/VERIT.TXT"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${verit_dos_texts}"
        COMMAND sh -c "\"$0\" -Tascii \"$1\" > \"$2\"" "${VERIT_MANDOC}"
                "${VERIT_BUILT_MAN_PAGE}" "${verit_dos_texts}/verit.ascii"
        COMMAND ${CMAKE_COMMAND} "-DIN=${verit_dos_texts}/verit.ascii"
                "-DOUT=${verit_dos_texts}/VERIT.TXT" -P "${verit_package_text}"
        DEPENDS "${VERIT_BUILT_MAN_PAGE}" "${verit_package_text}" VERBATIM
        COMMENT "Writing the manual as text with CR LF")
    list(APPEND verit_dos_package_texts "${verit_dos_texts}/VERIT.TXT")
endif()
add_custom_target(verit_dos_texts ALL DEPENDS ${verit_dos_package_texts})

# ---- Install rules: one folder of 8.3 names, as DOS programs are unpacked ----
install(PROGRAMS "$<TARGET_FILE:verit>" DESTINATION . RENAME VERIT.EXE)
install(FILES ${verit_dos_package_texts} DESTINATION .)

# ---- The packages: a .zip of the installed folder, and FreeDOS's ----
include(cmake/freedos.cmake)

# ---- The start-up benchmark's programs, built only on request ----
include(bench/dos.cmake)
