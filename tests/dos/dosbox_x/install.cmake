# Installs DOSBox-X for the DOS tests, as the build's step: the npm package
# "emulators", at the version package-lock.json pins, with npm ci in the
# folder DIR of the build, its cache there too, and session.js beside it.
# Where npm or the package cannot be had, DIR/why.txt says so and the
# build goes on: the DOSBox-X tests then skip with that reason.
#
#   cmake -DSOURCE=tests/dos/dosbox_x -DDIR=... -DNPM=npm-or-NOTFOUND -P install.cmake
#
# SPDX-License-Identifier: ISC
file(MAKE_DIRECTORY "${DIR}")
file(REMOVE "${DIR}/why.txt")
foreach(name package.json package-lock.json session.js)
    configure_file("${SOURCE}/${name}" "${DIR}/${name}" COPYONLY)
endforeach()

set(installed "${DIR}/node_modules/.package-lock.json")
if(EXISTS "${installed}" AND EXISTS "${DIR}/installed.json")
    file(READ "${DIR}/installed.json" was)
    file(READ "${SOURCE}/package-lock.json" wanted)
    if(was STREQUAL wanted)
        return()
    endif()
endif()
file(REMOVE "${DIR}/installed.json")

if(NOT NPM)
    file(WRITE "${DIR}/why.txt" "npm is not installed (Debian: nodejs, "
        "npm), so the DOS tests cannot install DOSBox-X (the npm package "
        "emulators)")
    message(WARNING "npm is not installed (Debian: nodejs, npm): the DOS "
        "tests skip those of DOSBox-X")
    return()
endif()
execute_process(
    COMMAND "${NPM}" ci --cache "${DIR}/npm-cache" --no-audit --no-fund
        --ignore-scripts --loglevel=error
        # Where the registry cannot be reached, say so within minutes.
        --fetch-retries=1 --fetch-timeout=60000
    WORKING_DIRECTORY "${DIR}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output ERROR_VARIABLE output
    TIMEOUT 600)
if(NOT status EQUAL 0)
    string(LENGTH "${output}" length)
    if(length GREATER 600)
        math(EXPR from "${length} - 600")
        string(SUBSTRING "${output}" ${from} -1 output)
    endif()
    string(REPLACE "\n" " " output "${output}")
    file(WRITE "${DIR}/why.txt" "npm ci could not install DOSBox-X (the "
        "npm package emulators) in ${DIR}: ${output}")
    message(WARNING "npm ci failed in ${DIR}: the DOS tests skip those of "
        "DOSBox-X: ${output}")
    return()
endif()
configure_file("${SOURCE}/package-lock.json" "${DIR}/installed.json" COPYONLY)
