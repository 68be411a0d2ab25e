// Starts the built verit as a process and captures what it did.
// SPDX-License-Identifier: ISC
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support.h"
#include "target.h"

struct run_options {
    std::string argv0 = "verit";
    // The whole environment of the child; LC_ALL=C unless a case says more.
    std::vector<std::string> env = {"LC_ALL=C"};
    int stdout_fd = -1;        // given descriptor as stdout; -1 captures it
    int stderr_fd = -1;        // the same for stderr
    bool close_stdout = false;
    bool close_stderr = false;
    bool close_stdin = false;  // stdin is /dev/null otherwise
    uid_t uid = (uid_t)-1;     // run under this user and group when set
    gid_t gid = (gid_t)-1;
    std::string cwd;           // working directory of the child when set
    bool ignore_sigpipe = false;  // start the child with SIGPIPE ignored
    size_t stack_limit = 0;       // the child's soft stack limit when set
    std::string bin;  // a program to start instead of the binary under test
    bool on_host = false;  // start bin here, directly, whatever the target
    // Keep the CR LF line ends of a text-mode target as it wrote them.
    bool keep_line_ends = false;
    // Words that start the binary in place of the launcher's, as
    // launcher_words() reads them; "{name}" is then left to the words.
    std::vector<std::string> launcher;
    // The run's answer may name the program by whatever name of its form
    // (the ordinary one, or the bracket one for "[") a cheaper start gives
    // it; run_result::name says which.
    bool any_name = false;
};

struct run_result {
    int status = -1;  // exit status, or -1 when a signal ended the child
    int signal = 0;   // the signal that ended it, else 0
    std::string out;
    std::string err;
    std::string name;  // element 0 the binary got, where the runner knows it
};

/// Path of the binary under test.
const char *verit_path();

/// The words that start the binary when it cannot run here by itself (an
/// emulator, say), from VERIT_TEST_LAUNCHER, else from the build; empty when
/// it runs directly. In them "{name}" stands for the name it is started
/// under and "{bin}" for its path; without "{bin}" the path follows the last
/// word. "{argfile}" stands for a file holding the name and the arguments,
/// each ended by a NUL byte, which then follow no word.
const std::vector<std::string> &launcher_words();
/// Whether runs go through a launcher, or a room's own runner, for cases
/// that need the real process.
bool under_launcher();
/// Why a case that sets a stack limit is skipped under a launcher: the
/// emulator sizes the stack of the program it runs itself (qemu-user: at
/// least 8 MiB), whatever the limit.
constexpr const char *stack_limit_unjudged =
    "a stack limit does not reach a program run by an emulator";

/// NAME=VALUE words that a launcher needs in every run's environment, from
/// VERIT_TEST_LAUNCHER_ENV, else from the build; they replace a case's own.
const std::vector<std::string> &launcher_environment();
/// Replace them for the runs from now on (a room that gives each test
/// process an emulator state of its own).
void use_launcher_environment(const std::vector<std::string> &words);

/// Start the binary under test with ARGS: by the room's runner when it has
/// one, else as run_here() does.
run_result run(const std::vector<std::string> &args,
               const run_options &options = {});

/// Start it here, directly or through the launcher's words. A binary that
/// ends its lines in CR LF must end every line so, and they are made LF in
/// what is captured. A run still going after run_time_limit() seconds is
/// killed, and run_here() throws, which fails the test with the vector
/// named.
run_result run_here(const std::vector<std::string> &args,
                    const run_options &options = {});

/// A room whose binary this machine cannot start (the DOS sessions) gives
/// run() a runner of its own, which may hand a run back to run_here().
using runner = run_result (*)(const std::vector<std::string> &args,
                              const run_options &options);
void use_runner(runner r);

/// The same, started under the name argv0 ("[" for the bracket form).
run_result run_as(const std::string &argv0,
                  const std::vector<std::string> &args);

/// What the shell command writes on stdout (its stderr too, when it says
/// 2>&1), with its wait status in STATUS (-1 when it cannot be started).
std::string command_output(const std::string &command, int &status);

/// Printable form of an argument vector, for naming a failing row.
std::string show_args(const std::vector<std::string> &args);

/// The same with the name before it, cut short for a long vector.
std::string show_vector(const std::string &argv0,
                        const std::vector<std::string> &args);

/// TEXT of a text-mode target with its CR LF line ends made LF; every LF
/// must have its CR, else the test fails naming STREAM and VECTOR.
std::string without_carriage_returns(const std::string &text,
                                     const char *stream,
                                     const std::string &vector);

/// Whether an executable of that name is on the test's own PATH.
bool on_path(const char *program);
