// Linked into verit in the sanitizer build only: a sanitizer report ends
// the process by SIGABRT, which no test can mistake for an answer (status
// 1 would look like "false"), and the stricter checks are on. The tests
// give verit an environment of their own, so these cannot come from
// ASAN_OPTIONS; a variable set by hand still takes precedence.
// SPDX-License-Identifier: ISC
extern "C" const char *__asan_default_options();
extern "C" const char *__ubsan_default_options();

extern "C" const char *
__asan_default_options()
{
    return "abort_on_error=1:detect_stack_use_after_return=1"
           ":strict_string_checks=1:check_initialization_order=1";
}

extern "C" const char *
__ubsan_default_options()
{
    return "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
}
