# A text file as DOS reads it: cmake -DIN=FILE -DOUT=FILE -P dos_text.cmake
# writes IN with CR LF line ends, and without the overstrikes (a character,
# a backspace and a character) of mandoc's -Tascii output.
# SPDX-License-Identifier: ISC
file(READ "${IN}" text)
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
