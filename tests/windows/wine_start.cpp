// The Windows tests' runner: verit.exe started by Wine itself where that
// passes the run as the launcher would, at the cost of one Windows process
// instead of two; and a Wine prefix, so a wineserver, per test process.
// SPDX-License-Identifier: ISC
#include "wine_start.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sched.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <stdexcept>

#include "support.h"
#include "target.h"
#include "windows_fixture.h"

#ifndef VERIT_TEST_WINE
#error "VERIT_TEST_WINE must name Wine's loader"
#endif
#ifndef VERIT_TEST_WINEPREFIX
#error "VERIT_TEST_WINEPREFIX must name the prefix the build makes"
#endif
#ifndef VERIT_TEST_WINESERVER
#error "VERIT_TEST_WINESERVER must name Wine's server"
#endif
#ifndef VERIT_TEST_WINE_SLOTS
#error "VERIT_TEST_WINE_SLOTS must name the folder of the further prefixes"
#endif

namespace {

// The longest command line a direct start is given, counted as Wine may
// quote it: clear of the 32767 units where Windows stops, which the
// launcher's runs meet as a real system does.
constexpr size_t direct_line_max = 30000;

std::string
absolute(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr)
        throw std::runtime_error("cannot read the working directory");
    return std::string(here) + "/" + path;
}

// The locale the C library gives for the environment ENV: LC_ALL, else
// LC_CTYPE, else LANG, else "C".
std::string
ctype_locale(const std::vector<std::string> &env)
{
    for (const char *name : {"LC_ALL=", "LC_CTYPE=", "LANG="})
        for (const std::string &e : env)
            if (e.compare(0, strlen(name), name) == 0
                && e.size() > strlen(name))
                return e.substr(strlen(name));
    return "C";
}

// Whether Wine reads the Unix arguments in UTF-8 there: a locale this
// machine has, of that character set.
bool
utf8_locale(const std::string &name)
{
    static std::map<std::string, bool> known;
    auto found = known.find(name);
    if (found != known.end())
        return found->second;
    bool utf8 = false;
    if (locale_t l = newlocale(LC_CTYPE_MASK, name.c_str(), (locale_t)0)) {
        utf8 = strcmp(nl_langinfo_l(CODESET, l), "UTF-8") == 0;
        freelocale(l);
    }
    return known[name] = utf8;
}

// Whether TEXT is UTF-8 of code points alone: none overlong, no surrogate,
// none past U+10FFFF.
bool
strict_utf8(const std::string &text)
{
    const unsigned char *p = (const unsigned char *)text.data();
    const unsigned char *end = p + text.size();
    while (p < end) {
        unsigned cp = *p++;
        int more = cp < 0x80                 ? 0
                   : cp >= 0xc2 && cp < 0xe0 ? 1
                   : cp >= 0xe0 && cp < 0xf0 ? 2
                   : cp >= 0xf0 && cp < 0xf5 ? 3
                                             : -1;
        if (more < 0 || end - p < more)
            return false;
        if (more > 0)
            cp &= 0x3fu >> more;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xc0) != 0x80)
                return false;
            cp = cp << 6 | (*p & 0x3fu);
        }
        if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000)
            || cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000))
            return false;
    }
    return true;
}

// The copy "[.exe" that the build puts beside verit.exe, where it is one:
// a direct start of the bracket form runs it.
const std::string &
bracket_copy()
{
    static const std::string copy = [] {
        const std::string bin = absolute(verit_path());
        const std::string path = bin.substr(0, bin.rfind('/') + 1) + "[.exe";
        const std::string bytes = read_file(path);
        return !bytes.empty() && bytes == read_file(bin) ? path
                                                         : std::string();
    }();
    return copy;
}

// The prefix SLOT of the pool, made from the build's one (the fixture
// wine_prefix's): its registry copied, its drive C: and its devices
// shared. Made anew when Wine has updated the build's prefix since.
std::string
pooled_prefix(int slot)
{
    const std::string model = VERIT_TEST_WINEPREFIX;
    const std::string prefix =
        std::string(VERIT_TEST_WINE_SLOTS) + "/prefix-" + std::to_string(slot);
    const std::string stamp = read_file(model + "/.update-timestamp");
    char link[4096];
    ssize_t n = readlink((prefix + "/drive_c").c_str(), link, sizeof link);
    if (!stamp.empty() && read_file(prefix + "/.update-timestamp") == stamp
        && n > 0 && std::string(link, (size_t)n) == model + "/drive_c")
        return prefix;
    const std::string made = prefix + ".new";
    remove_tree(made);
    make_folder(made);
    make_folder(made + "/dosdevices");
    for (const char *file : {"system.reg", "user.reg", "userdef.reg"})
        copy_file(model + "/" + file, made + "/" + file);
    make_link(model + "/drive_c", made + "/drive_c");
    if (DIR *devices = opendir((model + "/dosdevices").c_str())) {
        while (struct dirent *d = readdir(devices)) {
            n = readlink((model + "/dosdevices/" + d->d_name).c_str(), link,
                         sizeof link);
            if (n > 0)
                make_link(std::string(link, (size_t)n),
                          made + "/dosdevices/" + d->d_name);
        }
        closedir(devices);
    }
    // Last, as the sign that the rest is there.
    copy_file(model + "/.update-timestamp", made + "/.update-timestamp");
    remove_tree(prefix);
    if (rename(made.c_str(), prefix.c_str()) != 0)
        throw std::runtime_error("cannot make the Wine prefix " + prefix);
    return prefix;
}

