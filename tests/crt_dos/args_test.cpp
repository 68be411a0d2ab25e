// The DOS runtime's argument vector, built on this machine: the splitter's
// rules for quotes, @FILE words, wildcards and element 0, on files and
// directories that a fake file layer holds.
// SPDX-License-Identifier: ISC
#include <string.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "args.h"

namespace {

using words = std::vector<std::string>;

// The files @FILE words may name, and what each wildcard pattern matches.
std::map<std::string, std::string> files;
std::map<std::string, words> directory;
const words *matches;
size_t next_match;
// A search that found a name stays open, as a long-name one does, until
// it finds none more or is ended.
bool search_open;

words
split(const std::string &text, size_t space_size = 65536,
      const char *program = "C:\\BIN\\VERIT.EXE", int whole_line = 0,
      int *status = nullptr)
{
    // The texts are split in place, with a byte to spare after them.
    std::vector<char> text_bytes(text.begin(), text.end());
    text_bytes.push_back('\0');
    std::string program_bytes = program;
    std::vector<void *> space_words(space_size / sizeof(void *) + 1);
    char *base = (char *)space_words.data();
    arg_space space = {base, base + space_size};
    char **argv = nullptr;
    int argc = build_arguments(&space, program_bytes.data(), text_bytes.data(),
                               text.size(), whole_line, &argv);
    if (status)
        *status = argc < 0 ? argc : 0;
    words result;
    if (argc < 0)
        return result;
    EXPECT_EQ(argv[argc], nullptr);
    for (int i = 0; i < argc; ++i)
        result.push_back(argv[i]);
    EXPECT_LE(space.next, space.limit);
    return result;
}

// The words after element 0.
words
operands(const std::string &text)
{
    words all = split(text);
    if (all.empty())
        return all;
    return words(all.begin() + 1, all.end());
}

// The error of a vector that cannot be built, with the element 0 it had.
int
failure(const std::string &text, size_t space_size = 65536,
        std::string *name = nullptr, int whole_line = 0)
{
    std::vector<char> text_bytes(text.begin(), text.end());
    text_bytes.push_back('\0');
    std::string program = "V.EXE";
    std::vector<void *> space_words(space_size / sizeof(void *) + 1);
    char *base = (char *)space_words.data();
    arg_space space = {base, base + space_size};
    char **argv = nullptr;
    int status = build_arguments(&space, program.data(), text_bytes.data(),
                                 text.size(), whole_line, &argv);
    if (name && status < 0 && space.next > (char *)argv)
        *name = argv[0];
    return status < 0 ? status : 0;
}

struct split_case {
    std::string text;
    words expected;
};

class DosArgs : public testing::Test {
protected:
    void SetUp() override
    {
        files = {
            {"args.rsp", "x -a \"y z\"\r\n-n\r\n"},
            {"outer.rsp", "1 @inner.rsp 3"},
            {"inner.rsp", "2"},
            {"self.rsp", "@self.rsp"},
            {"empty.rsp", ""},
            {"wild.rsp", "*.txt"},
            {"eof.rsp", "3 -lt 5\r\n\x1a" "junk\x1a" "more"},
            {"eof0.rsp", "\x1a" "junk"},
            // A name with a wildcard is never read, whatever it matches.
            {"wild?.rsp", "opened"},
            {"*.rsp", "opened"},
        };
        directory = {
            {"*.txt", {"A.TXT", "B.TXT"}},
            {"sub\\*.c", {"X.C"}},
            {"c:*", {".", "..", "F"}},
            {"[*.exe", {"[.EXE"}},
            {"@*.rsp", {"@X.RSP"}},
            {"su?\\*.c", {"X.C"}},
            {"*\\*", {"X.C"}},
            {"noe*", {"NOEXT.", "NOEXT.C"}},
            {"?*", {"A"}},
        };
    }
};

}  // namespace

