// The spawn helper of the process tests.
#include "run.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

#ifndef VERIT_BIN
#error "VERIT_BIN must name the binary under test"
#endif

const char *
verit_path()
{
    const char *env = getenv("VERIT_TEST_BIN");
    return env && *env ? env : VERIT_BIN;
}

static std::string
slurp(FILE *f)
{
    std::string text;
    rewind(f);
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    fclose(f);
    return text;
}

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
        dup2(err_fd, 2);
}

run_result
run(const std::vector<std::string> &args, const run_options &o)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(o.argv0.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : o.env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    FILE *out = tmpfile();
    FILE *err = tmpfile();
    int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (!out || !err || null_fd < 0)
        throw std::runtime_error("cannot make capture files");

    pid_t pid;
    if (o.uid != (uid_t)-1 || !o.cwd.empty() || o.ignore_sigpipe
        || o.stack_limit) {
        pid = fork();
        if (pid == 0) {
            child_setup(o, fileno(out), fileno(err), null_fd);
            if (o.ignore_sigpipe)
                signal(SIGPIPE, SIG_IGN);
            struct rlimit stack;
            if (o.stack_limit && getrlimit(RLIMIT_STACK, &stack) == 0) {
                stack.rlim_cur = o.stack_limit;
                setrlimit(RLIMIT_STACK, &stack);
            }
            if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0)
                _exit(125);
            if (o.uid != (uid_t)-1
                && (setgroups(0, nullptr) != 0 || setgid(o.gid) != 0
                    || setuid(o.uid) != 0))
                _exit(126);
            execve(verit_path(), argv.data(), envp.data());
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
            posix_spawn_file_actions_adddup2(&fa, fileno(err), 2);
        // Signals the test runner ignores must not stay ignored in verit.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        int rc = posix_spawn(&pid, verit_path(), &fa, &attr, argv.data(),
                             envp.data());
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0)
            throw std::runtime_error("cannot start verit");
    }
    close(null_fd);

    run_result r;
    int ws;
    while (waitpid(pid, &ws, 0) < 0)
        ;
    if (WIFEXITED(ws))
        r.status = WEXITSTATUS(ws);
    else if (WIFSIGNALED(ws))
        r.signal = WTERMSIG(ws);
    r.out = slurp(out);
    r.err = slurp(err);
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
    const char *path = getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}
