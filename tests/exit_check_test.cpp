// The exit-time output check: text that could not be delivered to stdout
// turns into "write error" and status 1; a run that wrote nothing keeps its
// own status and says nothing.
// SPDX-License-Identifier: ISC
#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "pred_fixture.h"
#include "rows.h"
#include "run.h"

namespace {

struct outcome {
    std::vector<std::string> args;
    int status;
    std::string err;
};

void
check_outcomes(const std::vector<outcome> &cases, const run_options &base)
{
    for (const outcome &c : cases) {
        SCOPED_TRACE(base.argv0 + " " + show_args(c.args));
        run_result r = run(c.args, base);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

// The evaluator writes nothing on stdout, so where it points cannot matter.
const std::vector<outcome> evaluations = {
    {{}, 1, ""},
    {{"x"}, 0, ""},
    {{""}, 1, ""},
    {{"x", "=", "y"}, 1, ""},
    {{"-t"}, 1, ""},
    {{"-e", "/"}, 0, ""},
    {{"x", "y", "z"}, 1, "verit: y: binary operator expected\n"},
    {{"--help", "x"}, 1, "verit: argument expected\n"},
};

// Runs whose text is lost: status 1, and the one line that says so, with
// the system's text for ERRNUM.
void
check_lost_text(const std::vector<std::vector<std::string>> &vectors,
                const run_options &base, int errnum)
{
    for (const std::vector<std::string> &args : vectors) {
        SCOPED_TRACE(base.argv0 + " " + show_args(args));
        run_result r = run(args, base);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(is_write_error(r.err, base.argv0, errnum)) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(ExitCheck, FullDevice)
{
    run_options o;
    o.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(o.stdout_fd, 0) << "/dev/full: " << strerror(errno);
    check_lost_text({{"--help"}, {"--version"}, {"--he"}, {"--v"}}, o, ENOSPC);
    check_outcomes(evaluations, o);

    o.argv0 = "[";
    check_lost_text({{"--help", "]"}, {"--version", "]"}, {"--version"}}, o,
                    ENOSPC);
    check_outcomes({{{"x", "]"}, 0, ""}}, o);
    close(o.stdout_fd);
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
    bytes += original + '\0' + translation + '\0';
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path << ": " << strerror(errno);
    EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    EXPECT_EQ(fclose(f), 0);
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
    if (target_is_dos())
        GTEST_SKIP() << "DOS: the runtime's system texts come in one "
                        "language";
    const char *name = "de_DE.UTF-8";
    run_options o;
    o.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(o.stdout_fd, 0) << "/dev/full: " << strerror(errno);
    const std::string head = "verit: write error: ";
    std::vector<std::string> extra;
    std::string text;
    std::string dir;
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
        ASSERT_EQ(plain.err.substr(0, head.size()), head) << plain.err;
        std::string original =
            plain.err.substr(head.size(), plain.err.size() - head.size() - 1);
        text = "Kein Platz mehr auf dem Ger\u00e4t";
        dir = pred_fixture::make_temp_dir("locale");
        ASSERT_FALSE(dir.empty()) << strerror(errno);
        write_catalog(dir + "/" + name, original, text);
        extra.push_back("MUSL_LOCPATH=" + dir);
    } else if (target_is_windows()) {
        close(o.stdout_fd);
        GTEST_SKIP() << "Windows: the C runtime's system texts do not "
                        "follow LC_ALL or LANG";
    } else {
        close(o.stdout_fd);
        GTEST_SKIP() << "no known way to translate the texts of "
                     << (libc.empty() ? "this build's C library" : libc);
    }

    for (std::string setting : {"LC_ALL=", "LANG="}) {
        o.env = extra;
        o.env.push_back(setting + name);
        check_outcomes({
            {{"--help"}, 1, head + text + "\n"},
            {{"--version"}, 1, head + text + "\n"},
            {{"x"}, 0, ""},
        }, o);
    }
    close(o.stdout_fd);
    remove_tree(dir);
}

TEST(ExitCheck, StdoutClosed)
{
    run_options o;
    o.close_stdout = true;
    check_outcomes(evaluations, o);
    check_lost_text({{"--help"}, {"--version"}}, o, EBADF);
}

// Every line of the help text is a write that fails once the terminal's
// other side is gone; whether the close then fails too is the C library's
// affair, so the system's text is optional here.
TEST(ExitCheck, TerminalWhoseOtherSideIsClosed)
{
    if (target_is_dos())
        GTEST_SKIP() << "DOS: its console takes every write; there is no "
                        "terminal whose other side can go";
    pred_fixture::pty_pair pty;
    if (!pty.open_pair())
        GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    pty.close_master();

    run_options o;
    o.stdout_fd = pty.slave;
    for (std::string option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        run_result r = run({option}, o);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        std::string head = "verit: write error";
        ASSERT_GE(r.err.size(), head.size() + 1) << r.err;
        EXPECT_EQ(r.err.substr(0, head.size()), head);
        std::string rest = r.err.substr(head.size());
        EXPECT_TRUE(rest == "\n"
                    || (rest.size() > 3 && rest.substr(0, 2) == ": "
                        && rest.find('\n') == rest.size() - 1))
            << r.err;
    }
    check_outcomes({
        {{"x"}, 0, ""},
        {{""}, 1, ""},
    }, o);
}

// The control case: on a live terminal the same text arrives whole and the
// status stays 0.
TEST(ExitCheck, LiveTerminalGetsTheText)
{
    if (target_is_windows())
        GTEST_SKIP() << "POSIX only: Wine's console draws on a terminal with "
                        "control sequences of its own";
    if (target_is_dos())
        GTEST_SKIP() << "DOS: the console is DOSBox's screen, which no test "
                        "reads (Dos.TextMode has the text's bytes)";
    pred_fixture::pty_pair pty;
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
        run_result r = run({option}, o);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(pty.drain(), to_file.out);
    }
}

} // namespace
