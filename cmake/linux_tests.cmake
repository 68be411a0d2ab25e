# The Linux build's tests: the process tests with the POSIX room's
# (tests/posix). A verit built for another architecture is run by the
# emulator its toolchain file names, from a test program of this machine.
# SPDX-License-Identifier: ISC
if(NOT CMAKE_CROSSCOMPILING)
    set(VERIT_TEST_ROOM posix)
    add_subdirectory(tests)
    return()
endif()

if(NOT DEFINED VERIT_TEST_LAUNCHER)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " VERIT_TEST_LAUNCHER)
endif()
if(VERIT_TEST_LAUNCHER STREQUAL "")
    message(FATAL_ERROR "verit is built for another machine, and nothing here "
        "can run it for the tests: give the toolchain file a "
        "CMAKE_CROSSCOMPILING_EMULATOR, or configure with -DBUILD_TESTING=OFF")
endif()
include(cmake/host_projects.cmake)
verit_host_tests(posix ARGS
    -DVERIT_TEST_LAUNCHER:STRING=${VERIT_TEST_LAUNCHER}
    -DVERIT_PACKAGE_DIR:PATH=${PROJECT_BINARY_DIR}
    -DVERIT_LIBC:STRING=${VERIT_LIBC}
    -DVERIT_INSTALL_BRACKET:BOOL=${VERIT_INSTALL_BRACKET})
