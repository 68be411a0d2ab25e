// The spawn helper of the process tests.
// SPDX-License-Identifier: ISC
#include "run.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#ifndef VERIT_BIN
#error "VERIT_BIN must name the binary under test"
#endif
// What a build that runs the binary through a launcher (Wine, say) sets.
#ifndef VERIT_TEST_LAUNCHER_BUILT
#define VERIT_TEST_LAUNCHER_BUILT ""
#endif
#ifndef VERIT_TEST_LAUNCHER_ENV_BUILT
#define VERIT_TEST_LAUNCHER_ENV_BUILT ""
#endif

// The room's own runner, when it gives one.
static runner room_runner = nullptr;

// Process-wide: the last call wins for each later run(), and nullptr sends runs back to
// run_here().
void
use_runner(runner r)
{
    room_runner = r;
}

const char *
verit_path()
{
    return path_setting("VERIT_TEST_BIN", VERIT_BIN);
}

// Splits at runs of white space and knows no quoting, so one word cannot contain a space. Blank
// text gives no words, which callers take as "no launcher".
static std::vector<std::string>
split_words(const char *text)
{
    std::vector<std::string> w;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        w.push_back(word);
    return w;
}

const std::vector<std::string> &
launcher_words()
{
    // Read once, at the first call: changing VERIT_TEST_LAUNCHER in the environment after that has
    // no effect, and the returned reference stays valid.
    static const std::vector<std::string> words = split_words(
        setting("VERIT_TEST_LAUNCHER", VERIT_TEST_LAUNCHER_BUILT));
    return words;
}

bool
under_launcher()
{
    return !launcher_words().empty() || room_runner != nullptr;
}

// Hands out the one list itself, not a copy: launcher_environment() reads it and
// use_launcher_environment() overwrites it in place.
static std::vector<std::string> &
launcher_environment_words()
{
    static std::vector<std::string> words = split_words(
        setting("VERIT_TEST_LAUNCHER_ENV", VERIT_TEST_LAUNCHER_ENV_BUILT));
    return words;
}

const std::vector<std::string> &
launcher_environment()
{
    return launcher_environment_words();
}

void
use_launcher_environment(const std::vector<std::string> &words)
{
    launcher_environment_words() = words;
}

// The launcher's first word as a path: the test's own PATH finds a bare
// name, since the child's environment may have none.
static std::string
resolve_program(const std::string &name)
{
    if (name.find('/') != std::string::npos)
        return name;
    // Neither execve() nor posix_spawn() searches PATH, so the lookup must happen here. A name
    // that is not found is passed on unchanged, and starting it then fails like any other missing
    // program.
    std::string found = find_on_path(name);
    return found.empty() ? name : found;
}

static std::string
substitute(std::string word, const std::string &key, const std::string &value)
{
    // The search goes on behind the inserted value, so a value that contains the key itself is not
    // expanded again and the loop ends.
    for (size_t at = word.find(key); at != std::string::npos;
         at = word.find(key, at + value.size()))
        word.replace(at, key.size(), value);
    return word;
}

// The file behind "{argfile}": the name and the arguments, each ended by a
// NUL byte, removed when the run is over.
struct arg_file {
    std::string path;

    // Two copies would share one path, and the first to be destroyed would remove the file under
    // the other.
    arg_file(const arg_file &) = delete;
    arg_file &operator=(const arg_file &) = delete;
    arg_file(const std::string &argv0, const std::vector<std::string> &args)
    {
        const char *tmp = getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/verit-args-XXXXXX";
        // mkstemp() overwrites the X's in place, so from here on path is the name of the real
        // file.
        int fd = mkstemp(path.data());
        if (fd < 0)
            throw std::runtime_error("cannot make an argument file");
        // The name "[" with the arguments "x" and "]" becomes six bytes, each character followed
        // by a NUL. An empty argument is a lone NUL, so the number of arguments can still be told
        // from the file.
        std::string bytes = argv0 + '\0';
        for (const std::string &a : args)
            bytes += a + '\0';
        bool written = write(fd, bytes.data(), bytes.size())
                       == (ssize_t)bytes.size();
        close(fd);
        if (!written)
            throw std::runtime_error("cannot write " + path);
    }
    ~arg_file() { unlink(path.c_str()); }
};

