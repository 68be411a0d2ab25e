// run() for verit.exe under DOS. A DOSBox session costs some 0.7 s and a
// run inside it well under a millisecond, so the suite's runs are made
// ahead: the tests are run once to collect every case they ask for
// (VERIT_DOS_RECORD), DOSBox runs them all in two sessions, and the tests
// proper then find each outcome by its case (VERIT_DOS_STATE). A case not
// made ahead gets a session of its own.
// SPDX-License-Identifier: ISC
#include "run_dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include <gtest/gtest.h>

#include "session/fixture.h"

// What the build names; the environment may name others.
#ifndef VERIT_DOS_STATE_BUILT
#define VERIT_DOS_STATE_BUILT ""
#endif
#ifndef VERIT_DOS_LAUNCH_BUILT
#define VERIT_DOS_LAUNCH_BUILT ""
#endif
#ifndef VERIT_DOSBOX_BUILT
#define VERIT_DOSBOX_BUILT "dosbox"
#endif

namespace {

std::string
state_dir()
{
    return path_setting("VERIT_DOS_STATE", VERIT_DOS_STATE_BUILT);
}

// One word of CMDLINE: quoted, so that no blank splits it and no "@", "*"
// or "?" in it is expanded; a backslash before a quote would escape it,
// so the trailing ones follow the closing quote.
std::string
quote_word(const std::string &word)
{
    size_t end = word.size();
    while (end > 0 && word[end - 1] == '\\')
        --end;
    std::string q = "\"";
    for (size_t i = 0; i < end; ++i) {
        if (word[i] == '"')
            q += '\\';
        q += word[i];
    }
    q += '"';
    q.append(word.size() - end, '\\');
    return q;
}

std::string
hex32(uint32_t v)
{
    char text[9];
    snprintf(text, sizeof text, "%08X", v);
    return text;
}

// A program of this machine that a case starts: kept under a name made
// of its content, in the state's folder the sessions copy it from.
std::string
host_program(const std::string &path)
{
    if (access(path.c_str(), R_OK) != 0)
        throw std::runtime_error("DOS: cannot read " + path);
    const std::string bytes = read_file(path);
    uint32_t hash = 2166136261u;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 16777619u;
    std::string ext;
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && path.find('/', dot) == std::string::npos)
        for (char c : path.substr(dot, 4))
            ext += (char)(c >= 'a' && c <= 'z' ? c - 32 : c);
    const std::string name = hex32(hash) + ext;
    const std::string dir = state_dir() + "/host";
    mkdir(dir.c_str(), 0755);
    const std::string kept = dir + "/" + name;
    struct stat st;
    if (stat(kept.c_str(), &st) != 0) {
        FILE *out = fopen(kept.c_str(), "wb");
        if (out == nullptr
            || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()
            || fclose(out) != 0)
            throw std::runtime_error("DOS: cannot keep " + kept);
    }
    return dos_host_folder + name;
}

bool
is_empty_folder(const std::string &path)
{
    DIR *d = opendir(path.c_str());
    if (d == nullptr)
        return false;
    bool empty = true;
    while (dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            empty = false;
    closedir(d);
    return empty;
}

bool
same_device(const struct stat &st, const char *device)
{
    struct stat dev;
    return stat(device, &dev) == 0 && S_ISCHR(dev.st_mode)
           && dev.st_rdev == st.st_rdev;
}

// Where the descriptor a case gives as stdout takes it under DOS.
dos_stream
stdout_of(int fd, std::string *path)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        throw std::runtime_error("DOS: stdout is no open descriptor");
    if (S_ISREG(st.st_mode) && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        // A handle that cannot write: one on a file of the session's own.
        *path = std::string("C:\\") + dos_fixture::drive_c_file;
        return dos_stream::read_only;
    }
    if (S_ISREG(st.st_mode))
        return dos_stream::capture;  // written to the file afterwards
    if (same_device(st, "/dev/null"))
        return dos_stream::nul;
    if (same_device(st, "/dev/full")) {
        *path = "B:\\FULL.TXT";
        return dos_stream::append;
    }
    if (isatty(fd))
        return dos_stream::console;
    throw std::runtime_error("DOS has no pipes, and no other device to "
                             "give as stdout");
}

