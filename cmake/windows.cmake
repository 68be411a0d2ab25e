# The Windows build, cross-compiled with mingw-w64: verit.exe and "[.exe"
# beside it, static on the system's own DLLs (msvcrt.dll and kernel32.dll),
# installed into one folder with a README for Windows users, the licence
# and the manual as HTML, as the .zip holds them.
# SPDX-License-Identifier: ISC
target_sources(verit PRIVATE ${verit_windows_sources})
# Windows 7's file API: file and volume information by handle. The C
# runtime's own printf, which verit needs for strings alone: mingw-w64's
# flushes the stream after every call, which would hand a console the bytes
# that lib/windows/console.cpp gathers for it.
target_compile_definitions(verit PRIVATE _WIN32_WINNT=0x0601
    __USE_MINGW_ANSI_STDIO=0)
# No stack protector here: its canary would be drawn at every start from
# ADVAPI32.dll, a DLL more (with those it loads) for every run.
target_compile_options(verit PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
# The C runtime's wide start-up, which calls wmain (lib/windows/entry.c);
# fflush, fclose and fputc pass through lib/windows/console.cpp first.
target_link_options(verit PRIVATE -static -municode
    -Wl,--wrap=fflush,--wrap=fclose,--wrap=fputc)
# The C driver links, without the C++ runtime library. The linker writes
# the build's one time as the PE header's link time (and the checksum of
# the file with it), rather than the time of the link.
set_target_properties(verit PROPERTIES LINKER_LANGUAGE C
    C_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${VERIT_SOURCE_DATE_EPOCH}")
set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "")

# ---- "[.exe" is a copy: links are not dependable there ----
add_custom_command(TARGET verit POST_BUILD VERBATIM
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:verit>"
            "$<TARGET_FILE_DIR:verit>/[.exe")

# ---- The .zip's texts: for Windows users, in CR LF, the manual as HTML ----
set(verit_windows_texts "${PROJECT_BINARY_DIR}/windows-package")
set(verit_package_text "${PROJECT_SOURCE_DIR}/cmake/package_text.cmake")
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(verit_windows_arch x64)
else()
    set(verit_windows_arch x86)
endif()
add_custom_command(
    OUTPUT "${verit_windows_texts}/README.txt" "${verit_windows_texts}/LICENSE.txt"
    COMMAND ${CMAKE_COMMAND}
            "-DIN=${PROJECT_SOURCE_DIR}/packaging/windows-readme.txt"
            "-DOUT=${verit_windows_texts}/README.txt"
            "-DVERSION=${PROJECT_VERSION}" "-DARCH=${verit_windows_arch}"
            -P "${verit_package_text}"
    COMMAND ${CMAKE_COMMAND} "-DIN=${PROJECT_SOURCE_DIR}/LICENSE"
            "-DOUT=${verit_windows_texts}/LICENSE.txt" -P "${verit_package_text}"
    DEPENDS packaging/windows-readme.txt LICENSE "${verit_package_text}"
    VERBATIM
    COMMENT "Writing the README and the LICENSE for Windows")
set(verit_windows_package_texts
    "${verit_windows_texts}/README.txt" "${verit_windows_texts}/LICENSE.txt")
if(VERIT_MANDOC)
    # Cross references link to the pages of the systems they come from.
    set(verit_manual_html "${verit_windows_texts}/verit.html")
    add_custom_command(OUTPUT "${verit_manual_html}" VERBATIM
        COMMAND ${CMAKE_COMMAND} -E make_directory "${verit_windows_texts}"
        COMMAND sh -c "\"$0\" -Thtml -Oman=\"$1\" \"$2\" > \"$3\""
                "${VERIT_MANDOC}" "https://manpages.debian.org/%N.%S"
                "${VERIT_BUILT_MAN_PAGE}" "${verit_manual_html}.lf"
        COMMAND ${CMAKE_COMMAND} "-DIN=${verit_manual_html}.lf"
                "-DOUT=${verit_manual_html}" -P "${verit_package_text}"
        DEPENDS "${VERIT_BUILT_MAN_PAGE}" "${verit_package_text}"
        COMMENT "Writing the manual as HTML")
    list(APPEND verit_windows_package_texts "${verit_manual_html}")
else()
    message(WARNING "mandoc is not installed (Debian: mandoc): "
        "the .zip will hold no manual (verit.html), and the test of the .zip, "
        "Windows.Package, skips")
endif()
add_custom_target(verit_windows_texts ALL
    DEPENDS ${verit_windows_package_texts})

# ---- Install rules: one folder, as Windows programs are unpacked ----
install(TARGETS verit RUNTIME DESTINATION .)
# A copy of verit.exe as installed, stripped when it was.
if(VERIT_INSTALL_BRACKET)
    install(CODE [[
        set(verit_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file(COPY_FILE "${verit_dir}/verit.exe" "${verit_dir}/[.exe")
    ]])
endif()
# Named .txt and .html so that a double click opens them.
install(FILES ${verit_windows_package_texts} DESTINATION .)
