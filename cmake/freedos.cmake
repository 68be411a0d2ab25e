# The FreeDOS package beside the .zip of one folder: verit.zip, laid out as
# FreeDOS's package tools install it (APPINFO\VERIT.LSM, BIN\VERIT.EXE,
# DOC\VERIT\ with the texts). Those tools take the package's name from the
# file's, so it carries no version; the record inside does.
# SPDX-License-Identifier: ISC
set(VERIT_PRIMARY_SITE "https://example.org/pellmark/" CACHE STRING
    "Where the FreeDOS package is published (its record's Primary-site)")

set(verit_lsm "${verit_dos_texts}/VERIT.LSM")
add_custom_target(verit_freedos_lsm ALL VERBATIM
    COMMAND ${CMAKE_COMMAND} "-DOUT=${verit_lsm}"
            "-DVERSION=${PROJECT_VERSION}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
            "-DADDRESS=${VERIT_BUG_REPORT_ADDRESS}"
            "-DSITE=${VERIT_PRIMARY_SITE}"
            -P "${PROJECT_SOURCE_DIR}/cmake/freedos_lsm.cmake"
    BYPRODUCTS "${verit_lsm}"
    COMMENT "Writing the FreeDOS package's record")

# Only the package holds this layout: an install gives the one folder.
install(FILES "${verit_lsm}" DESTINATION APPINFO
    COMPONENT freedos EXCLUDE_FROM_ALL)
install(PROGRAMS "$<TARGET_FILE:verit>" DESTINATION BIN RENAME VERIT.EXE
    COMPONENT freedos EXCLUDE_FROM_ALL)
install(FILES ${verit_dos_package_texts} DESTINATION DOC/VERIT
    COMPONENT freedos EXCLUDE_FROM_ALL)

# A .zip for each: the rules without a component make the one folder.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_UNSPECIFIED_FILE_NAME "verit-${PROJECT_VERSION}-DOS")
set(CPACK_ARCHIVE_FREEDOS_FILE_NAME verit)