dos_case
case_of(const std::vector<std::string> &args, const run_options &o,
        const dos_options &d)
{
    if (o.uid != (uid_t)-1 || o.stack_limit || o.ignore_sigpipe)
        throw std::runtime_error("DOS has no users, stack limits or "
                                 "signals to set for a run");
    dos_case c;
    c.program = !d.program.empty() ? d.program
                : !o.bin.empty()   ? host_program(o.bin)
                                   : dos_verit_path;
    c.cwd = d.cwd;
    if (c.cwd.empty()) {
        // Only an empty folder has its like on DOS's side.
        if (!o.cwd.empty() && !is_empty_folder(o.cwd))
            throw std::runtime_error("DOS: runs in a folder of this "
                                     "machine need it empty: " + o.cwd);
        c.cwd = dos_empty_folder;
    }
    for (const std::string &e : o.env)
        c.env += e + '\0';
    if (d.tail) {
        c.tail = *d.tail;
        c.tail_length = d.tail_length;
    } else {
        c.env += "CMDLINE=" + dos_command_line(o.argv0, args) + '\0';
        // The tail's length says that CMDLINE holds the line; what fits of
        // the arguments goes in the tail as well.
        c.tail_length = 0x7f;
        for (const std::string &a : args)
            c.tail += " " + quote_word(a);
        c.tail = c.tail.substr(0, 126);
    }
    c.in = o.close_stdin       ? dos_stream::closed
           : d.stdin_console ? dos_stream::console
                             : dos_stream::nul;
    if (o.close_stdout) {
        c.out = dos_stream::closed;
    } else if (!d.stdout_file.empty()) {
        c.out = dos_stream::file;
        c.out_path = d.stdout_file;
    } else if (o.stdout_fd >= 0) {
        c.out = stdout_of(o.stdout_fd, &c.out_path);
    }
    c.err = o.close_stderr ? dos_stream::closed : dos_stream::capture;
    c.trace = d.trace;
    c.long_names = d.long_names;
    c.long_names_12h = d.long_names_12h;
    c.no_environment = d.no_environment;
    c.stack = true;
    c.critical = d.critical;
    c.dos_version = d.dos_version;
    c.bed = d.bed;
    return c;
}

// The outcomes made ahead, read once; those made since by this process.
std::mutex kept_lock;
std::unordered_map<std::string, dos_outcome> *kept = nullptr;
std::unordered_set<std::string> recorded;

dos_setup
setup_here()
{
    dos_setup setup;
    setup.dosbox = path_setting("VERIT_DOSBOX", VERIT_DOSBOX_BUILT);
    setup.verit_exe = verit_path();
    setup.launch_exe =
        path_setting("VERIT_DOS_LAUNCH", VERIT_DOS_LAUNCH_BUILT);
    setup.host_files = state_dir() + "/host";
    setup.stall_limit = run_time_limit();
    setup.sessions = 1;
    return setup;
}

// The outcomes made ahead, if they were made with this verit.exe and this
// launcher; read on first use.
std::unordered_map<std::string, dos_outcome> &
kept_outcomes()
{
    if (kept == nullptr) {
        kept = new std::unordered_map<std::string, dos_outcome>;
        std::string dir = state_dir();
        if (!dir.empty()
            && read_file(dir + "/stamp") == dos_build_stamp(setup_here()))
            *kept = load_outcomes(dir + "/results.bin");
    }
    return *kept;
}

// The outcome made ahead for the case of RECORD.
const dos_outcome *
find_kept(const std::string &record)
{
    auto found = kept_outcomes().find(record);
    return found == kept->end() ? nullptr : &found->second;
}

dos_outcome
outcome_of(const dos_case &c, const std::string &record)
{
    std::lock_guard<std::mutex> hold(kept_lock);
    if (const dos_outcome *o = find_kept(record))
        return *o;
    if (dos_recording()) {
        if (recorded.insert(record).second)
            append_record(getenv("VERIT_DOS_RECORD"), record);
        dos_outcome stand_in;
        stand_in.kind = dos_outcome::ran;
        stand_in.status = 0;
        return stand_in;
    }
    dos_outcome o = run_dos_cases({c}, setup_here())[0];
    (*kept)[record] = o;
    return o;
}

std::string
shown(const std::vector<std::string> &args, const run_options &o,
      const dos_options &d)
{
    if (d.tail)
        return d.program + " with the tail " + show_args({*d.tail});
    return show_vector(o.argv0, args);
}

// Every run of verit.exe is a case of a session. A program of this machine
// started on purpose runs here, but not while the cases are being
// collected: then it gives nothing.
run_result
run_for_the_suite(const std::vector<std::string> &args, const run_options &o)
{
    if (target_is_dos() && !o.on_host)
        return run_dos(args, o);
    if (dos_recording())
        return {};
    return run_here(args, o);
}

