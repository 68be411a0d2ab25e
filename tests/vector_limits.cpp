// The kernel's limits on an argument vector, as the tests find them.
// SPDX-License-Identifier: ISC
#include "vector_limits.h"

#include <string.h>

#include <stdexcept>

// Bisects for the longest argument run() takes without throwing, and separately adds up the bytes
// of a whole vector.
size_t
largest_single_argument()
{
    static size_t found = 0;
    if (found)
        return found;
    size_t good = 1;
    size_t bad = 1 << 20;
    // Apart from the untried starting bounds, good has run and bad has thrown; the first mid is
    // 524288.
    while (bad - good > 1) {
        size_t mid = good + (bad - good) / 2;
        try {
            run({std::string(mid, 'x')});
            good = mid;
        } catch (const std::runtime_error &) {
            bad = mid;
        }
    }
    found = good;
    return found;
}

size_t
vector_cost(const std::vector<std::string> &args, const run_options &o)
{
    // The path adds no pointer; with 8-byte pointers an argument "ab" adds 2 + 1 + 8 = 11.
    size_t cost = strlen(verit_path()) + 1;
    for (const std::string &s : args)
        cost += s.size() + 1 + sizeof(char *);
    for (const std::string &s : o.env)
        cost += s.size() + 1 + sizeof(char *);
    return cost + o.argv0.size() + 1 + sizeof(char *);
}
