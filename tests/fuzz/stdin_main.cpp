// Fuzzing entry: reads an argument vector from standard input and hands it
// to verit's own main. The input is the elements one after another, each
// ended by a NUL (the last one may lack it); the first element is the name
// the program is started under, so "[" is fuzzed as well. No input at all
// gives an empty vector, as execve allows.
// SPDX-License-Identifier: ISC
#undef main

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

int verit_main(int argc, char **argv);

// The fuzzer's files are at most 1 MiB by default; more is cut off.
static char input[1 << 20];

int
main()
{
    size_t length = 0;
    ssize_t n;
    while (length < sizeof input
           && (n = read(0, input + length, sizeof input - length)) > 0)
        length += (size_t)n;

    // Each element and the vector itself get allocations of their exact
    // size, so that the sanitizer sees any read past an element's NUL or
    // past the null that ends the vector.
    std::vector<char *> elements;
    size_t start = 0;
    while (start < length) {
        const char *nul = static_cast<const char *>(
            memchr(input + start, '\0', length - start));
        size_t end = nul ? (size_t)(nul - input) : length;
        char *element = static_cast<char *>(malloc(end - start + 1));
        memcpy(element, input + start, end - start);
        element[end - start] = '\0';
        elements.push_back(element);
        start = end + 1;
    }
    char **argv = static_cast<char **>(
        malloc((elements.size() + 1) * sizeof(char *)));
    for (size_t i = 0; i < elements.size(); ++i)
        argv[i] = elements[i];
    argv[elements.size()] = nullptr;

    return verit_main((int)elements.size(), argv);
}
