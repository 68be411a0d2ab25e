# The manual as installed: man/verit.1 with the package and its version on
# the .Os line, the footer that man shows. The source leaves .Os empty, as
# mandoc's checker wants it. mandoc, where it is installed, writes the
# manual as HTML and as text for the Windows and DOS packages.
# SPDX-License-Identifier: ISC
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/man/verit.1")
file(READ "${PROJECT_SOURCE_DIR}/man/verit.1" verit_page)
string(REPLACE "\n.Os\n" "\n.Os Pellmark ${PROJECT_VERSION}\n" verit_built_page
    "${verit_page}")
if(verit_built_page STREQUAL verit_page)
    message(FATAL_ERROR "man/verit.1 has no empty .Os line to fill in")
endif()
set(VERIT_BUILT_MAN_PAGE "${PROJECT_BINARY_DIR}/man/verit.1")
file(WRITE "${VERIT_BUILT_MAN_PAGE}.new" "${verit_built_page}")
file(COPY_FILE "${VERIT_BUILT_MAN_PAGE}.new" "${VERIT_BUILT_MAN_PAGE}"
    ONLY_IF_DIFFERENT)
file(REMOVE "${VERIT_BUILT_MAN_PAGE}.new")
find_program(VERIT_MANDOC mandoc)