long
args_read_file(const char *name, char *buf, size_t size)
{
    auto f = files.find(name);
    if (f == files.end())
        return -1;
    if (f->second.size() >= size)
        return -2;
    memcpy(buf, f->second.data(), f->second.size());
    return (long)f->second.size();
}

const char *
args_find_next()
{
    search_open = matches != nullptr && next_match < matches->size();
    if (!search_open)
        return nullptr;
    return (*matches)[next_match++].c_str();
}

void
args_find_end()
{
    search_open = false;
}

const char *
args_find_first(const char *pattern)
{
    auto d = directory.find(pattern);
    matches = d == directory.end() ? nullptr : &d->second;
    next_match = 0;
    return args_find_next();
}

TEST_F(DosArgs, BlanksAndQuotes)
{
    const split_case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"a b", {"a", "b"}},
        {" \ta \t b\t", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"\"\"", {""}},
        {"\"\" \"\"", {"", ""}},
        {"a\"\"b", {"ab"}},
        {"\"a\"b\"c d\"", {"abc d"}},
        {"\"unclosed word", {"unclosed word"}},
        {"\\\"", {"\""}},
        {"\"a\\\"b\"", {"a\"b"}},
        {"a\\b c\\", {"a\\b", "c\\"}},
        // Backslashes before a closing quote are written after it.
        {"\"a b\"\\\\", {"a b\\\\"}},
        {"\"a\\\\\" b", {"a\\\" b"}},
        {"-eq \"\" 0", {"-eq", "", "0"}},
    };
    for (const split_case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(operands(c.text), c.expected);
    }
}

TEST_F(DosArgs, ElementZero)
{
    // The path as DOS gives it: the runtime converts it when it prints.
    EXPECT_EQ(split("x"), (words{"C:\\BIN\\VERIT.EXE", "x"}));
    EXPECT_EQ(split("", 64, "A:\\[.EXE"), (words{"A:\\[.EXE"}));
    // A whole command line brings its own, as given.
    EXPECT_EQ(split("\"C:\\My Tools\\V.EXE\" a \"\"", 256, "X", 1),
              (words{"C:\\My Tools\\V.EXE", "a", ""}));
    EXPECT_EQ(split("  [ x ]", 256, "X", 1), (words{"[", "x", "]"}));
    // Not expanded there: it names the program.
    EXPECT_EQ(split("@args.rsp *.txt", 256, "X", 1),
              (words{"@args.rsp", "A.TXT", "B.TXT"}));
    // A whole line without a word leaves the program's path; an empty
    // quoted word is a word.
    EXPECT_EQ(split(" ", 256, "C:\\V.EXE", 1), (words{"C:\\V.EXE"}));
    EXPECT_EQ(split(" \"\" x", 256, "C:\\V.EXE", 1), (words{"", "x"}));
}

// How element 0 shows the program's path: only A-Z and "\" change.
TEST_F(DosArgs, ConvertedName)
{
    char name[] = "C:\\My_Tools\\V@[Z]a.EXE/x\x80";
    args_convert_name(name);
    EXPECT_STREQ(name, "c:/my_tools/v@[z]a.exe/x\x80");
    char empty[] = "";
    args_convert_name(empty);
    EXPECT_STREQ(empty, "");
}

TEST_F(DosArgs, ResponseFiles)
{
    const split_case cases[] = {
        {"@args.rsp q", {"x", "-a", "y z", "-n", "q"}},
        {"p @outer.rsp q", {"p", "1", "2", "3", "q"}},
        {"@empty.rsp", {}},
        {"@wild.rsp", {"A.TXT", "B.TXT"}},
        // Kept as typed: no such file, no name, or a quoted "@".
        {"@missing.rsp", {"@missing.rsp"}},
        {"@", {"@"}},
        {"\"@args.rsp\"", {"@args.rsp"}},
        {"x@args.rsp", {"x@args.rsp"}},
        {"@\"args.rsp\"", {"x", "-a", "y z", "-n"}},
        // Its words end at its first Ctrl-Z.
        {"@eof.rsp q", {"3", "-lt", "5", "q"}},
        {"p @eof0.rsp q", {"p", "q"}},
        // A wildcard in the name: the word is a pattern, quoted or not.
        {"@*.rsp", {"@X.RSP"}},
        {"@wild?.rsp", {"@wild?.rsp"}},
        {"@\"wild?.rsp\"", {"@wild?.rsp"}},
    };
    for (const split_case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(operands(c.text), c.expected);
    }
}

