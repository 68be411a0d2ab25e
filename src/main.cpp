// verit: evaluate the conditional expression given as the arguments and
// answer through the exit status.
// SPDX-License-Identifier: ISC
#include <stdlib.h>
#include <string.h>

#include "verit.h"
#include "services.h"

static constexpr const char command_name[] = "verit";
static constexpr const char package_name[] = "Pellmark";
static constexpr const char package_version[] = VERIT_VERSION;
static constexpr const char authors[] = "FIXME: pov and tla";

static void
offer_standard_options(int argc, char **argv)
{
    handle_standard_options(argc, argv, command_name, package_name,
                            package_version, authors, print_usage);
}

int
main(int argc, char **argv)
{
    invoked_as = argv[0];
    atexit(check_stdout_at_exit);
    arg_list = argv;

    // Started as "[", the expression is closed by a final "]".
    if (argc > 0 && argv[0] != nullptr && is_bracket_name(argv[0])) {
        // Only a lone operand can be an option: the search of the
        // environment is left to that case.
        if (argc == 2 && !is_in_environment("POSIXLY_CORRECT"))
            offer_standard_options(argc, argv);
        --argc;
        if (argc <= 1)
            exit(1);
        if (strcmp(argv[argc], "]") != 0)
            report_syntax_error("missing `]'", nullptr);
    }

    arg_limit = argc;
    arg_pos = 1;
    if (argc <= 1)
        exit(1);
    offer_standard_options(argc, argv);

    int value = eval_by_count();
    if (arg_pos != arg_limit)
        report_syntax_error("too many arguments", nullptr);
    exit(value ? 0 : 1);
}
