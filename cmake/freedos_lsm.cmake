# The FreeDOS package's record: cmake -DOUT=FILE -DVERSION=V -DSOURCE_DIR=DIR
# -DADDRESS=A [-DSITE=URL] -P freedos_lsm.cmake writes APPINFO\VERIT.LSM
# with CR LF, and only when it changes; without a SITE the optional
# Primary-site field is left out. Its date is SOURCE_DATE_EPOCH's, else the
# last commit's, else the NEWS file's: the same sources give the same record.
# SPDX-License-Identifier: ISC
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git log -1 --format=%ct
        WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE failed
        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
    if(NOT failed AND commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
    endif()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    # string(TIMESTAMP) gives SOURCE_DATE_EPOCH's time when it is set.
    string(TIMESTAMP entered "%Y-%m-%d" UTC)
else()
    file(TIMESTAMP "${SOURCE_DIR}/NEWS" entered "%Y-%m-%d" UTC)
endif()

set(record
    "Begin3"
    "Title:          verit"
    "Version:        ${VERSION}"
    "Entered-date:   ${entered}"
    "Description:    Evaluate a conditional expression through the exit status"
    "Keywords:       test, conditional, expression, batch file, errorlevel"
    "Author:         The Pellmark developers"
    "Maintained-by:  The Pellmark developers <${ADDRESS}>"
    "Platforms:      DOS"
    "Copying-policy: ISC"
    "End")
if(NOT "${SITE}" STREQUAL "")
    list(INSERT record 8 "Primary-site:   ${SITE}")
endif()
list(JOIN record "\r\n" text)
file(WRITE "${OUT}.new" "${text}\r\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