const bool runner_given = [] {
    use_runner(run_for_the_suite);
    return true;
}();

} // namespace

void
skip_without_dosbox_x()
{
    const std::string why = dosbox_x_missing();
    if (why.empty())
        return;
    const char *ci = getenv("CI");
    if (ci != nullptr && strcmp(ci, "true") == 0)
        FAIL() << why << " (CI must run the DOSBox-X tests)";
    GTEST_SKIP() << why;
}

bool
dos_recording()
{
    const char *file = getenv("VERIT_DOS_RECORD");
    return file != nullptr && *file != '\0';
}

std::vector<dos_stack_run>
dos_stack_runs()
{
    std::lock_guard<std::mutex> hold(kept_lock);
    std::vector<dos_stack_run> runs;
    for (const auto &[record, o] : kept_outcomes()) {
        dos_case c = decode_case(record);
        // The launcher finds the child's stack where DOSBox 0.74's DOS
        // puts it; DOSBox-X's puts it elsewhere, unmeasured.
        if (o.kind != dos_outcome::ran || c.program != dos_verit_path
            || !c.bed.empty())
            continue;
        // The vector as CMDLINE passes it, else the tail as typed.
        size_t at = (std::string(1, '\0') + c.env).find("\0CMDLINE=", 0, 9);
        std::string shown =
            at == std::string::npos
                ? "the tail " + show_args({c.tail})
                : c.env.substr(at + 8, c.env.find('\0', at) - at - 8);
        if (shown.size() > 200)
            shown = shown.substr(0, 200) + "...";
        runs.push_back({o.stack_depth, shown + " in " + c.cwd});
    }
    return runs;
}

int
dos_stack_depth(const std::vector<std::string> &args, const run_options &o,
                const dos_options &d)
{
    dos_case c = case_of(args, o, d);
    return outcome_of(c, encode_case(c)).stack_depth;
}

std::string
dos_command_line(const std::string &argv0,
                 const std::vector<std::string> &args)
{
    std::string line = quote_word(argv0);
    for (const std::string &a : args)
        line += " " + quote_word(a);
    return line;
}

dos_result
run_dos(const std::vector<std::string> &args, const run_options &o,
        const dos_options &d)
{
    dos_case c = case_of(args, o, d);
    dos_outcome got = outcome_of(c, encode_case(c));
    if (got.kind != dos_outcome::ran)
        throw std::runtime_error("DOS: " + got.note + ": "
                                 + shown(args, o, d));
    dos_result r;
    r.status = got.end_type == 0 ? got.status : -1;
    r.signal = got.end_type;  // a run ended by Ctrl-C or a critical error
    r.out = got.out;
    r.err = got.err;
    r.calls = dos_trace_calls(got.trace);
    r.calls_cut = got.trace_cut;
    r.searches_left_open = got.searches_left_open;
    r.critical_errors = got.critical_errors;
    r.critical_answer = got.critical_answer;
    r.critical_reached_parent = got.critical_reached_launcher;
    r.critical_handler_back = got.critical_vector_kept;
    if (!o.keep_line_ends) {
        const std::string shown_run = shown(args, o, d);
        r.out = without_carriage_returns(r.out, "stdout", shown_run);
        r.err = without_carriage_returns(r.err, "stderr", shown_run);
    }
    if (o.stdout_fd >= 0 && c.out == dos_stream::capture) {
        // The bytes as the program wrote them, into the file given.
        if (write(o.stdout_fd, got.out.data(), got.out.size())
            != (ssize_t)got.out.size())
            throw std::runtime_error("DOS: cannot write the run's stdout");
        r.out.clear();
    }
    return r;
}

// The run with D, handed to ALSO, then as a row's check takes it.
static run_result
run_checked(const std::vector<std::string> &args, const run_options &o,
            const dos_options &d, const dos_check &also)
{
    dos_result r = run_dos(args, o, d);
    if (also)
        also(r);
    return r;
}

row_runner
under_dos(const dos_options &d, const dos_check &also)
{
    return [d, also](const std::vector<std::string> &args,
                     const run_options &o) {
        return run_checked(args, o, d, also);
    };
}

row_runner
typed_tail(const dos_options &d, const dos_check &also)
{
    return [d, also](const std::vector<std::string> &args,
                     const run_options &o) {
        if (args.size() != 1)
            throw std::logic_error("a tail's row has one argument, the "
                                   "tail: " + show_args(args));
        dos_options typed = d;
        typed.tail = args[0];
        return run_checked({}, o, typed, also);
    };
}
