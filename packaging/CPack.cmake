# Package settings: a .deb for Debian systems and a .tar.gz of the same tree,
# built by the "package" target (cpack) from what the install rules install.
# SPDX-License-Identifier: ISC
set(VERIT_MAINTAINER "The Pellmark developers <${VERIT_BUG_REPORT_ADDRESS}>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME verit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pellmark developers")
set(CPACK_PACKAGE_CONTACT "${VERIT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "evaluate a conditional expression through the exit status")
set(CPACK_PACKAGE_DESCRIPTION
"verit evaluates one conditional expression given as its separate arguments:
string comparisons, signed integer comparisons, file comparisons and file
predicates, combined with !, -a, -o and parentheses. It answers only through
its exit status: 0 when the expression is true, 1 when it is false or
malformed. Started under the name [ it wants a closing ].

It is a single static program that costs no more than starting a program
that does nothing, for shell scripts that run it thousands of times.")
set(CPACK_SYSTEM_NAME "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
if(VERIT_DOS)
    # The files at the top of the .zip: DOS names have no room for a
    # folder named for the version.
    set(CPACK_SYSTEM_NAME DOS)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_STRIP_FILES OFF)
elseif(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB TGZ)
endif()
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VERIT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The default binary is static and depends on nothing; the sanitizer build
# links the C library and the sanitizer runtimes dynamically.
if(VERIT_SANITIZE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# Debian's layout (compressed pages and changelog, copyright, overrides) is
# added to the staged tree of the .deb only; the other trees stay as installed,
# but for their folders' modes, which are made the same whatever the umask.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/debian_tree.cmake"
    "${CMAKE_CURRENT_LIST_DIR}/tree_modes.cmake")
# And its archive's members get the same modes whatever the umask; those of
# the .tar.gz and .zip files the same owner whoever packs.
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/deb_modes.cmake"
    "${CMAKE_CURRENT_LIST_DIR}/archive_ids.cmake")
set(CPACK_VERIT_PACKAGING_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(CPACK_VERIT_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_VERIT_MANDIR "${CMAKE_INSTALL_MANDIR}")
set(CPACK_VERIT_DOCDIR "${CMAKE_INSTALL_DOCDIR}")
set(CPACK_VERIT_BINDIR "${CMAKE_INSTALL_BINDIR}")
set(CPACK_VERIT_OWN_DATA "${CMAKE_INSTALL_DATADIR}/verit")
set(CPACK_VERIT_STRIP "${CMAKE_STRIP}")
# Every member of every package carries the build's one time.
set(CPACK_VERIT_SOURCE_DATE_EPOCH "${VERIT_SOURCE_DATE_EPOCH}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/pack_time.cmake")

include(CPack)
