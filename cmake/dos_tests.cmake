# The DOS build's tests: the process tests with the DOS room's (tests/dos),
# a Linux program that runs verit.exe in DOSBox sessions. Built here on the
# DOS runtime is the launcher that runs each case inside a session.
# SPDX-License-Identifier: ISC
find_program(VERIT_DOSBOX dosbox DOC "DOSBox, which runs the DOS tests")
if(NOT VERIT_DOSBOX)
    message(WARNING "DOSBox is not installed (Debian: dosbox): the tests "
        "cannot run verit.exe")
    set(VERIT_DOSBOX dosbox)
endif()

verit_dos_executable(verit_launch tests/dos/launcher/launch.cpp
    tests/dos/launcher/exec.S tests/dos/launcher/critical.S
    tests/dos/launcher/long_names.cpp tests/dos/launcher/long_names.S)
# Freestanding, the compiler does not know main as the entry it is.
set_source_files_properties(tests/dos/launcher/launch.cpp PROPERTIES
    COMPILE_OPTIONS -Wno-missing-declarations)

include(cmake/host_projects.cmake)
verit_host_tests(dos
    DEPENDS verit_launch
    ARGS
        -DCMAKE_BUILD_TYPE:STRING=RelWithDebInfo
        -DVERIT_LAUNCH_EXE:FILEPATH=$<TARGET_FILE:verit_launch>
        -DVERIT_DOSBOX:FILEPATH=${VERIT_DOSBOX}
        -DVERIT_MANDOC:FILEPATH=${VERIT_MANDOC}
        "-DVERIT_PRIMARY_SITE:STRING=${VERIT_PRIMARY_SITE}")
