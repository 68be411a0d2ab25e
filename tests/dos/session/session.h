// Runs DOS programs in DOSBox sessions for the tests: the cases as the DOS
// launcher reads them, the drives and the configuration of a session, and
// what came back from each run. A case may ask for DOSBox-X instead, the
// second test bed (tests/dos/dosbox_x/), whose DOS serves long names.
// SPDX-License-Identifier: ISC
#pragma once

#include <sys/types.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "support.h"

// Where a standard stream of the started program points.
enum class dos_stream : unsigned char {
    capture,  // a file of the session, read back afterwards
    nul,      // the NUL device
    closed,   // no handle at all
    console,  // CON, the session's screen and keyboard
    file,     // a DOS file, made anew (stdout only)
    append,   // a DOS file opened for writing at its end (stdout only)
    read_only,  // a DOS file opened for reading only (stdout only)
};

// The test beds a case can run on: DOSBox 0.74 ("", the suite's own), and
// DOSBox-X, whose DOS 7.1 serves the long-name calls where they are on.
namespace dos_bed {
// Long names on, A: a folder the emulator mounts, B: the full disk.
constexpr const char *x_folder = "x-folder";
// Long names on, A: the fixture as a FAT image whose long names are VFAT
// entries, B: the full disk.
constexpr const char *x_image = "x-image";
// Long names off, A: and B: the images DOSBox 0.74 has.
constexpr const char *x_plain = "x-plain";
// Long names off, on an 8086, a 286 or a 386: the emulator's shell starts
// the case's program with its tail (no launcher, which needs a 386),
// stdout to a file and stderr on the printer port, whose output goes to a
// file as well (CTTY); one case a session.
constexpr const char *x_8086 = "x-8086";
constexpr const char *x_286 = "x-286";
constexpr const char *x_386 = "x-386";
} // namespace dos_bed

/// Whether BED is one of DOSBox-X's.
bool is_dosbox_x(const std::string &bed);

/// Why DOSBox-X cannot run here ("" when it can): node or the package
/// "emulators", which the build installs with npm, is missing.
std::string dosbox_x_missing();

/// node, and the folder where the build put session.js and the package.
std::string dosbox_x_node();
std::string dosbox_x_folder();

/// session.js's exit status when it refuses to start a session.
constexpr int dosbox_x_refused = 4;

// One run as the launcher performs it.
struct dos_case {
    std::string program;  // DOS path of the program EXEC starts
    std::string cwd;      // DOS working directory, drive included
    std::string tail;     // the command tail's text, at most 127 bytes
    // The length byte of the tail: its text's length, or 7Fh for a vector
    // passed in CMDLINE.
    int tail_length = -1;
    std::string env;  // the environment block: NAME=VALUE, each ended by NUL
    dos_stream in = dos_stream::nul;
    dos_stream out = dos_stream::capture;
    dos_stream err = dos_stream::capture;
    std::string out_path;  // DOS path for stdout file, append and read_only
    int repeat = 1;        // runs in a row (the benchmark's blocks)
    bool marker = false;   // then close a marker file (the benchmark's clock)
    bool trace = false;    // record the DOS calls of its runs
    bool long_names = false;  // A: a long-name volume (launcher/long_names.cpp)
    // With long_names: a search in a missing folder answers 12h, not 3.
    bool long_names_12h = false;
    // No environment at all: DOS writes one of no variables (one NUL).
    bool no_environment = false;
    // Measure how deep the stack of its run went (with repeat 1 only).
    bool stack = false;
    // A name whose calls meet a drive that is not ready (INT 24h), as the
    // writes to stdout do when it is that file; "=NAME": a name whose
    // attributes DOS gives (AX=4300h answers 0), as a DOS may for a device;
    // "+NAME" and ";NAME": stdout's file NAME refuses its writes, or its
    // close (dos_options::critical).
    std::string critical;
    std::string dos_version;  // "MAJOR MINOR" for DOS to report meanwhile
    std::string bed;  // the test bed (dos_bed), "" for DOSBox 0.74
};

/// The record the launcher reads for a case. Equal records mean equal
/// runs, so the record is also the key a result is kept under.
std::string encode_case(const dos_case &c);

/// The case a record holds (for the runner's own notes).
dos_case decode_case(const std::string &record);

// What became of a case.
struct dos_outcome {
    enum kind_t : unsigned char {
        ran,          // it ran and ended: status and streams are valid
        not_started,  // EXEC refused it: exec_error is the DOS error
        hung,         // no end within the time limit: the session was ended
        lost,         // the session ended without a word on it
    } kind = lost;
    int status = -1;      // the exit code (AL of AH=4Dh)
    int end_type = 0;     // how it ended (AH of AH=4Dh): 0 normally
    int exec_error = 0;
    std::string out, err;
    std::string trace;       // the DOS calls, as the launcher wrote them
    bool trace_cut = false;  // it had no room left for them all
    bool searches_left_open = false;  // long-name searches never ended
    // With a critical name: the critical errors raised (up to 15), the
    // answer to the last, whether the launcher's own handler was reached,
    // and whether its vector was in place again after the run.
    int critical_errors = 0;
    int critical_answer = -1;
    bool critical_reached_launcher = false;
    bool critical_vector_kept = false;
    // With dos_case::stack, the bytes below its SP that the run's stack
    // reached: dos_stack_share or more when it reached the share's low
    // end; -1 when the launcher could not tell.
    int stack_depth = -1;
    std::string note;        // why, when it did not run
};

