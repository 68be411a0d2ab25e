// The DOS benchmark's start-up baseline: a program on the runtime that does
// only what the runtime does for every program (the argument vector from
// the tail, the streams, the exit), and nothing of verit's own.
// SPDX-License-Identifier: ISC
int
main()
{
    return 0;
}
