// What the DOS tests share: the options of tail runs, and traced calls.
// SPDX-License-Identifier: ISC
#include "dos_suite.h"

#include <stdio.h>

#include <gtest/gtest.h>

dos_options
in_folder(const std::string &cwd)
{
    dos_options d;
    d.cwd = cwd;
    return d;
}

run_options
typed(const std::vector<std::string> &env, const std::string &name)
{
    // Starts from what named() sets for the name; the assignment below replaces the environment
    // whole rather than adding to it.
    run_options o = named(name);
    o.env = env;
    return o;
}

std::string
shown_calls(const dos_result &r)
{
    std::string text;
    for (const dos_call &call : r.calls) {
        char ax[8];
        // The mask keeps this to four digits, so 0x4c01 gives "4C01" and fits the buffer with its
        // NUL.
        snprintf(ax, sizeof ax, "%04X", call.ax & 0xffff);
        text += (text.empty() ? "" : ", ") + std::string(ax);
        if (call.named)
            text += " " + show_args({call.name});
    }
    return text;
}

size_t
calls_of(const dos_result &r, unsigned ax)
{
    size_t n = 0;
    // AL counts as well as AH: asking for 0x4e00 passes over a 0x4e01 call.
    for (const dos_call &call : r.calls)
        n += call.ax == ax;
    return n;
}
