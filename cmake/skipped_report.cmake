# Run by ctest after the tests: prints the reasons the skipped cases gave,
# from the log named by -DLOG=..., sorted by case.
# SPDX-License-Identifier: ISC
if(NOT EXISTS "${LOG}")
    return()
endif()
file(READ "${LOG}" text)
# One list element per line: a ";" or a bracket in a reason must neither
# split a line nor join two.
string(ASCII 1 semicolon)
string(ASCII 2 open)
string(ASCII 3 close)
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "[" "${open}" text "${text}")
string(REPLACE "]" "${close}" text "${text}")
string(STRIP "${text}" text)
string(REPLACE "\n" ";" lines "${text}")
list(SORT lines)
set(report "\nThe skipped tests gave these reasons:")
foreach(line IN LISTS lines)
    string(APPEND report "\n\t${line}")
endforeach()
string(REPLACE "${semicolon}" ";" report "${report}")
string(REPLACE "${open}" "[" report "${report}")
string(REPLACE "${close}" "]" report "${report}")
message("${report}")
