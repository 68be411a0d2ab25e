# The one time that every output of a build carries (the link time of a
# Windows PE header, the member times of the packages), so that a commit
# built anywhere, at any time, gives the same bytes: VERIT_SOURCE_DATE_EPOCH,
# in seconds since 1970. Given with -D it stays as given; otherwise it is
# SOURCE_DATE_EPOCH from the environment of the configure, else the time of
# the commit checked out, else (a tree outside git) the newest modification
# time of the files the build reads.
# SPDX-License-Identifier: ISC
if(NOT DEFINED CACHE{VERIT_SOURCE_DATE_EPOCH})
    unset(VERIT_SOURCE_DATE_EPOCH)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(VERIT_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
    else()
        find_program(VERIT_GIT git)
        mark_as_advanced(VERIT_GIT)
    endif()
    if(NOT DEFINED VERIT_SOURCE_DATE_EPOCH AND VERIT_GIT)
        # Only a checkout whose top is this tree: not a tree unpacked into
        # some other repository.
        execute_process(COMMAND "${VERIT_GIT}" rev-parse --show-toplevel
            WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
            RESULT_VARIABLE rc OUTPUT_VARIABLE top ERROR_QUIET
            OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(rc EQUAL 0)
            file(REAL_PATH "${top}" top)
            file(REAL_PATH "${PROJECT_SOURCE_DIR}" here)
        endif()
        if(rc EQUAL 0 AND top STREQUAL here)
            execute_process(COMMAND "${VERIT_GIT}" log -1 --format=%ct
                WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE time ERROR_QUIET
                OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(rc EQUAL 0 AND time MATCHES "^[0-9]+$")
                set(VERIT_SOURCE_DATE_EPOCH "${time}")
                # A new commit or another checkout configures again.
                execute_process(COMMAND "${VERIT_GIT}" rev-parse
                    --path-format=absolute --git-path logs/HEAD
                    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                    OUTPUT_VARIABLE log ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
                if(log AND EXISTS "${log}")
                    set_property(DIRECTORY APPEND PROPERTY
                        CMAKE_CONFIGURE_DEPENDS "${log}")
                endif()
            endif()
        endif()
    endif()
    if(NOT DEFINED VERIT_SOURCE_DATE_EPOCH)
        file(GLOB_RECURSE inputs LIST_DIRECTORIES false
            "${PROJECT_SOURCE_DIR}/src/*" "${PROJECT_SOURCE_DIR}/lib/*"
            "${PROJECT_SOURCE_DIR}/crt/*" "${PROJECT_SOURCE_DIR}/man/*"
            "${PROJECT_SOURCE_DIR}/cmake/*" "${PROJECT_SOURCE_DIR}/packaging/*")
        set(VERIT_SOURCE_DATE_EPOCH 0)
        foreach(input "${PROJECT_SOURCE_DIR}/CMakeLists.txt"
                "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/LICENSE"
                "${PROJECT_SOURCE_DIR}/NEWS" ${inputs})
            file(TIMESTAMP "${input}" time "%s" UTC)
            if(time GREATER VERIT_SOURCE_DATE_EPOCH)
                set(VERIT_SOURCE_DATE_EPOCH "${time}")
            endif()
        endforeach()
    endif()
endif()
if(NOT VERIT_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "VERIT_SOURCE_DATE_EPOCH (or SOURCE_DATE_EPOCH) must "
        "be seconds since 1970: ${VERIT_SOURCE_DATE_EPOCH}")
endif()
message(STATUS "The time the outputs carry: ${VERIT_SOURCE_DATE_EPOCH} "
    "(VERIT_SOURCE_DATE_EPOCH)")
