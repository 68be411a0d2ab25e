// What only POSIX streams show: a pipe without a reader and its signal, the
// texts drawn on a live terminal, and the system's texts translated.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"
#include "support.h"

#ifndef VERIT_LIBC
#error "VERIT_LIBC must name the C library verit links"
#endif

namespace {

TEST(Streams, StdoutOnPipeWithoutReader)
{
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    run_options o;
    o.stdout_fd = fds[1];
    check({{"x"}, 0}, o);
    // Writing the text ends the process by the signal, as in any pipeline.
    for (const char *opt : {"--help", "--version"}) {
        SCOPED_TRACE(opt);
        run_result r = run({opt}, o);
        EXPECT_EQ(r.signal, SIGPIPE);
        EXPECT_EQ(r.out + r.err, "");
    }
    // With the signal ignored by whoever started it, the write fails.
    o.ignore_sigpipe = true;
    check({
        {{"x"}, 0},
        {{"--help"}, 1, "write error: Broken pipe\n"},
        {{"--version"}, 1, "write error: Broken pipe\n"},
    }, o);
    close(fds[1]);
}

// The control case for the exit-time check: on a live terminal the text
// arrives whole and the status stays 0. Wine's console draws on a terminal
// with control sequences of its own, and DOS's is DOSBox's screen.
TEST(ExitCheck, LiveTerminalGetsTheText)
{
    pty_pair pty;
    if (!pty.open_pair())
        GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    termios raw;
    ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
    cfmakeraw(&raw);  // no newline translation
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &raw), 0);

    run_options o;
    o.stdout_fd = pty.slave;
    for (std::string option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        run_result to_file = run({option});
        ASSERT_EQ(to_file.status, 0);
        ASSERT_FALSE(to_file.out.empty());
        check({{option}, 0}, o);
        EXPECT_EQ(pty.drain(), to_file.out);
    }
}

// One translated message in the GNU catalogue layout: a header of seven
// words, the (length, offset) pairs of the original and of the translation,
// then both texts with their terminating NULs.
void
write_catalog(const std::string &path, const std::string &original,
              const std::string &translation)
{
    const uint32_t texts = 7 * 4 + 2 * 8;
    const uint32_t words[] = {
        0x950412de, 0, 1, 7 * 4, 7 * 4 + 8, 0, 0,
        (uint32_t)original.size(), texts,
        (uint32_t)translation.size(),
        texts + (uint32_t)original.size() + 1,
    };
    std::string bytes((const char *)words, sizeof words);
    write_file(path, bytes + original + '\0' + translation + '\0');
}

// The translation of ENOSPC's text that the system's catalogue holds for
// the locale; empty, with the reason in SKIPPED, when it holds none.
std::string
system_translation(const char *name, std::string &skipped)
{
    locale_t local = newlocale(LC_ALL_MASK, name, (locale_t)0);
    if (local == (locale_t)0) {
        skipped = std::string("no ") + name + " locale here (localedef -i"
                  + " de_DE -f UTF-8 de_DE.UTF-8 makes one)";
        return "";
    }
    locale_t plain = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    // LANGUAGE, where set, picks the catalogue for this process and for
    // verit alike.
    std::string text = strerror_l(ENOSPC, local);
    if (plain == (locale_t)0 || text == strerror_l(ENOSPC, plain)) {
        skipped = std::string(name) + " has no translated system messages"
                  + " here (Debian: libc-l10n)";
        text.clear();
    }
    freelocale(local);
    if (plain != (locale_t)0)
        freelocale(plain);
    return text;
}

// The system's text in a "write error" speaks the caller's language, taken
// from the environment for every category, as LC_ALL or as LANG. glibc
// reads the system's catalogue; musl reads one from MUSL_LOCPATH, which
// the test writes itself.
TEST(ExitCheck, TranslatedSystemText)
{
    const char *name = "de_DE.UTF-8";
    run_options o;
    o.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(o.stdout_fd, 0) << "/dev/full: " << strerror(errno);
    const std::string head = "write error: ";
    std::vector<std::string> extra;
    std::string text;
    std::optional<temp_folder> catalogs;
    const std::string libc = VERIT_LIBC;
    if (libc == "glibc") {
        std::string skipped;
        text = system_translation(name, skipped);
        if (text.empty()) {
            close(o.stdout_fd);
            GTEST_SKIP() << skipped;
        }
        if (const char *language = getenv("LANGUAGE"))
            extra.push_back(std::string("LANGUAGE=") + language);
    } else if (libc == "musl") {
        run_result plain = run({"--help"}, o);
        const std::string line_head = "verit: " + head;
        ASSERT_EQ(plain.err.substr(0, line_head.size()), line_head)
            << plain.err;
        std::string original = plain.err.substr(
            line_head.size(), plain.err.size() - line_head.size() - 1);
        text = "Kein Platz mehr auf dem Ger\u00e4t";
        catalogs.emplace("locale");
        write_catalog(catalogs->at(name), original, text);
        extra.push_back("MUSL_LOCPATH=" + catalogs->path());
    } else {
        close(o.stdout_fd);
        GTEST_SKIP() << "no known way to translate the texts of "
                     << (libc.empty() ? "this build's C library" : libc);
    }

    for (std::string setting : {"LC_ALL=", "LANG="}) {
        o.env = extra;
        o.env.push_back(setting + name);
        check({
            {{"--help"}, 1, head + text + "\n"},
            {{"--version"}, 1, head + text + "\n"},
            {{"x"}, 0},
        }, o);
    }
    close(o.stdout_fd);
}

} // namespace
