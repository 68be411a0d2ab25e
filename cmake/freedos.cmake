# The FreeDOS package beside the .zip of one folder: verit.zip, laid out as
# FreeDOS's package tools install it (APPINFO\VERIT.LSM, BIN\VERIT.EXE,
# DOC\VERIT\ with the texts, SOURCE\VERIT\SOURCES.ZIP with the sources, as
# FreeDOS packages of free software carry them). Those tools take the
# package's name from the file's, so it carries no version; the record
# inside does.
# SPDX-License-Identifier: ISC
set(VERIT_PRIMARY_SITE "" CACHE STRING
    "Where the FreeDOS package is published (its record's Primary-site; \
none when empty)")

set(verit_lsm "${verit_dos_texts}/VERIT.LSM")
# Its date is that of the build's one time, as every output's.
add_custom_target(verit_freedos_lsm ALL VERBATIM
    COMMAND ${CMAKE_COMMAND} -E env
            "SOURCE_DATE_EPOCH=${VERIT_SOURCE_DATE_EPOCH}"
            ${CMAKE_COMMAND} "-DOUT=${verit_lsm}"
            "-DVERSION=${PROJECT_VERSION}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
            "-DADDRESS=${VERIT_BUG_REPORT_ADDRESS}"
            "-DSITE=${VERIT_PRIMARY_SITE}"
            -P "${PROJECT_SOURCE_DIR}/cmake/freedos_lsm.cmake"
    BYPRODUCTS "${verit_lsm}"
    COMMENT "Writing the FreeDOS package's record")

# The sources, packed at every build (the .zip changes only when they do).
set(verit_sources_zip "${verit_dos_texts}/SOURCES.ZIP")
add_custom_target(verit_freedos_sources ALL VERBATIM
    COMMAND ${CMAKE_COMMAND} "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
            "-DSTAGE=${verit_dos_texts}/sources" "-DOUT=${verit_sources_zip}"
            "-DEPOCH=${VERIT_SOURCE_DATE_EPOCH}"
            -P "${PROJECT_SOURCE_DIR}/cmake/sources_zip.cmake"
    BYPRODUCTS "${verit_sources_zip}"
    COMMENT "Packing the sources for the FreeDOS package")

# Only the package holds this layout: an install gives the one folder.
install(FILES "${verit_lsm}" DESTINATION APPINFO
    COMPONENT freedos EXCLUDE_FROM_ALL)
install(PROGRAMS "$<TARGET_FILE:verit>" DESTINATION BIN RENAME VERIT.EXE
    COMPONENT freedos EXCLUDE_FROM_ALL)
install(FILES ${verit_dos_package_texts} DESTINATION DOC/VERIT
    COMPONENT freedos EXCLUDE_FROM_ALL)
install(FILES "${verit_sources_zip}" DESTINATION SOURCE/VERIT
    COMPONENT freedos EXCLUDE_FROM_ALL)

# A .zip for each: the rules without a component make the one folder.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_UNSPECIFIED_FILE_NAME "verit-${PROJECT_VERSION}-DOS")
set(CPACK_ARCHIVE_FREEDOS_FILE_NAME verit)
