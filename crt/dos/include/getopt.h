// The long-option scanner, in the subset the program relies on: long
// options without arguments, given one at a time; no short options.
// SPDX-License-Identifier: ISC
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

struct option {
    const char *name;
    int has_arg;
    int *flag;
    int val;
};

#define no_argument 0
#define required_argument 1
#define optional_argument 2

/// The index of the next element to scan (0 restarts the scan at 1), and
/// the switch for diagnostics, which this scanner never prints.
extern int optind;
extern int opterr;
extern int optopt;
extern char *optarg;

/// Scan argv[optind]: the matched entry's value (or 0 after storing it in
/// its flag), '?' for an option that is not in the table, is ambiguous or
/// has an argument, -1 at the first operand or after "--".
int getopt_long(int argc, char *const argv[], const char *optstring,
                const struct option *longopts, int *longindex);

#ifdef __cplusplus
}
#endif
