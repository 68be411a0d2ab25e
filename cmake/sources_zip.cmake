# The sources as the FreeDOS package carries them:
#   cmake -DSOURCE_DIR=DIR -DSTAGE=DIR -DOUT=FILE -DEPOCH=SECONDS
#         -P sources_zip.cmake
# writes OUT, a .zip of the files of the tree (those git tracks in a
# checkout whose top it is, else every file but the build folders'), each
# with the one time EPOCH and the same modes whatever the umask, so that
# the same sources give the same bytes. OUT changes only when they do.
# SPDX-License-Identifier: ISC
cmake_minimum_required(VERSION 3.25)
set(files "")
find_program(git git)
if(git)
    execute_process(COMMAND "${git}" rev-parse --show-toplevel
        WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE rc
        OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(rc EQUAL 0)
        file(REAL_PATH "${top}" top)
        file(REAL_PATH "${SOURCE_DIR}" here)
    endif()
    if(rc EQUAL 0 AND top STREQUAL here)
        execute_process(COMMAND "${git}" -c core.quotePath=off ls-files
            WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE rc
            OUTPUT_VARIABLE listed ERROR_QUIET)
        if(rc EQUAL 0)
            string(REPLACE "\n" ";" files "${listed}")
        endif()
    endif()
endif()
if(files STREQUAL "")
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
        "${SOURCE_DIR}/*")
    list(FILTER files EXCLUDE REGEX "^(build|\\.git)/")
endif()
list(FILTER files EXCLUDE REGEX "^$")
list(SORT files)

file(REMOVE_RECURSE "${STAGE}")
foreach(name IN LISTS files)
    if(NOT EXISTS "${SOURCE_DIR}/${name}")
        continue()  # deleted in the checkout and not yet committed
    endif()
    cmake_path(GET name PARENT_PATH folder)
    file(COPY "${SOURCE_DIR}/${name}" DESTINATION "${STAGE}/${folder}"
        NO_SOURCE_PERMISSIONS FILE_PERMISSIONS OWNER_READ OWNER_WRITE
        GROUP_READ WORLD_READ)
    list(APPEND staged "${name}")
endforeach()
# cmake's tar gives every member SOURCE_DATE_EPOCH's time (and, unlike
# with --mtime, no access or change time from the disk); a .zip keeps
# local times: those of UTC, whatever the packer's zone.
set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
set(ENV{TZ} UTC0)
list(JOIN staged "\n" listing)
file(WRITE "${STAGE}.list" "${listing}\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUT}.new"
        --format=zip "--files-from=${STAGE}.list"
    WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not pack the sources into ${OUT}")
endif()
# Its entries record no packer's ids, as the packages' own do not. That
# takes some seconds, so it is done only when the packed bytes changed
# since the last build (OUT.raw keeps them as packed).
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
    "${OUT}.new" "${OUT}.raw" RESULT_VARIABLE changed
    OUTPUT_QUIET ERROR_QUIET)
if(NOT changed AND EXISTS "${OUT}")
    file(REMOVE "${OUT}.new")
    return()
endif()
file(COPY_FILE "${OUT}.new" "${OUT}.raw")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILES "${OUT}.new")
include("${CMAKE_CURRENT_LIST_DIR}/../packaging/archive_ids.cmake")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