// The program to start and its whole argument vector: the binary itself,
// or the launcher followed by what it needs to start the binary.
static const std::vector<std::string> &
launcher_of(const run_options &o)
{
    // An empty o.launcher counts as not set, so it cannot ask for a direct start; on_host does
    // that.
    return o.launcher.empty() ? launcher_words() : o.launcher;
}

// Builds the child's argv and sets *program to the path to execute. With the launcher words "emu
// -0 {name}", the name "[" and the arguments "x" and "]", the result is emu, -0, [, the binary's
// path, x, ]. When a word asks for "{argfile}", *file owns that file, and the caller must hold it
// until the child has ended.
static std::vector<std::string>
command_line(const std::string &argv0, const std::vector<std::string> &args,
             const std::string &bin, const run_options &o,
             std::string *program, std::unique_ptr<arg_file> *file)
{
    std::vector<std::string> words;
    if (!o.on_host && !launcher_of(o).empty()) {
        bool has_bin = false;
        for (std::string w : launcher_of(o)) {
            // Looked for in the word as given, before anything is substituted, since afterwards
            // the mark is gone.
            has_bin = has_bin || w.find("{bin}") != std::string::npos;
            if (w.find("{argfile}") != std::string::npos) {
                *file = std::make_unique<arg_file>(argv0, args);
                w = substitute(w, "{argfile}", (*file)->path);
            }
            words.push_back(substitute(substitute(w, "{name}", argv0),
                                       "{bin}", bin));
        }
        if (!has_bin)
            words.push_back(bin);
        *program = resolve_program(words[0]);
    } else {
        // The executed path and element 0 are separate here, which lets one binary be started as
        // "verit" or as "[".
        words.push_back(argv0);
        *program = bin;
    }
    // Arguments go either into the file or onto the command line, not both.
    if (*file == nullptr)
        words.insert(words.end(), args.begin(), args.end());
    return words;
}

// The case's environment with the launcher's words in place of its own.
static std::vector<std::string>
environment_of(const run_options &o)
{
    if (o.on_host || launcher_of(o).empty())
        return o.env;
    std::vector<std::string> env;
    for (const std::string &e : o.env) {
        // The name keeps its "=", so a launcher's "PATHX=1" does not displace a case's
        // "PATH=/bin": the comparison covers "PATH=" in full.
        size_t eq = e.find('=');
        std::string name = eq == std::string::npos ? e : e.substr(0, eq + 1);
        bool replaced = false;
        for (const std::string &w : launcher_environment())
            replaced = replaced || w.compare(0, name.size(), name) == 0;
        if (!replaced)
            env.push_back(e);
    }
    const std::vector<std::string> &extra = launcher_environment();
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// A text-mode program ends its lines in CR LF: every LF must have its CR,
// which is then taken out, so that the texts compare as on POSIX.
std::string
without_carriage_returns(const std::string &text, const char *stream,
                         const std::string &vector)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the CR directly before an LF is dropped; any other CR stays and shows up in the
        // comparison. "a\r\r\n" becomes "a\r\n".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            ADD_FAILURE() << stream << " of " << vector
                          << " has a line feed without its carriage return";
        plain += text[i];
    }
    return plain;
}

// A short form of a vector for a failure message: long vectors are cut.
std::string
show_vector(const std::string &argv0, const std::vector<std::string> &args)
{
    // A chain of 200,001 elements is shown as its first 12 "and 199989 more".
    constexpr size_t shown = 12;
    if (args.size() <= shown)
        return argv0 + " " + show_args(args);
    std::vector<std::string> head(args.begin(), args.begin() + shown);
    return argv0 + " " + show_args(head) + " and "
           + std::to_string(args.size() - shown) + " more";
}

