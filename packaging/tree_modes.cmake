# Run by cpack on each staged tree: the folders the install makes are
# created under the packer's umask, which takes their read and search bits
# from group and others where it is stricter than 022. They are set to
# 0755 here, as the install rules ask, so that every package holds the
# same modes for everyone.
# SPDX-License-Identifier: ISC
execute_process(COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" -type d
    -exec chmod 0755 {} + RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot set the folder modes in "
        "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
