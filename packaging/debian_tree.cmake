# Run by cpack on each staged tree: gives the tree of the .deb what Debian
# asks of a package (pages and changelog compressed with gzip -9n, the
# copyright file with the licence, the lintian overrides, no .comment in the
# binary), and keeps it clear of the names the system itself owns.
# SPDX-License-Identifier: ISC
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(root "${stage}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docdir "${root}/${CPACK_VERIT_DOCDIR}")
set(src "${CPACK_VERIT_PACKAGING_DIR}")
set(file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(dir_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(GZIP gzip REQUIRED)
function(compress path)
    execute_process(COMMAND "${GZIP}" -9nf "${path}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "gzip failed on ${path}")
    endif()
endfunction()

# The changelog's newest entry must be the version being packaged.
file(STRINGS "${src}/changelog" top LIMIT_COUNT 1)
if(NOT top MATCHES "^verit \\(${CPACK_PACKAGE_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog has no entry for "
        "${CPACK_PACKAGE_VERSION} at its top: ${top}")
endif()

file(MAKE_DIRECTORY "${docdir}" "${root}/share/lintian/overrides")
file(CHMOD "${docdir}" "${root}/share/lintian" "${root}/share/lintian/overrides"
    PERMISSIONS ${dir_mode})
file(COPY "${src}/changelog" DESTINATION "${docdir}"
    FILE_PERMISSIONS ${file_mode})
compress("${docdir}/changelog")

# The copyright file carries the licence: packaging/copyright, then the text
# of LICENSE after its copyright line, each line indented by one blank and
# an empty line written as " .". LICENSE itself is not shipped beside it.
file(READ "${CPACK_VERIT_LICENSE}" licence)
if(NOT licence MATCHES "^Copyright [^\n]*\n\n")
    message(FATAL_ERROR "${CPACK_VERIT_LICENSE} does not begin with its "
        "copyright line and an empty line")
endif()
string(REGEX REPLACE "^Copyright [^\n]*\n\n" "" licence "${licence}")
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(READ "${src}/copyright" copyright)
file(WRITE "${docdir}/copyright" "${copyright} ${licence}\n")
file(CHMOD "${docdir}/copyright" PERMISSIONS ${file_mode})
file(REMOVE "${docdir}/LICENSE")
file(COPY_FILE "${src}/lintian-overrides"
    "${root}/share/lintian/overrides/verit")
file(CHMOD "${root}/share/lintian/overrides/verit" PERMISSIONS ${file_mode})

# Debian's strip leaves out the compiler's notes in .comment as well.
execute_process(COMMAND "${CPACK_VERIT_STRIP}" --remove-section=.comment
    "${root}/${CPACK_VERIT_BINDIR}/verit" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "strip failed on ${CPACK_VERIT_BINDIR}/verit")
endif()

# CPack's own dpkg-shlibdeps step loses every file listed after a name that
# holds "[" (a CMake list keeps bracketed text together), so the binary is
# handed to dpkg-shlibdeps here instead.
if(CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
    set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
    file(MAKE_DIRECTORY "${work}/debian")
    file(TOUCH "${work}/debian/control")
    execute_process(COMMAND dpkg-shlibdeps -O
        "${root}/${CPACK_VERIT_BINDIR}/verit"
        WORKING_DIRECTORY "${work}" RESULT_VARIABLE rc
        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REMOVE_RECURSE "${work}")
    if(NOT rc EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=(.+)$")
        message(FATAL_ERROR "dpkg-shlibdeps found no dependencies: ${found}")
    endif()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
endif()

# dpkg keeps its own list of the package's files and removes them itself.
file(REMOVE_RECURSE "${root}/${CPACK_VERIT_OWN_DATA}")

# Named one by one: a "[" in a list element would swallow the separators.
compress("${root}/${CPACK_VERIT_MANDIR}/man1/verit.1")

# The system's own package owns /usr/bin/[ and its page, and dpkg takes over
# no other package's file. The bracket name lives in a directory of our own
# instead, for those who put it first in PATH; its page goes beside it, where
# man finds it for that PATH. Both are relative links within /usr, so the
# tree also works where it is unpacked.
set(own "${root}/lib/verit")
file(REMOVE "${root}/${CPACK_VERIT_BINDIR}/["
    "${root}/${CPACK_VERIT_MANDIR}/man1/[.1")
file(MAKE_DIRECTORY "${own}/bin" "${own}/share/man/man1")
# Made here, under the umask of whoever packs: the same modes for everyone.
foreach(dir "${root}/lib" "${own}" "${own}/bin" "${own}/share"
        "${own}/share/man" "${own}/share/man/man1")
    file(CHMOD "${dir}" PERMISSIONS ${dir_mode})
endforeach()
file(RELATIVE_PATH to_verit "${own}/bin"
    "${root}/${CPACK_VERIT_BINDIR}/verit")
file(CREATE_LINK "${to_verit}" "${own}/bin/[" SYMBOLIC)
file(RELATIVE_PATH to_page "${own}/share/man/man1"
    "${root}/${CPACK_VERIT_MANDIR}/man1/verit.1.gz")
file(CREATE_LINK "${to_page}" "${own}/share/man/man1/[.1.gz" SYMBOLIC)
