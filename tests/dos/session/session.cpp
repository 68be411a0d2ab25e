// The DOSBox sessions of the DOS tests: each case is a record of the file
// the DOS launcher reads, the sessions run at once on drives of their own,
// and a session that stops finishing cases is ended and its hung case
// named, while the cases after it go on in a new session.
// SPDX-License-Identifier: ISC
#include "session.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <unordered_set>

#include "fixture.h"

namespace {

// ---- The launcher's records ----
//
// A case: u16 size of the head, u16 size of the environment block, then
// the head: the three stream modes (stdin, stdout, stderr), flags (bit 0:
// close the marker file afterwards; bit 1: trace the DOS calls; bit 3: A:
// a long-name volume; bit 4: measure the stack of the run; bit 5: a search
// in a missing folder there answers 12h; bit 6: no environment), u16 runs
// in a row, the tail's length byte, the size of its text and the text,
// then the program, the working directory, the stdout file, the name
// that meets critical errors and the DOS version to report, each ended by
// NUL; then
// the environment block, ended by an empty string. Numbers are
// little-endian. A result: u16 EXEC's DOS error (0: started), u16 the exit
// code word of AH=4Dh, u32 the ends of the capture files of stdout and
// stderr after the case, u16 the size of its trace in TRACE.BIN (after
// those of the cases before it), u16 flags (bit 0: the trace was cut
// short; with a critical name, bit 1: the launcher's INT 24h handler was
// reached, bit 2: its vector was back after the run, bits 4-7: the
// critical errors raised, bits 8-15: the answer to the last; bit 3:
// long-name searches were left open), u16 the bytes below SP the stack
// reached (FFFFh: not known). A trace holds, for each call, u16 AX, then
// 0, or 1 and the name the call was given, ended by NUL.

constexpr size_t result_size = 18;
constexpr unsigned case_marker = 1, case_traced = 2, case_long_names = 8,
                   case_stack = 16, case_long_names_12h = 32,
                   case_no_environment = 64;
constexpr unsigned stack_unknown = 0xffff;
constexpr unsigned trace_was_cut = 1, searches_left_open = 8;
constexpr unsigned critical_reached_launcher = 2, critical_vector_kept = 4;

void
put16(std::string &s, unsigned v)
{
    s += (char)(v & 0xff);
    s += (char)(v >> 8 & 0xff);
}

unsigned
get16(const std::string &s, size_t at)
{
    return (unsigned char)s[at] | (unsigned)(unsigned char)s[at + 1] << 8;
}

unsigned long
get32(const std::string &s, size_t at)
{
    return get16(s, at) | (unsigned long)get16(s, at + 2) << 16;
}

std::string
take_string(const std::string &s, size_t &at)
{
    size_t end = s.find('\0', at);
    if (end == std::string::npos)
        throw std::runtime_error("a case record without its strings");
    std::string text = s.substr(at, end - at);
    at = end + 1;
    return text;
}

// ---- The FAT images, made by this machine's tools ----

// Run one of mtools or dosfstools to its end; throw, with what it said,
// when it fails.
void
tool(const std::vector<std::string> &args, const std::string &log)
{
    // Each by the path the configure found, as PATH may not lead there.
    static const char *const found[][2] = {
        {"mkfs.fat", VERIT_MKFS_FAT}, {"mcopy", VERIT_MCOPY},
        {"mattrib", VERIT_MATTRIB},   {"mmd", VERIT_MMD},
        {"mdir", VERIT_MDIR}};
    std::vector<std::string> command = args;
    for (const auto &tool_path : found)
        if (command[0] == tool_path[0])
            command[0] = tool_path[1];
    // The image's times are the host's times read in UTC, as given.
    std::string error;
    pid_t pid = start_program(command, {"TZ=UTC", "MTOOLS_SKIP_CHECK=1",
                             "PATH=/usr/sbin:/usr/bin:/sbin:/bin"},
                      log, &error);
    if (pid < 0 || wait_program(pid) != 0) {
        std::string line;
        for (const std::string &a : args)
            line += a + " ";
        throw std::runtime_error("making the DOS drives failed: " + line
                                 + (error.empty() ? read_file(log) : error));
    }
}

// The time of an entry as seconds since 1970, read as UTC.
time_t
entry_time(const char *text)
{
    struct tm tm = {};
    if (text == nullptr)
        text = "2024-06-01 12:00:00";
    if (sscanf(text, "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon,
               &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6)
        throw std::runtime_error(std::string("a bad fixture time: ") + text);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return timegm(&tm);
}

std::string
image_path(const char *dos_path)
{
    std::string p = std::string("::") + dos_path;
    for (char &c : p)
        if (c == '\\')
            c = '/';
    return p;
}

// The fixture image and the full disk, made once in DIR.
void
make_images(const std::string &dir)
{
    const std::string log = dir + "/tools.log";
    const std::string fix = dir + "/FIX.IMG";
    const std::string full = dir + "/FULL.IMG";
    const std::string scratch = dir + "/entry";
    tool({"mkfs.fat", "-C", "-i", "18181818", fix, "1440"}, log);
    // The large files first, at the start of the data area: behind more
    // files, one read of a 24,000-byte file under DOSBox was seen to end
    // after 1,024 bytes, depending on the runs before it.
    for (const dos_fixture::made_entry &e : dos_fixture::made_image) {
        std::string content = e.head;
        for (unsigned i = 0; i < e.count; ++i)
            content += e.unit;
        write_file(scratch, content + e.tail);
        tool({"mcopy", "-i", fix, scratch, image_path(e.path)}, log);
    }
    for (const dos_fixture::entry &e : dos_fixture::fixture_image) {
        if (e.content == nullptr) {
            tool({"mmd", "-i", fix, image_path(e.path)}, log);
        } else {
            write_file(scratch, e.content);
            struct timespec times[2] = {{entry_time(e.time), 0},
                                        {entry_time(e.time), 0}};
            if (utimensat(AT_FDCWD, scratch.c_str(), times, 0) != 0)
                throw std::runtime_error("cannot date " + scratch);
            tool({"mcopy", "-m", "-i", fix, scratch, image_path(e.path)},
                 log);
        }
        if (*e.attributes)
            tool({"mattrib", "-i", fix, e.attributes, image_path(e.path)},
                 log);
    }
    // The full disk: one file as large as its free space, whose last
    // cluster is full, so that any byte more needs a cluster there is not.
    tool({"mkfs.fat", "-C", "-i", "18181819", "-s", "1", full, "160"}, log);
    const std::string listing = dir + "/free.txt";
    tool({"mdir", "-i", full, "::"}, listing);
    std::string text = read_file(listing);
    size_t at = text.find("bytes free");
    size_t line = text.rfind('\n', at);
    unsigned long free_bytes = 0;
    for (size_t i = line == std::string::npos ? 0 : line; i < at; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            free_bytes = free_bytes * 10 + (unsigned long)(text[i] - '0');
    if (at == std::string::npos || free_bytes == 0)
        throw std::runtime_error("cannot read the free space of " + full
                                 + ": " + text);
    write_file(scratch, std::string(free_bytes, 'f'));
    tool({"mcopy", "-i", full, scratch,
          image_path(dos_fixture::full_file + 2)}, log);
    unlink(scratch.c_str());
}

// ---- One session ----

struct chunk_state {
    const std::vector<dos_case> *cases;
    std::vector<dos_outcome> *outcomes;
    size_t first, end;  // the cases of this chunk
};

// Why the launcher did not run a case: the DOS error of EXEC, or of the
// redirection or change of folder before it (tests/dos/launcher/launch.cpp).
std::string
not_started_note(unsigned error)
{
    const std::string code = " (DOS error " + std::to_string(error & 0xff)
                             + ")";
    switch (error >> 8) {
    case 1:
        return "its standard handles could not be set" + code;
    case 2:
        return "its working folder could not be entered" + code;
    case 3:
        return "the launcher could not read so large a case";
    default:
        return "EXEC refused it" + code
               + (error == 10  ? ": an environment over 32 KiB"
                  : error == 8 ? ": not enough memory"
                  : error == 2 ? ": no such program"
                               : "");
    }
}

// The outcomes of cases [first, first + count) from a session's files.
size_t
read_outcomes(const std::string &drive, chunk_state &st)
{
    std::string results = read_file(drive + "/RESULTS.BIN");
    std::string out = read_file(drive + "/OUT.BIN");
    std::string err = read_file(drive + "/ERR.BIN");
    std::string trace = read_file(drive + "/TRACE.BIN");
    size_t done = results.size() / result_size;
    if (done > st.end - st.first)
        done = st.end - st.first;
    unsigned long out_at = 0, err_at = 0;
    size_t trace_at = 0;
    for (size_t k = 0; k < done; ++k) {
        size_t at = k * result_size;
        dos_outcome &o = (*st.outcomes)[st.first + k];
        unsigned exec_error = get16(results, at);
        unsigned word = get16(results, at + 2);
        unsigned long out_end = get32(results, at + 4);
        unsigned long err_end = get32(results, at + 8);
        size_t trace_size = get16(results, at + 12);
        unsigned flags = get16(results, at + 14);
        unsigned depth = get16(results, at + 16);
        o.stack_depth = depth == stack_unknown ? -1 : (int)depth;
        o.trace_cut = flags & trace_was_cut;
        o.critical_reached_launcher = flags & critical_reached_launcher;
        o.critical_vector_kept = flags & critical_vector_kept;
        o.critical_errors = (int)(flags >> 4 & 15);
        o.critical_answer = o.critical_errors ? (int)(flags >> 8) : -1;
        o.searches_left_open = flags & searches_left_open;
        if (exec_error != 0) {
            o.kind = dos_outcome::not_started;
            o.exec_error = (int)exec_error;
            o.note = not_started_note(exec_error);
        } else {
            o.kind = dos_outcome::ran;
            o.status = (int)(word & 0xff);
            o.end_type = (int)(word >> 8);
        }
        if (out_end >= out_at && out_end <= out.size())
            o.out = out.substr(out_at, out_end - out_at);
        if (err_end >= err_at && err_end <= err.size())
            o.err = err.substr(err_at, err_end - err_at);
        if (trace_at + trace_size <= trace.size())
            o.trace = trace.substr(trace_at, trace_size);
        else
            o.trace_cut = true;
        out_at = out_end;
        err_at = err_end;
        trace_at += trace_size;
    }
    return done;
}

// The last lines DOSBox wrote, for a note on a session that went wrong.
std::string
log_tail(const std::string &path)
{
    std::string text = read_file(path);
    if (text.size() > 400)
        text = "..." + text.substr(text.size() - 400);
    return text.empty() ? "" : " (DOSBox said: " + text + ")";
}

// Runs the chunk's cases, a session at a time until every case has its
// outcome.
void
run_chunk(chunk_state st, const dos_setup &setup, const std::string &work,
          int index)
{
    for (int attempt = 0; st.first < st.end; ++attempt) {
        const std::string drive = work + "/s" + std::to_string(index) + "-"
                                  + std::to_string(attempt);
        const std::string conf_path = drive + ".conf";
        const std::string log = drive + ".log";
        std::string error;
        pid_t pid = start_session(
            drive, work, setup,
            std::vector<dos_case>(st.cases->begin() + (long)st.first,
                                  st.cases->begin() + (long)st.end),
            &error);
        if (pid < 0) {
            for (size_t i = st.first; i < st.end; ++i)
                (*st.outcomes)[i].note = "no DOSBox session: " + error;
            return;
        }

        // Watch the results grow; a case that ends nothing within the
        // limit has hung the session.
        const std::string results = drive + "/RESULTS.BIN";
        double last = now_seconds();
        off_t seen = 0;
        bool killed = false;
        int ws = 0;
        for (;;) {
            pid_t got = waitpid(pid, &ws, WNOHANG);
            if (got == pid || (got < 0 && errno != EINTR))
                break;
            struct stat rs;
            if (stat(results.c_str(), &rs) == 0 && rs.st_size > seen) {
                seen = rs.st_size;
                last = now_seconds();
            }
            if (now_seconds() - last > setup.stall_limit) {
                kill(pid, SIGKILL);
                while (waitpid(pid, &ws, 0) < 0 && errno == EINTR)
                    ;
                killed = true;
                break;
            }
            struct timespec nap = {0, 5000000};
            nanosleep(&nap, nullptr);
        }

        // The launcher makes its results file as it starts: without one
        // the session itself went wrong, not a case.
        struct stat rs;
        bool launched = stat(results.c_str(), &rs) == 0;
        size_t done = read_outcomes(drive, st);
        st.first += done;
        if (!launched) {
            for (size_t i = st.first; i < st.end; ++i)
                (*st.outcomes)[i].note = "DOSBox did not start the tests' "
                                         "launcher" + log_tail(log);
            st.first = st.end;
        } else if (st.first < st.end) {
            dos_outcome &o = (*st.outcomes)[st.first];
            if (killed) {
                o.kind = dos_outcome::hung;
                o.note = "no end within "
                         + std::to_string((int)setup.stall_limit)
                         + " s: the DOSBox session was ended";
            } else {
                o.kind = dos_outcome::lost;
                o.note = "the DOSBox session ended during this run"
                         + log_tail(log);
            }
            ++st.first;
            // A session that ran nothing at all will not do better again.
            if (done == 0 && !killed) {
                for (size_t i = st.first; i < st.end; ++i)
                    (*st.outcomes)[i].note = o.note;
                st.first = st.end;
            }
        }
        remove_tree(drive);
        unlink(conf_path.c_str());
        unlink(log.c_str());
    }
}

} // namespace

double
now_seconds()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

pid_t
start_program(const std::vector<std::string> &args,
              const std::vector<std::string> &env, const std::string &log,
              std::string *error, bool truncate)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(
        &fa, 1, log.c_str(),
        O_WRONLY | O_CREAT | (truncate ? O_TRUNC : O_APPEND), 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(),
                          envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        if (error)
            *error = args[0] + ": " + strerror(rc);
        return -1;
    }
    return pid;
}

int
wait_program(pid_t pid, int *signal)
{
    int ws = 0;
    while (waitpid(pid, &ws, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (signal)
        *signal = WIFSIGNALED(ws) ? WTERMSIG(ws) : 0;
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

std::string
encode_case(const dos_case &c)
{
    // 127 fill the PSP's tail with no room for the CR, as a parent may.
    if (c.tail.size() > 127)
        throw std::runtime_error("a DOS command tail holds at most 127 "
                                 "bytes");
    std::string head;
    head += (char)c.in;
    head += (char)c.out;
    head += (char)c.err;
    head += (char)((c.marker ? case_marker : 0) | (c.trace ? case_traced : 0)
                   | (c.long_names ? case_long_names : 0)
                   | (c.stack ? case_stack : 0)
                   | (c.long_names_12h ? case_long_names_12h : 0)
                   | (c.no_environment ? case_no_environment : 0));
    put16(head, (unsigned)c.repeat);
    head += (char)(c.tail_length < 0 ? (int)c.tail.size() : c.tail_length);
    head += (char)c.tail.size();
    head += c.tail;
    for (const std::string *s : {&c.program, &c.cwd, &c.out_path,
                                 &c.critical, &c.dos_version})
        head += *s + '\0';
    std::string env = c.env + '\0';
    if (c.env.empty())
        env += '\0';  // an empty block is still ended by two NULs
    if (env.size() > 32768)
        throw std::runtime_error("a DOS environment holds at most 32 KiB");
    std::string record;
    put16(record, (unsigned)head.size());
    put16(record, (unsigned)env.size());
    return record + head + env;
}

dos_case
decode_case(const std::string &record)
{
    dos_case c;
    size_t head_size = get16(record, 0);
    size_t env_size = get16(record, 2);
    if (record.size() != 4 + head_size + env_size || head_size < 8)
        throw std::runtime_error("a case record of the wrong size");
    size_t at = 4;
    c.in = (dos_stream)record[at];
    c.out = (dos_stream)record[at + 1];
    c.err = (dos_stream)record[at + 2];
    c.marker = record[at + 3] & case_marker;
    c.trace = record[at + 3] & case_traced;
    c.long_names = record[at + 3] & case_long_names;
    c.stack = record[at + 3] & case_stack;
    c.long_names_12h = record[at + 3] & case_long_names_12h;
    c.no_environment = record[at + 3] & case_no_environment;
    c.repeat = (int)get16(record, at + 4);
    c.tail_length = (unsigned char)record[at + 6];
    size_t tail_size = (unsigned char)record[at + 7];
    at += 8;
    c.tail = record.substr(at, tail_size);
    at += tail_size;
    c.program = take_string(record, at);
    c.cwd = take_string(record, at);
    c.out_path = take_string(record, at);
    c.critical = take_string(record, at);
    c.dos_version = take_string(record, at);
    c.env = record.substr(4 + head_size, env_size - 1);
    if (c.env == std::string(1, '\0'))
        c.env.clear();
    return c;
}

std::vector<dos_call>
dos_trace_calls(const std::string &trace)
{
    std::vector<dos_call> calls;
    for (size_t at = 0; at < trace.size();) {
        if (at + 3 > trace.size())
            throw std::runtime_error("a DOS trace cut inside a call");
        dos_call call;
        call.ax = get16(trace, at);
        call.named = trace[at + 2] != 0;
        at += 3;
        if (call.named) {
            size_t end = trace.find('\0', at);
            if (end == std::string::npos)
                throw std::runtime_error("a DOS trace cut inside a name");
            call.name = trace.substr(at, end - at);
            at = end + 1;
        }
        calls.push_back(call);
    }
    return calls;
}

std::vector<std::string>
dosbox_environment(const std::string &home)
{
    return {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + home};
}

std::string
dos_session_conf(const std::string &drive, bool images,
                 const std::string &core)
{
    // DOSBox cuts a command line at 126 bytes without a word, and runs
    // nothing of an [autoexec] section of about 4 KiB or more.
    std::vector<std::string> autoexec = {"@echo off",
                                         "mount c \"" + drive + "\""};
    if (images) {
        autoexec.push_back("imgmount a \"" + drive + "/FIX.IMG\" -t floppy");
        autoexec.push_back("imgmount b \"" + drive + "/FULL.IMG\" -t floppy");
    }
    autoexec.insert(autoexec.end(), {"c:", "cd \\", "LAUNCH.EXE", "exit"});
    std::string conf =
        "[sdl]\n"
        "fullscreen=false\n"
        "output=surface\n"
        "[dosbox]\n"
        "memsize=16\n"
        "[render]\n"
        "frameskip=10\n"
        "[cpu]\n"
        "core=" + core + "\n"
        "cycles=fixed 1000000\n"
        "[mixer]\n"
        "nosound=true\n"
        "[speaker]\n"
        "pcspeaker=false\n"
        "tandy=off\n"
        "[sblaster]\n"
        "sbtype=none\n"
        "[gus]\n"
        "gus=false\n"
        "[midi]\n"
        "mpu401=none\n"
        "[joystick]\n"
        "joysticktype=none\n"
        "[serial]\n"
        "serial1=disabled\n"
        "serial2=disabled\n"
        "[dos]\n"
        "xms=true\n"
        "ems=false\n"
        "umb=true\n"
        "keyboardlayout=none\n"
        "[ipx]\n"
        "ipx=false\n"
        "[autoexec]\n";
    size_t section = 0;
    for (const std::string &line : autoexec) {
        if (line.size() > 126)
            throw std::runtime_error("DOSBox would cut this line of the "
                                     "session at 126 bytes (a shorter "
                                     "folder is needed): " + line);
        conf += line + "\n";
        section += line.size() + 1;
    }
    if (section >= 4000)
        throw std::runtime_error("DOSBox would run none of an [autoexec] "
                                 "section of 4 KiB");
    return conf;
}

pid_t
start_session(const std::string &drive, const std::string &images,
              const dos_setup &setup, const std::vector<dos_case> &cases,
              std::string *error)
{
    try {
        make_folder(drive);
        make_folder(drive + "/BIN");
        make_folder(drive + "/EMPTY");
        make_folder(drive + "/HOME");
        copy_file(setup.verit_exe, drive + "/BIN/VERIT.EXE");
        copy_file(setup.launch_exe, drive + "/LAUNCH.EXE");
        if (!images.empty()) {
            copy_file(images + "/FIX.IMG", drive + "/FIX.IMG");
            copy_file(images + "/FULL.IMG", drive + "/FULL.IMG");
        }
        write_file(drive + "/" + dos_fixture::drive_c_file, "x\r\n");
        std::string records;
        const size_t host_prefix = strlen(dos_host_folder);
        for (const dos_case &c : cases) {
            records += encode_case(c);
            if (c.program.compare(0, host_prefix, dos_host_folder) == 0) {
                make_folder(drive + "/HOST");
                std::string name = c.program.substr(host_prefix);
                copy_file(setup.host_files + "/" + name,
                          drive + "/HOST/" + name);
            }
        }
        write_file(drive + "/CASES.BIN", records);
        const std::string conf = drive + ".conf";
        write_file(conf, dos_session_conf(drive, !images.empty(), setup.core));
        return start_program({setup.dosbox, "-conf", conf, "-noconsole"},
                     dosbox_environment(drive + "/HOME"), drive + ".log",
                     error);
    } catch (const std::exception &e) {
        *error = e.what();
        return -1;
    }
}

std::vector<dos_outcome>
run_dos_cases(const std::vector<dos_case> &cases, const dos_setup &setup)
{
    std::vector<dos_outcome> outcomes(cases.size());
    if (cases.empty())
        return outcomes;
    // Short paths: the session's folders are named on DOSBox's command
    // lines, which it cuts at 126 bytes.
    char work_name[] = "/tmp/verit-dos-XXXXXX";
    if (mkdtemp(work_name) == nullptr)
        throw std::runtime_error(std::string("mkdtemp: ") + strerror(errno));
    const std::string work = work_name;
    try {
        make_images(work);
    } catch (const std::exception &e) {
        for (dos_outcome &o : outcomes)
            o.note = e.what();
        remove_tree(work);
        return outcomes;
    }

    size_t n = (size_t)(setup.sessions < 1 ? 1 : setup.sessions);
    if (n > cases.size())
        n = cases.size();
    std::vector<std::thread> threads;
    for (size_t k = 0; k < n; ++k) {
        chunk_state st{&cases, &outcomes, cases.size() * k / n,
                       cases.size() * (k + 1) / n};
        threads.emplace_back(run_chunk, st, std::cref(setup),
                             std::cref(work), (int)k);
    }
    for (std::thread &t : threads)
        t.join();
    remove_tree(work);
    return outcomes;
}

// ---- Kept cases and outcomes: each item a u32 size and its bytes ----

namespace {

void
put32(std::string &s, unsigned long v)
{
    put16(s, (unsigned)(v & 0xffff));
    put16(s, (unsigned)(v >> 16 & 0xffff));
}

void
put_item(std::string &s, const std::string &item)
{
    put32(s, item.size());
    s += item;
}

bool
take_item(const std::string &s, size_t &at, std::string &item)
{
    if (at + 4 > s.size())
        return false;
    size_t size = get32(s, at);
    if (at + 4 + size > s.size())
        return false;
    item = s.substr(at + 4, size);
    at += 4 + size;
    return true;
}

} // namespace

void
append_record(const std::string &path, const std::string &record)
{
    std::string bytes;
    put_item(bytes, record);
    write_file(path, bytes, "ab");
}

std::vector<std::string>
load_records(const std::string &path)
{
    std::string bytes = read_file(path);
    std::vector<std::string> records;
    std::unordered_set<std::string> seen;
    std::string item;
    for (size_t at = 0; take_item(bytes, at, item);)
        if (seen.insert(item).second)
            records.push_back(item);
    return records;
}

void
save_outcomes(const std::string &path, const std::vector<std::string> &records,
              const std::vector<dos_outcome> &outcomes)
{
    std::string bytes;
    for (size_t i = 0; i < records.size() && i < outcomes.size(); ++i) {
        const dos_outcome &o = outcomes[i];
        std::string fixed;
        fixed += (char)o.kind;
        put32(fixed, (unsigned long)(uint32_t)o.status);
        put32(fixed, (unsigned long)(uint32_t)o.end_type);
        put32(fixed, (unsigned long)(uint32_t)o.exec_error);
        fixed += (char)(o.trace_cut | o.searches_left_open << 1);
        put32(fixed, (unsigned long)(uint32_t)o.critical_errors);
        put32(fixed, (unsigned long)(uint32_t)o.critical_answer);
        fixed += (char)o.critical_reached_launcher;
        fixed += (char)o.critical_vector_kept;
        put32(fixed, (unsigned long)(uint32_t)o.stack_depth);
        put_item(bytes, records[i]);
        put_item(bytes, fixed);
        put_item(bytes, o.out);
        put_item(bytes, o.err);
        put_item(bytes, o.trace);
        put_item(bytes, o.note);
    }
    write_file(path, bytes, "ab");
}

std::unordered_map<std::string, dos_outcome>
load_outcomes(const std::string &path)
{
    std::unordered_map<std::string, dos_outcome> kept;
    std::string bytes = read_file(path);
    std::string record, fixed;
    for (size_t at = 0; take_item(bytes, at, record);) {
        dos_outcome o;
        if (!take_item(bytes, at, fixed) || fixed.size() != 28
            || !take_item(bytes, at, o.out) || !take_item(bytes, at, o.err)
            || !take_item(bytes, at, o.trace)
            || !take_item(bytes, at, o.note))
            throw std::runtime_error(path + " is cut short");
        o.kind = (dos_outcome::kind_t)fixed[0];
        o.status = (int)(int32_t)get32(fixed, 1);
        o.end_type = (int)(int32_t)get32(fixed, 5);
        o.exec_error = (int)(int32_t)get32(fixed, 9);
        o.trace_cut = fixed[13] & 1;
        o.searches_left_open = fixed[13] & 2;
        o.critical_errors = (int)(int32_t)get32(fixed, 14);
        o.critical_answer = (int)(int32_t)get32(fixed, 18);
        o.critical_reached_launcher = fixed[22] != 0;
        o.critical_vector_kept = fixed[23] != 0;
        o.stack_depth = (int)(int32_t)get32(fixed, 24);
        kept[record] = o;
    }
    return kept;
}

std::string
dos_build_stamp(const dos_setup &setup)
{
    uint64_t hash = 14695981039346656037u;
    for (const std::string *path : {&setup.verit_exe, &setup.launch_exe}) {
        for (unsigned char c : read_file(*path) + '\0')
            hash = (hash ^ c) * 1099511628211u;
    }
    char text[17];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)hash);
    return text;
}
