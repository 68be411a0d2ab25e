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

// Where DOSBox-X is: node, and the folder the build put its package and
// tests/dos/dosbox_x/session.js in.
#ifndef VERIT_NODE
#define VERIT_NODE ""
#endif
#ifndef VERIT_DOSBOX_X_DIR
#define VERIT_DOSBOX_X_DIR ""
#endif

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

// An entry's path with each of its 8.3 names that stands for a long name
// (dos_fixture::long_names) given as that long name.
std::string
long_path(const char *dos_path)
{
    std::string path, part;
    for (const char *p = dos_path;; ++p) {
        if (*p != '\\' && *p != '\0') {
            part += *p;
            continue;
        }
        for (const dos_fixture::long_name &n : dos_fixture::long_names)
            if (part == n.alias)
                part = n.name;
        path += (path.empty() ? "" : "\\") + part;
        part.clear();
        if (*p == '\0')
            return path;
    }
}

// The content of a file of made_image.
std::string
made_content(const dos_fixture::made_entry &e)
{
    std::string content = e.head;
    for (unsigned i = 0; i < e.count; ++i)
        content += e.unit;
    return content + e.tail;
}

void
date_file(const std::string &path, const char *time)
{
    struct timespec times[2] = {{entry_time(time), 0}, {entry_time(time), 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot date " + path);
}

// The fixture image FIX: with LONG_NAMES, the files that have long names
// under those, in VFAT entries whose 8.3 aliases mtools makes.
void
make_fixture_image(const std::string &dir, const std::string &fix,
                   bool long_names)
{
    const std::string log = dir + "/tools.log";
    const std::string scratch = dir + "/entry";
    tool({"mkfs.fat", "-C", "-i", "18181818", fix, "1440"}, log);
    // The large files first, at the start of the data area: behind more
    // files, one read of a 24,000-byte file under DOSBox was seen to end
    // after 1,024 bytes, depending on the runs before it.
    for (const dos_fixture::made_entry &e : dos_fixture::made_image) {
        write_file(scratch, made_content(e));
        tool({"mcopy", "-i", fix, scratch, image_path(e.path)}, log);
    }
    for (const dos_fixture::entry &e : dos_fixture::fixture_image) {
        const std::string path = image_path(
            (long_names ? long_path(e.path) : std::string(e.path)).c_str());
        if (e.content == nullptr) {
            tool({"mmd", "-i", fix, path}, log);
        } else {
            write_file(scratch, e.content);
            date_file(scratch, e.time);
            tool({"mcopy", "-m", "-i", fix, scratch, path}, log);
        }
        if (*e.attributes)
            tool({"mattrib", "-i", fix, e.attributes, path}, log);
    }
    unlink(scratch.c_str());
}

// The fixture as a folder of this machine, with its long names and times,
// for DOSBox-X to mount (a folder keeps no DOS attributes).
void
make_fixture_folder(const std::string &dir)
{
    make_folder(dir);
    for (const dos_fixture::made_entry &e : dos_fixture::made_image)
        write_file(dir + "/" + e.path, made_content(e));
    for (const dos_fixture::entry &e : dos_fixture::fixture_image) {
        std::string path = dir + "/" + long_path(e.path);
        for (char &c : path)
            if (c == '\\')
                c = '/';
        if (e.content == nullptr) {
            make_folder(path);
        } else {
            write_file(path, e.content);
            date_file(path, e.time);
        }
    }
}

// The fixture image and the full disk, made once in DIR; for DOSBox-X's
// long names, the fixture again as an image and as a folder.
void
make_images(const std::string &dir, bool for_dosbox_x)
{
    const std::string log = dir + "/tools.log";
    const std::string full = dir + "/FULL.IMG";
    const std::string scratch = dir + "/entry";
    make_fixture_image(dir, dir + "/FIX.IMG", false);
    if (for_dosbox_x) {
        make_fixture_image(dir, dir + "/FIXLFN.IMG", true);
        make_fixture_folder(dir + "/AFOLDER");
    }
    // The full disk: one file as large as its free space, whose last
    // cluster is full, so that any byte more needs a cluster there is not.
    // A 160 KiB floppy's own geometry, one side of 8 sectors a track,
    // without which DOSBox-X mounts no image of that size.
    tool({"mkfs.fat", "-C", "-i", "18181819", "-s", "1", "-g", "1/8", full,
          "160"}, log);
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

// The last lines DOSBox (or NAME) wrote, for a note on a session that
// went wrong.
std::string
log_tail(const std::string &path, const std::string &name = "DOSBox")
{
    std::string text = read_file(path);
    if (text.size() > 400)
        text = "..." + text.substr(text.size() - 400);
    return text.empty() ? "" : " (" + name + " said: " + text + ")";
}

// The folder DRIVE as a session's C: for CASES: verit.exe, the empty
// folder, X.TXT and the programs the cases bring; the cases' records.
std::string
make_drive_c(const std::string &drive, const dos_setup &setup,
             const std::vector<dos_case> &cases)
{
    make_folder(drive);
    make_folder(drive + "/BIN");
    make_folder(drive + "/EMPTY");
    copy_file(setup.verit_exe, drive + "/BIN/VERIT.EXE");
    write_file(drive + "/" + dos_fixture::drive_c_file, "x\r\n");
    std::string records;
    const size_t host_prefix = strlen(dos_host_folder);
    for (const dos_case &c : cases) {
        records += encode_case(c);
        if (c.program.compare(0, host_prefix, dos_host_folder) == 0) {
            make_folder(drive + "/HOST");
            std::string name = c.program.substr(host_prefix);
            copy_file(setup.host_files + "/" + name, drive + "/HOST/" + name);
        }
    }
    return records;
}

// ---- DOSBox-X's sessions (tests/dos/dosbox_x/session.js) ----

// The statuses session.js ends with, beside 0 for a session that ran to
// its end and dosbox_x_refused.
constexpr int x_ended_on_limit = 2, x_aborted = 3;

bool
is_shell_bed(const std::string &bed)
{
    return bed == dos_bed::x_8086 || bed == dos_bed::x_286
           || bed == dos_bed::x_386;
}

// The configuration of a session of BED whose [autoexec] is AUTOEXEC; the
// emulator's paths are relative to the session's folder.
std::string
dosbox_x_conf(const std::string &bed, const std::vector<std::string> &autoexec)
{
    const bool long_names = bed == dos_bed::x_folder || bed == dos_bed::x_image;
    const std::string cpu = bed == dos_bed::x_8086  ? "8086"
                            : bed == dos_bed::x_286 ? "286"
                                                    : "386";
    std::string conf =
        "[dosbox]\n"
        "memsize=16\n"
        "[cpu]\n"
        "core=normal\n"
        "cputype=" + cpu + "\n"
        "cycles=max\n"
        "[serial]\n"
        "serial1=disabled\n"
        "serial2=disabled\n"
        "[parallel]\n"
        "parallel1=" + std::string(is_shell_bed(bed) ? "file file:c/LPT.TXT"
                                                     : "disabled") + "\n"
        "[dos]\n"
        "xms=true\n"
        "ems=false\n"
        "umb=true\n"
        "keyboardlayout=none\n"
        // The long-name calls come with DOS 7's version, as on Windows 9x;
        // without them DOS 5, as DOSBox 0.74 reports.
        "lfn=" + std::string(long_names ? "true" : "false") + "\n"
        "ver=" + std::string(long_names ? "7.1" : "5.0") + "\n"
        "[autoexec]\n";
    for (const std::string &line : autoexec)
        conf += line + "\n";
    return conf;
}

// Make the folder SESSION a DOSBox-X session of BED for CASES: its C: in
// SESSION/c as start_session makes it for DOSBox, A: and B: from IMAGES,
// and its conf; then start session.js on it.
pid_t
start_dosbox_x(const std::string &session, const std::string &images,
               const dos_setup &setup, const std::vector<dos_case> &cases,
               const std::string &bed, std::string *error)
{
    try {
        const std::string drive = session + "/c";
        make_folder(session);
        const std::string records = make_drive_c(drive, setup, cases);
        copy_file(setup.verit_exe, drive + "/BIN/[.EXE");
        std::vector<std::string> autoexec = {"@echo off", "mount c c"};
        std::string watch = "c/RESULTS.BIN";
        if (is_shell_bed(bed)) {
            // One case: its status from the shell's errorlevel, its stdout
            // redirected, its stderr on the console, which CTTY makes the
            // printer port, and that a file.
            const dos_case &c = cases.at(0);
            if (c.tail.find_first_of("<>|\r\n%") != std::string::npos)
                throw std::runtime_error("a tail the shell would not pass "
                                         "as typed: " + c.tail);
            autoexec.insert(autoexec.end(), {"c:", "cd \\"});
            if (!c.dos_version.empty())
                autoexec.push_back("ver set " + c.dos_version);
            autoexec.insert(autoexec.end(), {
                "ctty lpt1",
                c.program + c.tail + " > C:\\OUT.TXT",
                // A redirection is made before its IF is decided: each
                // line appends, so that none empties the file.
                "if errorlevel 1 echo 1 >> C:\\STATUS.TXT",
                "if errorlevel 2 echo 2 >> C:\\STATUS.TXT",
                "if not errorlevel 1 echo 0 >> C:\\STATUS.TXT",
                "ctty con"});
            watch = "c/STATUS.TXT";
        } else {
            copy_file(setup.launch_exe, drive + "/LAUNCH.EXE");
            write_file(drive + "/CASES.BIN", records);
            if (bed == dos_bed::x_folder) {
                std::string command = "cp -Rp '" + images + "/AFOLDER' '"
                                      + session + "/a'";
                if (system(command.c_str()) != 0)
                    throw std::runtime_error("cannot copy " + images
                                             + "/AFOLDER");
                autoexec.push_back("mount a a");
            } else {
                const std::string fix =
                    bed == dos_bed::x_image ? "FIXLFN.IMG" : "FIX.IMG";
                copy_file(images + "/" + fix, session + "/" + fix);
                autoexec.push_back("imgmount a " + fix + " -t floppy");
            }
            copy_file(images + "/FULL.IMG", session + "/FULL.IMG");
            autoexec.insert(autoexec.end(), {"imgmount b FULL.IMG -t floppy",
                                             "c:", "cd \\", "LAUNCH.EXE"});
        }
        autoexec.push_back("echo done > C:\\DONE.TXT");
        write_file(session + "/dosbox.conf", dosbox_x_conf(bed, autoexec));
        // Its own time limit comes first: what the session made is then
        // written back.
        std::vector<std::string> env = dosbox_environment(session + "/home");
        env.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
        return start_program(
            {dosbox_x_node(), dosbox_x_folder() + "/session.js",
             session, "c/DONE.TXT", watch,
             std::to_string((int)setup.stall_limit)},
            env, session + ".log", error);
    } catch (const std::exception &e) {
        *error = e.what();
        return -1;
    }
}

// The outcome of a shell bed's one case, from the files of its session.
dos_outcome
shell_outcome(const std::string &drive)
{
    dos_outcome o;
    std::string status = read_file(drive + "/STATUS.TXT");
    while (!status.empty() && (status.back() == '\n' || status.back() == '\r'
                               || status.back() == ' '))
        status.pop_back();
    size_t line = status.find_last_of('\n');
    status = line == std::string::npos ? status : status.substr(line + 1);
    if (status != "0" && status != "1" && status != "2") {
        o.note = "the shell recorded no status";
        return o;
    }
    o.kind = dos_outcome::ran;
    o.status = status[0] - '0';
    o.out = read_file(drive + "/OUT.TXT");
    o.err = read_file(drive + "/LPT.TXT");
    return o;
}

// Runs the chunk's cases, a session at a time until every case has its
// outcome; on BED, DOSBox-X's when it is one of them.
void
run_chunk(chunk_state st, const dos_setup &setup, const std::string &work,
          int index, const std::string &bed)
{
    const bool x = is_dosbox_x(bed);
    const bool shell = is_shell_bed(bed);
    const std::string name = x ? "DOSBox-X" : "DOSBox";
    int aborts_in_a_row = 0;
    for (int attempt = 0; st.first < st.end; ++attempt) {
        const std::string session = work + "/s" + bed + std::to_string(index)
                                    + "-" + std::to_string(attempt);
        const std::string drive = x ? session + "/c" : session;
        const std::string conf_path = session + ".conf";
        const std::string log = session + ".log";
        std::string error;
        // A shell bed runs one case a session.
        const size_t end = shell ? st.first + 1 : st.end;
        const std::vector<dos_case> cases(st.cases->begin() + (long)st.first,
                                          st.cases->begin() + (long)end);
        pid_t pid = x ? start_dosbox_x(session, work, setup, cases, bed,
                                       &error)
                      : start_session(drive, work, setup, cases, &error);
        if (pid < 0) {
            for (size_t i = st.first; i < st.end; ++i)
                (*st.outcomes)[i].note = "no " + name + " session: " + error;
            return;
        }

        // Watch the results grow; a case that ends nothing within the
        // limit has hung the session. DOSBox-X's session watches itself,
        // and is ended here only when that did not end it.
        const std::string results = drive + "/RESULTS.BIN";
        const double limit = setup.stall_limit + (x ? 10 : 0);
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
            if (now_seconds() - last > limit) {
                kill(pid, SIGKILL);
                while (waitpid(pid, &ws, 0) < 0 && errno == EINTR)
                    ;
                killed = true;
                break;
            }
            struct timespec nap = {0, 5000000};
            nanosleep(&nap, nullptr);
        }
        const int status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
        if (x && !killed && status == x_aborted) {
            // Not a result: the same session again, up to its tries.
            if (setup.dosbox_x_aborts)
                __atomic_add_fetch(setup.dosbox_x_aborts, 1,
                                   __ATOMIC_RELAXED);
            if (++aborts_in_a_row < dosbox_x_tries) {
                remove_tree(session);
                unlink(log.c_str());
                continue;
            }
            for (size_t i = st.first; i < st.end; ++i)
                (*st.outcomes)[i].note =
                    "DOSBox-X aborted in " + std::to_string(aborts_in_a_row)
                    + " sessions in a row" + log_tail(log, name);
            st.first = st.end;
            break;
        }
        aborts_in_a_row = 0;
        killed = killed || (x && status == x_ended_on_limit);

        if (shell) {
            dos_outcome &o = (*st.outcomes)[st.first];
            if (killed) {
                o.kind = dos_outcome::hung;
                o.note = "no end within "
                         + std::to_string((int)setup.stall_limit)
                         + " s: the DOSBox-X session was ended";
            } else if (status != 0) {
                o.note = "the DOSBox-X session failed"
                         + log_tail(log, name);
            } else {
                o = shell_outcome(drive);
            }
            ++st.first;
            remove_tree(session);
            unlink(log.c_str());
            continue;
        }

        // The launcher makes its results file as it starts: without one
        // the session itself went wrong, not a case.
        struct stat rs;
        bool launched = stat(results.c_str(), &rs) == 0;
        size_t done = read_outcomes(drive, st);
        st.first += done;
        if (!launched) {
            for (size_t i = st.first; i < st.end; ++i)
                (*st.outcomes)[i].note = name + " did not start the tests' "
                                         "launcher" + log_tail(log, name);
            st.first = st.end;
        } else if (st.first < st.end) {
            dos_outcome &o = (*st.outcomes)[st.first];
            if (killed) {
                o.kind = dos_outcome::hung;
                o.note = "no end within "
                         + std::to_string((int)setup.stall_limit)
                         + " s: the " + name + " session was ended";
            } else {
                o.kind = dos_outcome::lost;
                o.note = "the " + name + " session ended during this run"
                         + log_tail(log, name);
            }
            ++st.first;
            // A session that ran nothing at all will not do better again.
            if (done == 0 && !killed) {
                for (size_t i = st.first; i < st.end; ++i)
                    (*st.outcomes)[i].note = o.note;
                st.first = st.end;
            }
        }
        remove_tree(session);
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
    // The launcher reads no further: a bed other than DOSBox 0.74's only
    // keeps the record apart from the same case there.
    if (!c.bed.empty())
        head += c.bed + '\0';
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
    if (at < 4 + head_size)
        c.bed = take_string(record, at);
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
        const std::string records = make_drive_c(drive, setup, cases);
        make_folder(drive + "/HOME");
        copy_file(setup.launch_exe, drive + "/LAUNCH.EXE");
        if (!images.empty()) {
            copy_file(images + "/FIX.IMG", drive + "/FIX.IMG");
            copy_file(images + "/FULL.IMG", drive + "/FULL.IMG");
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

std::string
dosbox_x_node()
{
    return VERIT_NODE;
}

std::string
dosbox_x_folder()
{
    return VERIT_DOSBOX_X_DIR;
}

bool
is_dosbox_x(const std::string &bed)
{
    return bed.rfind("x-", 0) == 0;
}

std::string
dosbox_x_missing()
{
    const std::string node = VERIT_NODE, dir = VERIT_DOSBOX_X_DIR;
    if (node.empty() || access(node.c_str(), X_OK) != 0)
        return "node is not installed (Debian: nodejs, npm), so the DOS "
               "tests cannot run DOSBox-X";
    if (dir.empty())
        return "this build has no folder for DOSBox-X";
    const std::string emulator =
        dir + "/node_modules/emulators/dist/wdosbox-x.js";
    if (access(emulator.c_str(), R_OK) == 0
        && access((dir + "/session.js").c_str(), R_OK) == 0)
        return "";
    const std::string why = dir + "/why.txt";
    if (access(why.c_str(), R_OK) == 0) {
        std::string text = read_file(why);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }
    return "the npm package emulators is not installed in " + dir
           + " (the build installs it)";
}

std::vector<dos_outcome>
run_dos_cases(const std::vector<dos_case> &cases, const dos_setup &setup)
{
    std::vector<dos_outcome> outcomes(cases.size());
    if (cases.empty())
        return outcomes;
    // Each bed's cases apart, in the order they came.
    std::vector<std::string> beds;
    std::vector<std::vector<size_t>> of_bed;
    for (size_t i = 0; i < cases.size(); ++i) {
        size_t k = 0;
        while (k < beds.size() && beds[k] != cases[i].bed)
            ++k;
        if (k == beds.size()) {
            beds.push_back(cases[i].bed);
            of_bed.emplace_back();
        }
        of_bed[k].push_back(i);
    }
    bool any_x = false;
    const std::string x_missing = dosbox_x_missing();
    for (size_t k = 0; k < beds.size(); ++k) {
        if (!is_dosbox_x(beds[k]))
            continue;
        any_x = x_missing.empty();
        if (!x_missing.empty())
            for (size_t i : of_bed[k])
                outcomes[i].note = x_missing;
    }

    // Short paths: the session's folders are named on DOSBox's command
    // lines, which it cuts at 126 bytes.
    char work_name[] = "/tmp/verit-dos-XXXXXX";
    if (mkdtemp(work_name) == nullptr)
        throw std::runtime_error(std::string("mkdtemp: ") + strerror(errno));
    const std::string work = work_name;
    try {
        make_images(work, any_x);
    } catch (const std::exception &e) {
        for (dos_outcome &o : outcomes)
            o.note = e.what();
        remove_tree(work);
        return outcomes;
    }

    std::vector<std::vector<dos_case>> bed_cases(beds.size());
    std::vector<std::vector<dos_outcome>> bed_outcomes(beds.size());
    std::vector<std::thread> threads;
    for (size_t k = 0; k < beds.size(); ++k) {
        if (is_dosbox_x(beds[k]) && !x_missing.empty())
            continue;
        for (size_t i : of_bed[k])
            bed_cases[k].push_back(cases[i]);
        bed_outcomes[k].resize(bed_cases[k].size());
        // DOSBox-X's sessions start fast and run fast: one for each bed.
        size_t n = is_dosbox_x(beds[k]) ? 1
                   : (size_t)(setup.sessions < 1 ? 1 : setup.sessions);
        if (n > bed_cases[k].size())
            n = bed_cases[k].size();
        for (size_t j = 0; j < n; ++j) {
            chunk_state st{&bed_cases[k], &bed_outcomes[k],
                           bed_cases[k].size() * j / n,
                           bed_cases[k].size() * (j + 1) / n};
            threads.emplace_back(run_chunk, st, std::cref(setup),
                                 std::cref(work), (int)j, beds[k]);
        }
    }
    for (std::thread &t : threads)
        t.join();
    for (size_t k = 0; k < beds.size(); ++k)
        for (size_t j = 0; j < bed_outcomes[k].size(); ++j)
            outcomes[of_bed[k][j]] = bed_outcomes[k][j];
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
