# The Windows build's tests: the process tests with the Windows room's
# (tests/windows), a Linux program that runs verit.exe through Wine. Built
# here with the cross compiler are the three small Windows programs it
# needs: a launcher that starts verit.exe under any element 0, a probe of
# the executable lookup on a volume of short names, and one of the file
# status with the system's file calls watched.
# SPDX-License-Identifier: ISC
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(verit_wine_loader wine64)
    set(verit_wine_preloader_package wine64-preloader)
else()
    set(verit_wine_loader wine)
    set(verit_wine_preloader_package wine32-preloader:i386)
endif()
# Debian keeps the loaders, which start faster than the wine script, here.
find_program(VERIT_WINE NAMES ${verit_wine_loader} HINTS /usr/lib/wine
    DOC "Wine's loader for ${CMAKE_SYSTEM_PROCESSOR} programs")
if(NOT VERIT_WINE)
    message(WARNING "Wine is not installed (Debian: wine, wine64, wine32): "
        "the tests cannot start verit.exe")
    set(VERIT_WINE ${verit_wine_loader})
elseif(NOT EXISTS "${VERIT_WINE}-preloader")
    # Without it a process start fails once in some thousands, when the
    # address Wine needs for the shared user data is already taken.
    message(WARNING "Wine's preloader is not installed (Debian: "
        "${verit_wine_preloader_package}): a run now and then fails to start")
endif()

add_executable(verit_launch tests/windows/launch.cpp)
set(verit_probed_sources lib/dosexec.cpp lib/windows/names.cpp
    lib/windows/platform.cpp lib/windows/wide.cpp lib/dos_family.cpp)
add_executable(verit_volume_probe tests/windows/volume_probe.cpp
    ${verit_probed_sources})
add_executable(verit_status_probe tests/windows/status_probe.cpp
    ${verit_probed_sources})
foreach(helper verit_launch verit_volume_probe verit_status_probe)
    target_include_directories(${helper} PRIVATE lib)
    target_compile_definitions(${helper} PRIVATE _WIN32_WINNT=0x0601)
    target_link_options(${helper} PRIVATE -static)
endforeach()
# The launcher and the status probe take their arguments in UTF-16 (wmain).
target_link_options(verit_launch PRIVATE -municode)
target_link_options(verit_status_probe PRIVATE -municode)
target_include_directories(verit_status_probe PRIVATE lib/windows)

include(cmake/host_projects.cmake)
verit_host_tests(windows
    DEPENDS verit_launch verit_volume_probe verit_status_probe
    ARGS
        -DVERIT_LAUNCH_EXE:FILEPATH=$<TARGET_FILE:verit_launch>
        -DVERIT_VOLUME_PROBE_EXE:FILEPATH=$<TARGET_FILE:verit_volume_probe>
        -DVERIT_STATUS_PROBE_EXE:FILEPATH=$<TARGET_FILE:verit_status_probe>
        -DVERIT_WINE:FILEPATH=${VERIT_WINE}
        -DVERIT_MANDOC:FILEPATH=${VERIT_MANDOC}
        -DVERIT_WINEPREFIX:PATH=${PROJECT_BINARY_DIR}/wineprefix)
