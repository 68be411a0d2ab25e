# Projects of the build machine inside a build for another one: the test
# program of a verit this machine cannot run by itself (another
# architecture, Windows, DOS), and the DOS benchmark's driver. Each is
# configured and built with this machine's own compiler, in a folder of
# this build, whenever this build is.
# SPDX-License-Identifier: ISC
include_guard(GLOBAL)
include(ExternalProject)

# verit_host_project(NAME SOURCE_DIR DIR [TESTS] [EXCLUDE_FROM_ALL]
#                    [DEPENDS TARGET...] [ARGS -DNAME:TYPE=VALUE...])
# The project in DIR, built in the folder NAME; with TESTS, ctest of this
# build runs its tests too.
function(verit_host_project name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "TESTS;EXCLUDE_FROM_ALL"
        "SOURCE_DIR" "DEPENDS;ARGS")
    set(dir "${PROJECT_BINARY_DIR}/${name}")
    ExternalProject_Add(${name}
        SOURCE_DIR "${arg_SOURCE_DIR}"
        BINARY_DIR "${dir}"
        CMAKE_CACHE_ARGS
            -DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}
            -DCMAKE_COMPILE_WARNING_AS_ERROR:BOOL=${CMAKE_COMPILE_WARNING_AS_ERROR}
            -DVERIT_SOURCE_DIR:PATH=${PROJECT_SOURCE_DIR}
            ${arg_ARGS}
        INSTALL_COMMAND ""
        # Its own build decides what is out of date.
        BUILD_ALWAYS ON
        EXCLUDE_FROM_ALL ${arg_EXCLUDE_FROM_ALL}
        DEPENDS ${arg_DEPENDS})
    if(arg_TESTS)
        file(WRITE "${PROJECT_BINARY_DIR}/${name}.cmake"
            "subdirs(\"${dir}\")\n")
        set_property(DIRECTORY APPEND PROPERTY
            TEST_INCLUDE_FILES "${PROJECT_BINARY_DIR}/${name}.cmake")
    endif()
endfunction()

# verit_host_tests(ROOM [DEPENDS TARGET...] [ARGS ...]): the process tests
# with those of tests/ROOM (the project tests/host), against this build's
# verit, as verit_ROOM_tests.
function(verit_host_tests room)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;ARGS")
    verit_host_project(verit_${room}_tests TESTS
        SOURCE_DIR "${PROJECT_SOURCE_DIR}/tests/host"
        DEPENDS verit ${arg_DEPENDS}
        ARGS
            -DVERIT_TEST_ROOM:STRING=${room}
            -DVERIT_TEST_BINARY:FILEPATH=$<TARGET_FILE:verit>
            -DVERIT_BUG_REPORT_ADDRESS:STRING=${VERIT_BUG_REPORT_ADDRESS}
            -DVERIT_COPYRIGHT:STRING=${VERIT_COPYRIGHT}
            -DVERIT_SKIP_LOG:FILEPATH=${VERIT_SKIP_LOG}
            ${arg_ARGS})
endfunction()
