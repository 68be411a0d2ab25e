# Run by cpack after each package: the three members of a .deb's ar archive
# carry the modes their files had, under the umask of whoever packs. They
# are set to 0644 here, in each member's header, so that the same tree
# packs to the same bytes for everyone.
# SPDX-License-Identifier: ISC
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    file(READ "${deb}" magic LIMIT 8)
    if(NOT magic STREQUAL "!<arch>\n")
        message(FATAL_ERROR "${deb} is no ar archive")
    endif()
    file(SIZE "${deb}" end)
    # A header: name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n".
    set(at 8)
    while(at LESS end)
        file(READ "${deb}" header OFFSET ${at} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 size)
        string(STRIP "${size}" size)
        if(NOT size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${deb}: no ar member header at ${at}")
        endif()
        math(EXPR mode_at "${at} + 40")
        execute_process(COMMAND sh -c
            "printf '100644  ' | dd of=\"$0\" bs=1 seek=\"$1\" conv=notrunc status=none"
            "${deb}" ${mode_at} RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "cannot set the member modes of ${deb}")
        endif()
        # Members start at even offsets.
        math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
    endwhile()
endforeach()
