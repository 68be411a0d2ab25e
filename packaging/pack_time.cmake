# Read by cpack before each package: its archives take their member times
# (and the .deb its own) from SOURCE_DATE_EPOCH, here the build's one time.
# A .zip keeps local times: they are those of UTC, whatever the zone of the
# machine that packs it.
# SPDX-License-Identifier: ISC
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_VERIT_SOURCE_DATE_EPOCH}")
set(ENV{TZ} UTC0)
