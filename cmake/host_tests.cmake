# The tests of a verit built for another machine. The test program is a
# program of the build machine: it is built in a build of its own
# (tests/host, on the build machine's toolchain) and starts verit through
# the launcher the target's toolchain file names. ctest of this build runs
# its tests.
# SPDX-License-Identifier: ISC
include(ExternalProject)

if(NOT DEFINED VERIT_TEST_LAUNCHER)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " VERIT_TEST_LAUNCHER)
endif()
if(VERIT_TEST_LAUNCHER STREQUAL "")
    message(FATAL_ERROR "verit is built for another machine, and nothing here "
        "can run it for the tests: give the toolchain file a "
        "CMAKE_CROSSCOMPILING_EMULATOR, or configure with -DBUILD_TESTING=OFF")
endif()

set(verit_host_tests_dir "${PROJECT_BINARY_DIR}/host-tests")
ExternalProject_Add(verit_host_tests
    SOURCE_DIR "${PROJECT_SOURCE_DIR}/tests/host"
    BINARY_DIR "${verit_host_tests_dir}"
    CMAKE_ARGS
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
        -DVERIT_VERSION=${PROJECT_VERSION}
        -DVERIT_TEST_BINARY=$<TARGET_FILE:verit>
        -DVERIT_PACKAGE_DIR=${PROJECT_BINARY_DIR}
        -DVERIT_LIBC=${VERIT_LIBC}
        -DVERIT_SKIP_LOG=${VERIT_SKIP_LOG}
        -DVERIT_INSTALL_BRACKET=${VERIT_INSTALL_BRACKET}
        "-DVERIT_BUG_REPORT_ADDRESS=${VERIT_BUG_REPORT_ADDRESS}"
        "-DVERIT_COPYRIGHT=${VERIT_COPYRIGHT}"
    INSTALL_COMMAND ""
    # Its own build decides what is out of date.
    BUILD_ALWAYS ON
    DEPENDS verit)

# ctest here runs the host build's tests, each through the launcher unless
# the environment names another.
set(verit_host_ctest "${PROJECT_BINARY_DIR}/host_tests_ctest.cmake")
file(CONFIGURE OUTPUT "${verit_host_ctest}" @ONLY CONTENT [==[
if(NOT DEFINED ENV{VERIT_TEST_LAUNCHER})
    set(ENV{VERIT_TEST_LAUNCHER} [=[@VERIT_TEST_LAUNCHER@]=])
endif()
include([=[@verit_host_tests_dir@/tests/CTestTestfile.cmake]=] OPTIONAL)
]==])
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${verit_host_ctest}")