// Waits for the child for at most the run time limit; then kills it.
// Returns false when it had to be killed.
static bool
wait_bounded(pid_t pid, int *ws)
{
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    double limit = run_time_limit();
    // A pidfd becomes readable when the child ends, so poll() can sleep until then. Where the call
    // fails it gives -1, and the loop falls back to naps.
    int pidfd = (int)syscall(SYS_pidfd_open, pid, 0);
    long nap_ns = 20000;
    for (;;) {
        // The one place that notices a normal end: poll() and the naps merely pass time, and their
        // results are ignored. Zero (still running) and EINTR both fall through to the time check.
        pid_t got = waitpid(pid, ws, WNOHANG);
        if (got == pid)
            break;
        if (got < 0 && errno != EINTR)
            throw std::runtime_error("waitpid failed");
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        double left = limit - (double)(now.tv_sec - start.tv_sec)
                      - (double)(now.tv_nsec - start.tv_nsec) / 1e9;
        if (left <= 0) {
            kill(pid, SIGKILL);
            // The killed child is still reaped, so that no zombie is left behind.
            while (waitpid(pid, ws, 0) < 0 && errno == EINTR)
                ;
            if (pidfd >= 0)
                close(pidfd);
            return false;
        }
        if (pidfd >= 0) {
            struct pollfd pfd = {pidfd, POLLIN, 0};
            // The added millisecond rounds up: with 0.4 ms left the product truncates to 0, and a
            // zero timeout would make the loop spin.
            poll(&pfd, 1, (int)(left * 1000) + 1);
        } else {
            // No pidfd: poll the child with naps that grow to 10 ms.
            struct timespec nap = {0, nap_ns};
            nanosleep(&nap, nullptr);
            // Naps double from 20 µs: the ninth lasts 5.12 ms, and the tenth would be 10.24 ms and
            // is cut to 10 ms. Short runs are noticed quickly, long ones cost little.
            nap_ns = nap_ns * 2 > 10000000 ? 10000000 : nap_ns * 2;
        }
    }
    if (pidfd >= 0)
        close(pidfd);
    return true;
}

static std::string
slurp(FILE *f)
{
    // The child wrote through a duplicate of this descriptor, which shares its file offset, so the
    // offset stands at the end of the output. The stream is closed below and must not be used by
    // the caller again.
    rewind(f);
    std::string text = read_rest(f);
    fclose(f);
    return text;
}

std::string
command_output(const std::string &command, int &status)
{
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr) {
        status = -1;
        return "";
    }
    std::string text = read_rest(p);
    status = pclose(p);
    return text;
}

// Runs in the forked child, before the execve(). Closing a stream takes precedence over a given
// descriptor, and a given descriptor over the capture file, which then stays empty. The file
// actions in run_here() make the same choices for the other way of starting, so a change here
// belongs there too.
static void
child_setup(const run_options &o, int out_fd, int err_fd, int null_fd)
{
    if (o.close_stdin)
        close(0);
    else
        dup2(null_fd, 0);
    if (o.close_stdout)
        close(1);
    else
        dup2(o.stdout_fd >= 0 ? o.stdout_fd : out_fd, 1);
    if (o.close_stderr)
        close(2);
    else
        dup2(o.stderr_fd >= 0 ? o.stderr_fd : err_fd, 2);
}

run_result
run(const std::vector<std::string> &args, const run_options &o)
{
    return room_runner ? room_runner(args, o) : run_here(args, o);
}

