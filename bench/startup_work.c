// The start-up baseline: a static program on the C library that does only
// what every run of verit must do before it looks at its operands.
#include <locale.h>
#include <stdlib.h>

static void
at_exit(void)
{
}

int
main(void)
{
    setlocale(LC_ALL, "");
    atexit(at_exit);
    exit(getenv("POSIXLY_CORRECT") == NULL ? 0 : 1);
}