// A slot of the pool for this process, held by a lock until it ends: a
// free one, else one to wait for. There are twice as many as processors to
// run on (or VERIT_TEST_WINE_POOL): a run waits on its wineserver much of
// its time, and parallel test processes must not queue at one server.
std::string
claim_prefix()
{
    const std::string slots = VERIT_TEST_WINE_SLOTS;
    make_folder(slots);
    cpu_set_t set;
    int count = sched_getaffinity(0, sizeof set, &set) == 0
                    ? 2 * CPU_COUNT(&set)
                    : 1;
    if (const char *pool = getenv("VERIT_TEST_WINE_POOL"))
        count = atoi(pool);
    if (count < 1)
        count = 1;
    auto lock = [&slots](int slot, int how) {
        const std::string path = slots + "/" + std::to_string(slot) + ".lock";
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot open " + path);
        if (flock(fd, how) == 0)
            return true;  // the descriptor stays open, and the lock held
        close(fd);
        return false;
    };
    int slot = 0;
    while (slot < count && !lock(slot, LOCK_EX | LOCK_NB))
        ++slot;
    if (slot == count) {
        slot = (int)(getpid() % count);
        if (!lock(slot, LOCK_EX))
            throw std::runtime_error("cannot lock a Wine prefix");
    }
    // Without a registry to copy (a prefix Wine has not finished), the
    // build's prefix serves.
    if (slot == 0
        || read_file(std::string(VERIT_TEST_WINEPREFIX) + "/system.reg")
               .empty())
        return VERIT_TEST_WINEPREFIX;
    return pooled_prefix(slot);
}

// Seconds the prefix's wineserver stays after its last program: past the
// gaps between one test process and the next, which would else start it
// anew, with Wine's services, at half a second or more each time.
constexpr const char *server_stays = "-p30";

// PROGRAM with ARGS in the environment ENV, its standard streams on
// /dev/null; its exit status, or -1.
int
spawn_quietly(const std::string &program,
              const std::vector<std::string> &args,
              const std::vector<std::string> &env)
{
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    for (int fd = 0; fd < 3; ++fd)
        posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", O_RDWR, 0);
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(),
                    envp.data())
        == 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            ;
    posix_spawn_file_actions_destroy(&fa);
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Start the wineserver of the environment ENV to stay so, unless one runs
// there already (which exits with 2). A server started here gets its
// first program at once, with no stream of the tests': Wine's services,
// which that program starts and which live as long as the server, hold
// none open (ctest would wait for a stream of its own to close).
void
keep_server(const std::vector<std::string> &env)
{
    std::string server = VERIT_TEST_WINESERVER;
    if (server.find('/') == std::string::npos)
        server = find_on_path(server);
    if (!server.empty() && spawn_quietly(server, {server_stays}, env) == 0)
        spawn_quietly(VERIT_TEST_WINE, {absolute(verit_path())}, env);
}

// The launcher's environment with this process's prefix in it, and its
// server started.
void
use_own_prefix()
{
    std::vector<std::string> env;
    for (const std::string &e : launcher_environment())
        if (e.compare(0, 11, "WINEPREFIX=") != 0)
            env.push_back(e);
    env.push_back("WINEPREFIX=" + wine_prefix());
    use_launcher_environment(env);
    keep_server(env);
}

run_result
run_in_wine(const std::vector<std::string> &args, const run_options &o)
{
    if (!target_is_windows() || o.on_host)
        return run_here(args, o);
    static const bool own_prefix = (use_own_prefix(), true);
    (void)own_prefix;
    const std::string program = direct_program(args, o);
    if (program.empty())
        return run_here(args, o);
    run_options direct = o;
    direct.bin = program;
    direct.launcher = {VERIT_TEST_WINE, "{bin}"};
    run_result r = run_here(args, direct);
    // Wine gives the program its full name on drive Z: as element 0.
    r.name = windows_path(program);
    return r;
}

const bool runner_given = [] {
    use_runner(run_in_wine);
    return true;
}();

} // namespace

const std::string &
wine_prefix()
{
    static const std::string prefix = claim_prefix();
    return prefix;
}

bool
wine_passes(const std::string &word, const std::vector<std::string> &env)
{
    bool ascii = true;
    for (unsigned char c : word)
        ascii = ascii && c < 0x80;
    // Anything else Wine takes in the locale's character set, and outside
    // UTF-8 it has no form for every byte.
    return ascii || (utf8_locale(ctype_locale(env)) && strict_utf8(word));
}

std::string
direct_program(const std::vector<std::string> &args, const run_options &o)
{
    // The binary under test, with its standard streams as a plain run has
    // them, under a name whose form alone matters.
    if (!target_is_windows() || o.on_host || !o.any_name || !o.bin.empty()
        || !o.launcher.empty() || o.stdout_fd >= 0 || o.stderr_fd >= 0
        || o.close_stdout || o.close_stderr || o.close_stdin
        || o.uid != (uid_t)-1 || o.ignore_sigpipe || o.stack_limit)
        return "";
    std::string program;
    if (o.argv0 == "verit")
        program = absolute(verit_path());
    else if (o.argv0 == "[")
        program = bracket_copy();
    if (program.empty() || !wine_passes(program, o.env))
        return "";
    // Each word at its longest quoted, with its blank.
    size_t line = 2 * program.size() + 3;
    for (const std::string &a : args) {
        if (!wine_passes(a, o.env))
            return "";
        line += 2 * a.size() + 3;
    }
    return line <= direct_line_max ? program : "";
}
