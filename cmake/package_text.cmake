# A text file as a DOS or Windows package carries it:
#   cmake -DIN=FILE -DOUT=FILE [-DVERSION=V] [-DEXE=FILE] [-DARCH=A]
#         -P package_text.cmake
# writes IN with CR LF line ends and without the overstrikes (a character,
# a backspace and a character) of mandoc's -Tascii output. In a package's
# own README, @VERSION@, @ARCH@ and @SIZE@ (EXE's size in bytes, as
# 11,952) become the build's, so that what it says follows the build.
# SPDX-License-Identifier: ISC
cmake_minimum_required(VERSION 3.25)
file(READ "${IN}" text)
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" text "${text}")
if(DEFINED VERSION)
    string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
endif()
if(DEFINED ARCH)
    string(REPLACE "@ARCH@" "${ARCH}" text "${text}")
endif()
if(DEFINED EXE)
    file(SIZE "${EXE}" size)
    # Thousands apart, as the texts write numbers.
    set(grouped "")
    while(size GREATER_EQUAL 1000)
        math(EXPR rest "${size} % 1000")
        math(EXPR size "${size} / 1000")
        string(LENGTH "${rest}" digits)
        if(digits EQUAL 1)
            set(rest "00${rest}")
        elseif(digits EQUAL 2)
            set(rest "0${rest}")
        endif()
        set(grouped ",${rest}${grouped}")
    endwhile()
    string(REPLACE "@SIZE@" "${size}${grouped}" text "${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
