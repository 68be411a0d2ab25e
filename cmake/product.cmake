# The product's compile settings, for every target built from its sources:
# verit itself, the Linux build the DOS tests compare verit.exe with, and
# the fuzzer. The texts the build writes into the help and version output
# are cache settings.
# SPDX-License-Identifier: ISC
include("${CMAKE_CURRENT_LIST_DIR}/version.cmake")
set(VERIT_BUG_REPORT_ADDRESS "bug-pellmark@example.org" CACHE STRING "Address named in the help text for bug reports")
set(VERIT_COPYRIGHT "Copyright (C) 2026 The Pellmark developers." CACHE STRING "Copyright line of the version text")
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH verit_product_root)

# The headers of src/ and lib/, the version and the texts.
function(verit_product_settings target)
    target_include_directories(${target} PRIVATE
        "${verit_product_root}/src" "${verit_product_root}/lib")
    target_compile_definitions(${target} PRIVATE
        VERIT_VERSION="${verit_version}"
        VERIT_BUG_REPORT_ADDRESS="${VERIT_BUG_REPORT_ADDRESS}"
        VERIT_COPYRIGHT="${VERIT_COPYRIGHT}")
endfunction()