run_result
run_here(const std::vector<std::string> &args, const run_options &o)
{
    std::string program;
    std::unique_ptr<arg_file> file;
    // argv points into these strings and envp into those of env, so neither vector may change
    // before the child is started.
    std::vector<std::string> words =
        command_line(o.argv0, args, o.bin.empty() ? verit_path() : o.bin, o,
                     &program, &file);
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment_of(o);
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    FILE *out = tmpfile();
    FILE *err = tmpfile();
    int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (!out || !err || null_fd < 0)
        throw std::runtime_error("cannot make capture files");
    // The child gets them as its stdout and stderr only: a launcher started
    // with those closed must not find the files open under other numbers.
    fcntl(fileno(out), F_SETFD, FD_CLOEXEC);
    fcntl(fileno(err), F_SETFD, FD_CLOEXEC);

    pid_t pid;
    // These four settings need code run between fork() and execve(); all other runs take
    // posix_spawn(). The two report a failed start differently: posix_spawn() leads to an
    // exception, while the forked child exits with 125, 126 or 127, which arrives as an ordinary
    // status.
    if (o.uid != (uid_t)-1 || !o.cwd.empty() || o.ignore_sigpipe
        || o.stack_limit) {
        pid = fork();
        if (pid == 0) {
            child_setup(o, fileno(out), fileno(err), null_fd);
            // An ignored signal stays ignored across execve(), which is how the setting reaches
            // the program.
            if (o.ignore_sigpipe)
                signal(SIGPIPE, SIG_IGN);
            struct rlimit stack;
            // getrlimit() fills in the hard limit, so that only the soft one changes. On Linux the
            // soft limit at execve() also bounds the space for arguments and environment, so a
            // small one shortens the vectors that can be passed.
            if (o.stack_limit && getrlimit(RLIMIT_STACK, &stack) == 0) {
                stack.rlim_cur = o.stack_limit;
                setrlimit(RLIMIT_STACK, &stack);
            }
            // Done before the change of user, so the directory is entered with the test's own
            // rights.
            if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0)
                _exit(125);
            // The order matters: once setuid() has given up root, the process may no longer change
            // its groups.
            if (o.uid != (uid_t)-1
                && (setgroups(0, nullptr) != 0 || setgid(o.gid) != 0
                    || setuid(o.uid) != 0))
                _exit(126);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    } else {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        if (o.close_stdin)
            posix_spawn_file_actions_addclose(&fa, 0);
        else
            posix_spawn_file_actions_adddup2(&fa, null_fd, 0);
        if (o.close_stdout)
            posix_spawn_file_actions_addclose(&fa, 1);
        else
            posix_spawn_file_actions_adddup2(
                &fa, o.stdout_fd >= 0 ? o.stdout_fd : fileno(out), 1);
        if (o.close_stderr)
            posix_spawn_file_actions_addclose(&fa, 2);
        else
            posix_spawn_file_actions_adddup2(
                &fa, o.stderr_fd >= 0 ? o.stderr_fd : fileno(err), 2);
        // Signals the test runner ignores must not stay ignored in verit.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        int rc = posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(),
                             envp.data());
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&fa);
        // posix_spawn() returns its error instead of setting errno. A vector too long for the
        // kernel ends up here, which is what tests expecting std::runtime_error from run() rely
        // on.
        if (rc != 0)
            throw std::runtime_error("cannot start verit");
    }
    close(null_fd);

    run_result r;
    r.name = o.argv0;
    int ws = 0;
    if (!wait_bounded(pid, &ws)) {
        // The rest of the test would only wait as long again: end it here,
        // naming the run.
        fclose(out);
        fclose(err);
        throw std::runtime_error("killed after "
                                 + std::to_string((int)run_time_limit())
                                 + " s without an end: "
                                 + show_vector(o.argv0, args));
    }
    // Just one field is set and the other keeps its default: an exit with 1 gives status 1 and
    // signal 0, a death by SIGKILL gives status -1 and signal 9.
    if (WIFEXITED(ws))
        r.status = WEXITSTATUS(ws);
    else if (WIFSIGNALED(ws))
        r.signal = WTERMSIG(ws);
    r.out = slurp(out);
    r.err = slurp(err);
    // A program started on the host is not the target's, so its line ends are not held to the
    // target's rule.
    if (target_writes_crlf() && !o.on_host && !o.keep_line_ends) {
        r.out = without_carriage_returns(r.out, "stdout",
                                         show_vector(o.argv0, args));
        r.err = without_carriage_returns(r.err, "stderr",
                                         show_vector(o.argv0, args));
    }
    return r;
}

run_result
run_as(const std::string &argv0, const std::vector<std::string> &args)
{
    run_options o;
    o.argv0 = argv0;
    return run(args, o);
}

std::string
show_args(const std::vector<std::string> &args)
{
    std::string s = "[";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            s += ", ";
        s += '"';
        // Unsigned, so that bytes from 0x80 up do not turn negative: 0xc3 prints as \xc3 and a tab
        // as \x09.
        for (unsigned char c : args[i]) {
            if (c < 0x20 || c >= 0x7f) {
                char hex[8];
                snprintf(hex, sizeof hex, "\\x%02x", c);
                s += hex;
            } else {
                s += (char)c;
            }
        }
        s += '"';
    }
    return s + "]";
}

bool
on_path(const char *program)
{
    return !find_on_path(program).empty();
}
