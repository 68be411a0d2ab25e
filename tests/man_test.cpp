// The manual page: it names every operator that the help text lists, its
// sections and examples are in order, and mandoc's checker finds nothing to
// say about it.
// SPDX-License-Identifier: ISC
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"

#ifndef VERIT_MAN_PAGE
#error "VERIT_MAN_PAGE must name man/verit.1"
#endif

namespace {

std::vector<std::string>
split_words(const std::string &text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

bool
is_placeholder(const std::string &w)
{
    for (char c : w)
        if (!(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

// The operator words of the help text: the syntax column of each indented
// line (up to the first two blanks) less the upper-case placeholders, and
// every "-word" of the prose lines, such as the "-l" of the length note.
std::set<std::string>
help_operators(const std::string &help)
{
    std::set<std::string> ops;
    std::istringstream in(help);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("  ", 0) == 0) {
            std::string syntax = line.substr(2, line.find("  ", 2) - 2);
            if (syntax.rfind("or:", 0) == 0)  // the usage lines
                continue;
            for (std::string w : split_words(syntax)) {
                if (w.size() > 2 && w.front() == '[' && w.back() == ']')
                    w = w.substr(1, w.size() - 2);  // an optional word
                if (!is_placeholder(w))
                    ops.insert(w);
            }
        } else {
            for (const std::string &w : split_words(line))
                if (w.size() > 1 && w[0] == '-'
                    && w.find_first_not_of("-abcdefghijklmnopqrstuvwxyz")
                           == std::string::npos)
                    ops.insert(w);
        }
    }
    return ops;
}

// The arguments of a macro line, with double-quoted arguments kept whole.
std::vector<std::string>
macro_arguments(const std::string &line)
{
    std::vector<std::string> args;
    size_t i = 1;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i >= line.size())
            break;
        std::string arg;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                end = line.size();
            arg = "\"";  // kept: it marks the argument as quoted text
            arg.append(line, i + 1, end - i - 1);
            i = end + 1;
        } else {
            size_t end = line.find(' ', i);
            if (end == std::string::npos)
                end = line.size();
            arg = line.substr(i, end - i);
            i = end;
        }
        args.push_back(arg);
    }
    return args;
}

bool
is_macro_name(const std::string &w)
{
    return (w.size() == 2 || w.size() == 3) && w[0] >= 'A' && w[0] <= 'Z'
           && w[1] >= 'a' && w[1] <= 'z' && (w.size() == 2 || w[2] >= 'a');
}

std::string
unescape(std::string w)
{
    std::string out;
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == '\\' && i + 1 < w.size()) {
            char next = w[++i];
            if (next == '-')
                out += '-';
            else if (next == 'e')
                out += '\\';
            // "\&" stands for nothing
            continue;
        }
        out += w[i];
    }
    return out;
}

// What the page shows through its .Fl (with the dash it adds) and .Cm
// macros, wherever on a macro line they are called.
std::set<std::string>
page_operators(const std::string &page)
{
    std::set<std::string> shown;
    std::istringstream in(page);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '.')
            continue;
        // The first word is the line's own macro.
        std::string current;
        for (const std::string &w : macro_arguments(line)) {
            if (is_macro_name(w)) {
                current = w;
                continue;
            }
            // Quoted text and bare punctuation are no operator names.
            if (w[0] == '"'
                || (w.size() == 1 && strchr(".,;:|()[]?!", w[0])))
                continue;
            if (current == "Fl") {
                std::string flag = "-";  // the dash .Fl writes
                flag += unescape(w);
                shown.insert(flag);
            }
            else if (current == "Cm")
                shown.insert(unescape(w));
        }
    }
    return shown;
}

