// The long-option scanner, in the subset the program uses: one element at a
// time, long options that take no argument, no short options, no
// diagnostics, and no reordering of the vector.
// SPDX-License-Identifier: ISC
#include <getopt.h>
#include <string.h>

int optind = 1;
int opterr = 1;
int optopt;
char *optarg;

// Two entries that give the same result make a prefix of both unambiguous.
static int
same_result(const option &a, const option &b)
{
    return a.has_arg == b.has_arg && a.flag == b.flag && a.val == b.val;
}

// "--NAME" or "--NAME=TEXT": the entry NAME matches exactly, or the only
// one (up to same results) it is a prefix of.
static int
scan_long(char *const argv[], const option *longopts, int *longindex)
{
    const char *name = argv[optind] + 2;
    ++optind;
    size_t length = 0;
    while (name[length] != '\0' && name[length] != '=')
        ++length;
    const option *match = nullptr;
    int ambiguous = 0;
    for (const option *o = longopts; o->name != nullptr; ++o) {
        if (strncmp(o->name, name, length) != 0)
            continue;
        if (o->name[length] == '\0') {
            match = o;
            ambiguous = 0;
            break;
        }
        if (match == nullptr)
            match = o;
        else if (!same_result(*match, *o))
            ambiguous = 1;
    }
    if (match == nullptr || ambiguous || name[length] == '=')
        return '?';
    if (longindex)
        *longindex = (int)(match - longopts);
    if (match->flag) {
        *match->flag = match->val;
        return 0;
    }
    return match->val;
}

// Element optind: "--" ends the options, an operand or "-" is no option,
// "--NAME" is looked up, and "-X" is unknown.
int
getopt_long(int argc, char *const argv[], const char *optstring,
            const option *longopts, int *longindex)
{
    (void)optstring;  // it may declare no short options
    if (optind == 0)
        optind = 1;
    if (optind >= argc)
        return -1;
    const char *arg = argv[optind];
    if (arg[0] != '-' || arg[1] == '\0')
        return -1;
    if (arg[1] == '-' && arg[2] == '\0') {
        ++optind;
        return -1;
    }
    if (arg[1] == '-')
        return scan_long(argv, longopts, longindex);
    // A short option: none is known.
    optopt = arg[1];
    ++optind;
    return '?';
}
