# The Windows build, cross-compiled with mingw-w64: verit.exe and "[.exe"
# beside it, static on the system's own DLLs (msvcrt.dll and kernel32.dll),
# installed into one folder with the README and the manual as HTML, as the
# .zip holds them.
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

# ---- The manual as HTML, for the .zip ----
if(VERIT_MANDOC)
    set(verit_manual_html "${PROJECT_BINARY_DIR}/verit.html")
    add_custom_command(OUTPUT "${verit_manual_html}" VERBATIM
        COMMAND sh -c "\"$0\" -Thtml \"$1\" > \"$2\"" "${VERIT_MANDOC}"
                "${VERIT_BUILT_MAN_PAGE}" "${verit_manual_html}"
        DEPENDS "${VERIT_BUILT_MAN_PAGE}"
        COMMENT "Writing the manual as HTML")
    add_custom_target(verit_manual_html ALL DEPENDS "${verit_manual_html}")
else()
    message(WARNING "mandoc is not installed (Debian: mandoc): "
        "the .zip will hold no manual (verit.html), and the test of the .zip, "
        "Windows.Package, skips")
endif()

# ---- Install rules: one folder, as Windows programs are unpacked ----
install(TARGETS verit RUNTIME DESTINATION .)
# A copy of verit.exe as installed, stripped when it was.
if(VERIT_INSTALL_BRACKET)
    install(CODE [[
        set(verit_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file(COPY_FILE "${verit_dir}/verit.exe" "${verit_dir}/[.exe")
    ]])
endif()
install(FILES README.md DESTINATION .)
# Named so that a double click opens it.
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
if(VERIT_MANDOC)
    install(FILES "${verit_manual_html}" DESTINATION .)
endif()