TEST_F(DosArgs, ResponseFilesNestedTooDeeply)
{
    EXPECT_EQ(failure("@self.rsp"), args_nested_too_deeply);
    // Eight files within one another still expand, nine do not.
    for (int i = 0; i < 8; ++i)
        files["n" + std::to_string(i)] = "@n" + std::to_string(i + 1);
    files["n8"] = "end";
    EXPECT_EQ(operands("@n1"), words{"end"});
    EXPECT_EQ(failure("@n0"), args_nested_too_deeply);
}

TEST_F(DosArgs, Wildcards)
{
    const split_case cases[] = {
        {"*.txt", {"A.TXT", "B.TXT"}},
        {"sub\\*.c x", {"sub\\X.C", "x"}},
        {"c:*", {"c:F"}},
        {"[*.exe ]", {"[.EXE", "]"}},
        // Kept as typed: nothing matches, or the wildcard is quoted.
        {"*.none", {"*.none"}},
        {"\"*.txt\"", {"*.txt"}},
        {"\"*\".txt", {"*.txt"}},
        // No DOS name holds a quoted "*" or "?": the word stays, unquoted.
        {"\"?\"*", {"?*"}},
        // DOS takes wildcards in the last component only.
        {"su?\\*.c", {"su?\\*.c"}},
        {"*\\*", {"*\\*"}},
        // A name without an extension has no final dot.
        {"noe*", {"NOEXT", "NOEXT.C"}},
    };
    for (const split_case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(operands(c.text), c.expected);
    }
}

// A vector that does not fit in the free space is an error, however it
// grows: by words, by a file's words, by the names of a wildcard.
TEST_F(DosArgs, TooLong)
{
    std::string chain = "x";
    for (int i = 0; i < 1999; ++i)
        chain += " -a x";
    EXPECT_EQ(split(chain, 65536).size(), 4000u);
    EXPECT_EQ(failure(chain, 8192), args_too_long);
    files["big.rsp"] = chain;
    EXPECT_EQ(failure("@big.rsp", 8192), args_too_long);
    directory["*"] = words(1000, "NAME.EXT");
    EXPECT_EQ(failure("*", 8192), args_too_long);
    EXPECT_FALSE(search_open) << "a search left open";
    EXPECT_EQ(failure("a b", 8), args_too_long);
}

// A failure keeps element 0, which the runtime's message begins with.
TEST_F(DosArgs, FailureKeepsElementZero)
{
    std::string name;
    EXPECT_EQ(failure("a b", 2 * sizeof(char *), &name), args_too_long);
    EXPECT_EQ(name, "V.EXE");
    name.clear();
    EXPECT_EQ(failure("VERIT @self.rsp", 4096, &name, 1),
              args_nested_too_deeply);
    EXPECT_EQ(name, "VERIT");
}

// A response file that takes the room left to the last byte fits; one
// byte more does not. Its text and the vector's pointers share the space:
// element 0, the file's one word and the final null.
TEST_F(DosArgs, ResponseFileAtTheRoomLeft)
{
    const size_t space_size = 4096;
    const size_t fits = space_size - 1 - 3 * sizeof(char *);
    files["room.rsp"] = "w" + std::string(fits - 1, ' ');
    EXPECT_EQ(split("@room.rsp", space_size),
              (words{"C:\\BIN\\VERIT.EXE", "w"}));
    files["room.rsp"] += " ";
    EXPECT_EQ(failure("@room.rsp", space_size), args_too_long);
}