/// The share of its data segment below SP that the launcher scans of a
/// measured run's stack: verit.exe's stack share.
constexpr int dos_stack_share = 0x1800;

// A DOS call of a traced run: AX, and for a call that takes a name, the
// name it was given.
struct dos_call {
    unsigned ax = 0;
    bool named = false;
    std::string name;
};

/// The calls of a traced case's TRACE.
std::vector<dos_call> dos_trace_calls(const std::string &trace);

// The programs and settings a session is made of.
struct dos_setup {
    std::string dosbox;      // DOSBox itself
    std::string verit_exe;   // this machine's copy of verit.exe
    std::string launch_exe;  // the DOS launcher
    // A folder of this machine whose files a case may start as
    // C:\HOST\NAME (a program the case brings along).
    std::string host_files;
    double stall_limit = 10;  // seconds without an ended case
    int sessions = 2;         // DOSBox sessions at once
    std::string core = "dynamic";  // DOSBox's CPU core
    // DOSBox-X's sessions that aborted and were run again, across the
    // cases run with this setup (each aborted session is run once more,
    // up to dosbox_x_tries in all).
    int *dosbox_x_aborts = nullptr;
};

/// How often a DOSBox-X session is tried before its cases are lost.
constexpr int dosbox_x_tries = 4;

/// Where the session keeps verit.exe, and the folder its runs start in
/// unless a case names another (empty, so that no name there is a file).
constexpr const char *dos_verit_path = "C:\\BIN\\VERIT.EXE";
/// A copy of it under the bracket name, in DOSBox-X's sessions, where C:
/// keeps long names when the bed has them.
constexpr const char *dos_bracket_path = "C:\\BIN\\[.EXE";
constexpr const char *dos_empty_folder = "C:\\EMPTY";
/// The folder of C: where the programs a case brings along are put.
constexpr const char *dos_host_folder = "C:\\HOST\\";

/// Make the folder DRIVE a session's C: for CASES: verit.exe, the
/// launcher, the cases, the empty folder, the programs the cases bring,
/// X.TXT; with A: and B: copied from the images made in IMAGES, unless
/// that is empty. Then start DOSBox on it: its pid, or -1 with ERROR set.
/// Its conf and what DOSBox says go to DRIVE.conf and DRIVE.log.
pid_t start_session(const std::string &drive, const std::string &images,
                    const dos_setup &setup,
                    const std::vector<dos_case> &cases, std::string *error);

/// Run the cases in DOSBox sessions, split between setup.sessions at once,
/// and those of DOSBox-X in a session of each bed's at the same time.
/// A case that does not end in time is reported as hung and its session
/// is ended; the cases after it go on in a new session.
std::vector<dos_outcome> run_dos_cases(const std::vector<dos_case> &cases,
                                       const dos_setup &setup);

/// The DOSBox configuration of a session whose C: is the folder DRIVE,
/// with A: and B: the images FIX.IMG and FULL.IMG there when IMAGES, on
/// the CPU core CORE; throws when DOSBox would silently cut or drop a line
/// of it.
std::string dos_session_conf(const std::string &drive, bool images = true,
                             const std::string &core = "dynamic");

/// The environment DOSBox is started with: the SDL drivers that need no
/// display and no sound, and HOME, where it may keep its settings.
std::vector<std::string> dosbox_environment(const std::string &home);

// ---- Cases collected ahead and their outcomes, kept in files ----

/// Add a case's record to the file of cases still to run.
void append_record(const std::string &path, const std::string &record);

/// The records of that file, each once, in the order first added.
std::vector<std::string> load_records(const std::string &path);

/// Add the outcomes of those records to the file that keeps them.
void save_outcomes(const std::string &path,
                   const std::vector<std::string> &records,
                   const std::vector<dos_outcome> &outcomes);

/// The outcomes that file keeps, by their cases' records.
std::unordered_map<std::string, dos_outcome>
load_outcomes(const std::string &path);

/// What the outcomes made with SETUP hold for: a digest of verit.exe and
/// the launcher, so that outcomes made with others are not taken for
/// theirs.
std::string dos_build_stamp(const dos_setup &setup);

// ---- Processes, for the DOS tests' tools ----

/// Seconds on a clock that only goes forward.
double now_seconds();

/// Start ARGS (the program found on PATH) with the environment ENV, stdin
/// on /dev/null, stdout and stderr to LOG, after what it holds unless
/// TRUNCATE; its pid, or -1 with ERROR set.
pid_t start_program(const std::vector<std::string> &args,
                    const std::vector<std::string> &env,
                    const std::string &log, std::string *error = nullptr,
                    bool truncate = false);

/// Wait for PID: its exit status, or -1 when a signal (in *SIGNAL) or a
/// failed wait ended it.
int wait_program(pid_t pid, int *signal = nullptr);
