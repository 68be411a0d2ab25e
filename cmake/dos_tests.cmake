# The process tests against verit.exe, run in DOSBox sessions. The test
# program is a Linux program, so tests/dos builds it as a project of its
# own with the build machine's compiler, together with the Linux build of
# the same sources it compares verit.exe with; built here on the DOS
# runtime is the launcher that runs each case inside a session.
# SPDX-License-Identifier: ISC
find_program(VERIT_DOSBOX dosbox DOC "DOSBox, which runs the DOS tests")
if(NOT VERIT_DOSBOX)
    message(WARNING "DOSBox is not installed (Debian: dosbox): the tests "
        "cannot run verit.exe")
    set(VERIT_DOSBOX dosbox)
endif()
# The tests run them by these paths: an ordinary user's PATH has no
# /usr/sbin, where mkfs.fat is.
set(verit_dos_tool_args)
foreach(tool mkfs.fat mcopy mattrib mmd mdir)
    find_program(verit_dos_${tool} ${tool} PATHS /usr/sbin /sbin)
    set(path "${verit_dos_${tool}}")
    if(NOT path)
        message(WARNING "${tool} is not installed (Debian: mtools, "
            "dosfstools): the tests cannot make their FAT images")
        set(path ${tool})
    endif()
    string(REPLACE . _ name "${tool}")
    string(TOUPPER "${name}" name)
    list(APPEND verit_dos_tool_args "-DVERIT_${name}:FILEPATH=${path}")
endforeach()

verit_dos_executable(verit_launch tests/dos/launcher/launch.cpp tests/dos/launcher/exec.S
    tests/dos/launcher/critical.S tests/dos/launcher/long_names.cpp
    tests/dos/launcher/long_names.S)
# Freestanding, the compiler does not know main as the entry it is.
set_source_files_properties(tests/dos/launcher/launch.cpp PROPERTIES
    COMPILE_OPTIONS -Wno-missing-declarations)

# The start-up benchmark's DOS programs, which it times with the launcher.
include(bench/dos.cmake)

include(ExternalProject)
ExternalProject_Add(verit_dos_tests
    SOURCE_DIR "${PROJECT_SOURCE_DIR}/tests/dos"
    BINARY_DIR "${PROJECT_BINARY_DIR}/dos-tests"
    CMAKE_CACHE_ARGS
        -DCMAKE_BUILD_TYPE:STRING=RelWithDebInfo
        -DCMAKE_COMPILE_WARNING_AS_ERROR:BOOL=${CMAKE_COMPILE_WARNING_AS_ERROR}
        -DVERIT_SOURCE_DIR:PATH=${PROJECT_SOURCE_DIR}
        -DVERIT_VERSION:STRING=${PROJECT_VERSION}
        -DVERIT_EXE:FILEPATH=$<TARGET_FILE:verit>
        -DVERIT_LAUNCH_EXE:FILEPATH=$<TARGET_FILE:verit_launch>
        -DVERIT_DOSBOX:FILEPATH=${VERIT_DOSBOX}
        -DVERIT_MANDOC:FILEPATH=${VERIT_MANDOC}
        ${verit_dos_tool_args}
        -DVERIT_BUG_REPORT_ADDRESS:STRING=${VERIT_BUG_REPORT_ADDRESS}
        -DVERIT_COPYRIGHT:STRING=${VERIT_COPYRIGHT}
        -DVERIT_SKIP_LOG:FILEPATH=${VERIT_SKIP_LOG}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    # The benchmark builds its driver there after the configure step alone.
    STEP_TARGETS configure
    DEPENDS verit verit_launch)

# ctest here runs the tests of that build.
file(WRITE "${PROJECT_BINARY_DIR}/dos_tests.cmake"
    "subdirs(\"${PROJECT_BINARY_DIR}/dos-tests\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    "${PROJECT_BINARY_DIR}/dos_tests.cmake")
