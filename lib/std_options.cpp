// The standard options "--help" and "--version", recognised through the C
// library's long-option scanner when they are the one operand.
// SPDX-License-Identifier: ISC
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform.h"
#include "services.h"

#ifndef VERIT_COPYRIGHT
#define VERIT_COPYRIGHT "Copyright (C) 2026 The Pellmark developers."
#endif

static const struct option standard_long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'v'},
    {nullptr, 0, nullptr, 0},
};

static const char copyright_notice[] = VERIT_COPYRIGHT;

static const char warranty_notice[] =
    "This is free software; see the source for copying conditions.  There is NO\n"
    "warranty; not even for MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.\n";
static_assert(sizeof warranty_notice - 1 == 151, "the notice is 151 bytes");

void
print_version(FILE *stream, const char *command_name, const char *package,
              const char *version, const char *authors)
{
    if (command_name)
        fprintf(stream, "%s (%s) %s\n", command_name, package, version);
    else
        fprintf(stream, "%s %s\n", package, version);
    fprintf(stream, "Written by %s.\n", authors);
    fputs("\n", stream);
    fputs(copyright_notice, stream);
    fputs("\n", stream);
    fwrite(warranty_notice, 1, sizeof warranty_notice - 1, stream);
}

void
handle_standard_options(int argc, char **argv, const char *command_name,
                        const char *package, const char *version,
                        const char *authors, void (*usage)(int))
{
    // The scanner stays silent about what it does not recognise: such an
    // operand is simply evaluated.
    int saved_opterr = opterr;
    opterr = 0;
    if (argc == 2) {
        int option = getopt_long(argc, argv, "+", standard_long_options,
                                 nullptr);
        // A console that gathers its text gets the text whole.
        if (option == 'h' || option == 'v')
            gather_console_text(stdout);
        switch (option) {
        case 'h':
            usage(0);
            break;
        case 'v':
            print_version(stdout, command_name, package, version, authors);
            exit(0);
        default:
            break;
        }
    }
    opterr = saved_opterr;
    // 0 makes the next call start the scan afresh.
    optind = 0;
}