TEST(ManPage, ListsEveryOperatorOfTheHelpText)
{
    run_result help = run({"--help"});
    ASSERT_EQ(help.status, 0);
    std::set<std::string> ops = help_operators(help.out);
    // A parser that finds nothing would make the check below vacuous.
    for (const char *sample : {"(", "!", "-a", "=", "-eq", "-ef", "-x", "-l",
                               "-n", "--help"})
        EXPECT_EQ(ops.count(sample), 1u) << "help text parsed without "
                                         << sample;

    std::string page = read_file(VERIT_MAN_PAGE);
    ASSERT_FALSE(page.empty()) << VERIT_MAN_PAGE;
    std::set<std::string> shown = page_operators(page);
    for (const std::string &op : ops)
        EXPECT_EQ(shown.count(op), 1u)
            << op << " is in --help but in no .Fl or .Cm of the page";
}

TEST(ManPage, PassesMandocLint)
{
    if (!on_path("mandoc"))
        GTEST_SKIP() << "mandoc is not installed (Debian package mandoc), "
                        "so the page is not linted";
    int status;
    std::string out = command_output(
        std::string("mandoc -Tlint -Wall '") + VERIT_MAN_PAGE + "' 2>&1",
        status);
    // mandoc looks each cross reference up in its own index of
    // /usr/share/man, which Debian, indexing with man-db, does not keep:
    // those lines are about the machine, not the page.
    std::istringstream lines(out);
    std::string line, said;
    while (std::getline(lines, line))
        if (line.find(": outdated mandoc.db lacks ") == std::string::npos
            && line.find(": referenced manual not found") == std::string::npos)
            said += line + "\n";
    EXPECT_EQ(said, "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The lines of section NAME of the page, without its .Sh line.
std::vector<std::string>
section_lines(const std::string &page, const std::string &name)
{
    std::vector<std::string> lines;
    std::istringstream in(page);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind(".Sh ", 0) == 0)
            inside = line == ".Sh " + name;
        else if (inside)
            lines.push_back(line);
    }
    return lines;
}

TEST(ManPage, SectionsInTheUsualOrder)
{
    std::string page = read_file(VERIT_MAN_PAGE);
    std::vector<std::string> sections;
    std::istringstream in(page);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(".Sh ", 0) == 0)
            sections.push_back(line.substr(4));
    const std::vector<std::string> expected = {
        "NAME",        "SYNOPSIS", "DESCRIPTION", "PLATFORM NOTES",
        "ENVIRONMENT", "FILES",    "EXIT STATUS", "EXAMPLES",
        "DIAGNOSTICS", "SEE ALSO", "CAVEATS",     "BUGS"};
    EXPECT_EQ(sections, expected);
    EXPECT_FALSE(section_lines(page, "SEE ALSO").empty());
    EXPECT_FALSE(section_lines(page, "BUGS").empty());
}

// Each example's caption starts a paragraph after the display before it,
// and no example joins operands from variables with -a or -o, which the
// caveats advise against: there the shell's && and || join separate runs.
TEST(ManPage, ExamplesStandApartAndFollowTheCaveats)
{
    std::vector<std::string> lines =
        section_lines(read_file(VERIT_MAN_PAGE), "EXAMPLES");
    ASSERT_FALSE(lines.empty());
    bool in_display = false;
    int displays = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (line.rfind(".Bd", 0) == 0) {
            in_display = true;
            ++displays;
        } else if (line == ".Ed") {
            in_display = false;
            if (i + 1 < lines.size()) {
                EXPECT_EQ(lines[i + 1], ".Pp") << "after display "
                                               << displays;
            }
        } else if (in_display) {
            // The words of the command up to the shell's first separator.
            bool connective = false, variable = false;
            for (const std::string &w : split_words(line)) {
                if (w == "&&" || w == "||" || w == "|" || w.back() == ';')
                    break;
                connective |= w == "\\-a" || w == "\\-o";
                variable |= w.find('$') != std::string::npos && w != "$#";
            }
            EXPECT_FALSE(connective && variable) << line;
        }
    }
    EXPECT_GT(displays, 5);
}

}  // namespace
