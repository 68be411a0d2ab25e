// Makes the DOS suite's runs ahead, as the fixture of its tests: runs the
// test program to collect the cases it asks for, runs them in DOSBox
// sessions, and again while a pass asks for cases not yet made (a test
// may go further once its first runs have answers). The tests then look
// each outcome up in STATE/results.bin.
//
//   verit_dos_prepare STATE TESTS VERIT_EXE LAUNCH_EXE DOSBOX
//
// SPDX-License-Identifier: ISC
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "session/session.h"

extern char **environ;

namespace {

constexpr int max_passes = 5;

// The test program in its collecting mode, its output to LOG; false when
// it could not be run to its end.
bool
collect(const std::string &tests, const std::string &state,
        const std::string &pending, const std::string &log)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (strncmp(*e, "VERIT_DOS_STATE=", 16) != 0
            && strncmp(*e, "VERIT_DOS_RECORD=", 17) != 0)
            env.push_back(*e);
    env.push_back("VERIT_DOS_STATE=" + state);
    env.push_back("VERIT_DOS_RECORD=" + pending);
    std::string error;
    pid_t pid = start_program({tests}, env, log, &error, true);
    if (pid < 0) {
        fprintf(stderr, "cannot start %s\n", error.c_str());
        return false;
    }
    // Its tests fail as they collect: only a signal means it stopped short.
    int signal = 0;
    wait_program(pid, &signal);
    if (signal != 0) {
        fprintf(stderr, "%s ended by signal %d while collecting; see %s\n",
                tests.c_str(), signal, log.c_str());
        return false;
    }
    return true;
}

} // namespace

int
main(int argc, char **argv)
{
    if (argc != 6) {
        fputs("usage: verit_dos_prepare STATE TESTS VERIT_EXE LAUNCH_EXE "
              "DOSBOX\n", stderr);
        return 2;
    }
    const std::string state = argv[1];
    const std::string tests = argv[2];
    dos_setup setup;
    setup.verit_exe = argv[3];
    setup.launch_exe = argv[4];
    setup.dosbox = argv[5];
    setup.host_files = state + "/host";
    setup.stall_limit = run_time_limit();
    int aborts = 0;
    setup.dosbox_x_aborts = &aborts;

    mkdir(state.c_str(), 0755);
    const std::string results = state + "/results.bin";
    const std::string pending = state + "/pending.bin";
    unlink(results.c_str());
    std::unordered_set<std::string> made;
    try {
        write_file(state + "/stamp", dos_build_stamp(setup));
        for (int pass = 1; pass <= max_passes; ++pass) {
            unlink(pending.c_str());
            const std::string log = state + "/collect.log";
            if (!collect(tests, state, pending, log))
                return 1;
            std::vector<std::string> records;
            for (std::string &r : load_records(pending))
                if (made.insert(r).second)
                    records.push_back(std::move(r));
            if (records.empty()) {
                printf("pass %d: no run more to make\n", pass);
                break;
            }
            std::vector<dos_case> cases;
            for (const std::string &r : records)
                cases.push_back(decode_case(r));
            double start = now_seconds();
            std::vector<dos_outcome> outcomes = run_dos_cases(cases, setup);
            save_outcomes(results, records, outcomes);
            size_t failed = 0;
            for (const dos_outcome &o : outcomes)
                if (o.kind != dos_outcome::ran)
                    ++failed;
            size_t on_x = 0;
            for (const dos_case &c : cases)
                on_x += is_dosbox_x(c.bed);
            printf("pass %d: %zu runs in DOSBox in %.1f s (%zu of them in "
                   "DOSBox-X, whose sessions aborted %d times and were run "
                   "again), %zu without an end of their own (their tests "
                   "say which)\n",
                   pass, cases.size(), now_seconds() - start, on_x, aborts,
                   failed);
            aborts = 0;
            fflush(stdout);
        }
    } catch (const std::exception &e) {
        fprintf(stderr, "verit_dos_prepare: %s\n", e.what());
        return 1;
    }
    unlink(pending.c_str());
    return 0;
}
