# The Linux build: verit statically linked on musl (or glibc), with the
# POSIX side of the seam; the bracket name as a link beside it; the manual,
# the README and the licence installed in the usual places, and a script
# that removes them again; the start-up benchmark, built on request.
# SPDX-License-Identifier: ISC
set(VERIT_LIBC "musl" CACHE STRING "C library the verit binary links statically: musl or glibc")
set_property(CACHE VERIT_LIBC PROPERTY STRINGS musl glibc)
option(VERIT_SANITIZE "Build verit with the address and undefined-behaviour sanitizers (dynamic glibc)" OFF)
option(VERIT_SEPARATE_CODE "Keep the ELF headers and constants of verit out of its executable pages (about 3% of every start)" OFF)

target_sources(verit PRIVATE ${verit_posix_sources})

# Debian's musl for the target: /usr/lib/<arch>-linux-musl, where every
# 32-bit x86 is i386.
string(REGEX REPLACE "^i[3-6]86$" "i386" verit_musl_arch "${CMAKE_SYSTEM_PROCESSOR}")
set(VERIT_MUSL_SPECS "/usr/lib/${verit_musl_arch}-linux-musl/musl-gcc.specs" CACHE FILEPATH "musl-gcc specs file")
if(VERIT_SANITIZE)
    # The sanitizer runtimes exist only for dynamic glibc programs.
    set(VERIT_LIBC "glibc")
elseif(VERIT_LIBC STREQUAL "musl" AND NOT EXISTS "${VERIT_MUSL_SPECS}")
    message(WARNING "musl is not installed (no ${VERIT_MUSL_SPECS}; Debian: musl-tools, or musl-dev:ARCH for another architecture): building verit statically against glibc instead")
    set(VERIT_LIBC "glibc")
endif()
if(VERIT_SANITIZE)
    message(STATUS
        "verit links dynamically against glibc, with the sanitizers")
else()
    message(STATUS "verit links statically against ${VERIT_LIBC}")
endif()

target_compile_options(verit PRIVATE -fno-exceptions -fno-rtti -fstack-protector-strong)
if(VERIT_LIBC STREQUAL "musl")
    # musl's static start-up never makes the RELRO part read-only (no
    # mprotect at all), so there -z relro would protect nothing and only
    # start the data on a second page, a page fault at every start. The
    # script keeps what every run writes on one page (-fdata-sections lets
    # it name the table of groups).
    target_compile_options(verit PRIVATE -fdata-sections)
    target_link_options(verit PRIVATE -Wl,-z,norelro,-z,now
        "-Wl,-T,${PROJECT_SOURCE_DIR}/lib/posix/musl-static.ld")
    set_property(TARGET verit APPEND PROPERTY LINK_DEPENDS
        "${PROJECT_SOURCE_DIR}/lib/posix/musl-static.ld")
else()
    target_link_options(verit PRIVATE -Wl,-z,relro,-z,now)
endif()
if(NOT VERIT_SEPARATE_CODE)
    # Headers, code and constants in one read-only segment rather than three:
    # two mappings and two page faults fewer at every start.
    target_link_options(verit PRIVATE -Wl,-z,noseparate-code)
endif()
if(VERIT_SANITIZE)
    set(verit_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(verit PRIVATE ${verit_sanitize_flags})
    target_link_options(verit PRIVATE ${verit_sanitize_flags})
    # A report ends verit by a signal that every test sees.
    target_sources(verit PRIVATE lib/posix/sanitizer_options.cpp)
else()
    target_link_options(verit PRIVATE -static)
endif()
# The C driver links: no C++ runtime library is wanted or needed.
set_target_properties(verit PROPERTIES LINKER_LANGUAGE C)
if(NOT VERIT_SANITIZE)
    # Nor would CMake's usual -lstdc++ find one built for musl: without it a
    # stray use of the C++ library (operator new, say) fails the link.
    set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "")
endif()
if(VERIT_LIBC STREQUAL "musl")
    target_compile_options(verit PRIVATE "-specs=${VERIT_MUSL_SPECS}")
    target_link_options(verit PRIVATE "-specs=${VERIT_MUSL_SPECS}")
else()
    target_compile_definitions(verit PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    # 64-bit file sizes and times on 32-bit systems too: without them stat
    # fails there for files over 2 GiB and dates after 2038. musl has them.
    target_compile_definitions(verit PRIVATE _FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()

# ---- The bracket form is the same program started as "[" ----
add_custom_command(TARGET verit POST_BUILD VERBATIM
    COMMAND ${CMAKE_COMMAND} -E create_symlink verit "$<TARGET_FILE_DIR:verit>/[")

# ---- Install rules ----
install(TARGETS verit)
install(FILES "${VERIT_BUILT_MAN_PAGE}"
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(VERIT_INSTALL_BRACKET)
    install(FILES "$<TARGET_FILE_DIR:verit>/[" DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The page of "[" is a link to the one of verit, as in the .deb.
    file(CREATE_LINK verit.1 "${PROJECT_BINARY_DIR}/man/[.1" SYMBOLIC)
    install(FILES "${PROJECT_BINARY_DIR}/man/[.1"
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Last: the list of all of the above, and the script that removes it.
include(cmake/uninstall.cmake)

# ---- Start-up benchmark (bench/startup), built only on request ----
if(NOT CMAKE_CROSSCOMPILING)
    add_subdirectory(bench)
endif()
