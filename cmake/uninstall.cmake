# The way back from cmake --install: the install writes, in the prefix, the
# list of the files it wrote there (relative to the prefix, in a DESTDIR
# install too) and a script that removes them, PREFIX/share/verit/uninstall.
# Each prefix keeps its own list, so installs elsewhere leave it alone.
# Included after every other install rule, so that the list is whole.
# SPDX-License-Identifier: ISC
set(verit_own_data "${CMAKE_INSTALL_DATADIR}/verit")
foreach(dir verit_own_data CMAKE_INSTALL_DOCDIR)
    if(IS_ABSOLUTE "${${dir}}")
        message(FATAL_ERROR "${dir} must be relative to the prefix for the "
            "uninstall script: ${${dir}}")
    endif()
endforeach()
set(verit_docdir "${CMAKE_INSTALL_DOCDIR}")
file(RELATIVE_PATH verit_up "/p/${verit_own_data}" "/p")
configure_file(packaging/uninstall.in "${PROJECT_BINARY_DIR}/uninstall" @ONLY)
install(PROGRAMS "${PROJECT_BINARY_DIR}/uninstall"
    DESTINATION "${verit_own_data}")

# The install's own list is a CMake list whose "[" would join its elements
# (bracketed text keeps its separators), so it is turned into lines as a
# string, as CMake writes install_manifest.txt.
string(CONFIGURE [[
    set(verit_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    set(verit_list "${verit_prefix}/@verit_own_data@/installed-files")
    message(STATUS "Installing: ${verit_list}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${verit_list}")
    string(REPLACE ";" "\n" verit_lines "\n${CMAKE_INSTALL_MANIFEST_FILES}\n")
    # The paths the rules name lack DESTDIR; this list's own holds it.
    string(REPLACE "\n${verit_prefix}/" "\n" verit_lines "${verit_lines}")
    string(REPLACE "\n${CMAKE_INSTALL_PREFIX}/" "\n" verit_lines
        "${verit_lines}")
    if(verit_lines MATCHES "\n/")
        message(FATAL_ERROR "installs outside ${CMAKE_INSTALL_PREFIX}: "
            "${verit_lines}")
    endif()
    string(STRIP "${verit_lines}" verit_lines)
    file(WRITE "${verit_list}" "${verit_lines}\n")
    file(CHMOD "${verit_list}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
        WORLD_READ)
]] verit_write_list @ONLY)
install(CODE "${verit_write_list}")
