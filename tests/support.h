// What the test programs, the DOS suite's preparer and the DOS benchmark
// share, free of GoogleTest: this machine's files, temporary folders and
// pseudo-terminals, and the settings that the environment may give in
// place of the build's. What cannot be done throws std::runtime_error,
// naming the file.
// SPDX-License-Identifier: ISC
#pragma once

#include <stdio.h>
#include <sys/types.h>
#include <time.h>

#include <string>

/// The rest of the stream F, from where it stands.
std::string read_rest(FILE *f);
/// The whole content of a file, or "" when it cannot be read.
std::string read_file(const std::string &path);
/// Write BYTES to PATH, made anew, or after what it holds with MODE "ab";
/// throws std::runtime_error, naming PATH, when that fails.
void write_file(const std::string &path, const std::string &bytes,
                const char *mode = "wb");
/// Copy the file FROM to TO, made anew; throws when either fails.
void copy_file(const std::string &from, const std::string &to);
/// Make the folder PATH unless it exists; throws when it cannot.
void make_folder(const std::string &path);
/// Remove a tree without following its symbolic links.
void remove_tree(const std::string &dir);

/// Make the file PATH, which must not exist, holding CONTENT, with exactly
/// the mode bits MODE whatever the umask.
void make_file(const std::string &path, const std::string &content,
               mode_t mode);
/// Make the folder PATH with exactly the mode bits MODE.
void make_dir(const std::string &path, mode_t mode);
/// Make PATH a symbolic link to TARGET.
void make_link(const std::string &target, const std::string &path);
/// Make PATH a socket file: bound, then closed, so that only its name stays.
void make_socket(const std::string &path);
/// Set both times of PATH (of a link itself with AT_SYMLINK_NOFOLLOW).
void set_times(const std::string &path, time_t sec, long nsec, int flags = 0);

/// A folder of its own, /tmp/verit-TAG-XXXXXX (short, so that socket paths
/// fit), removed with all it holds when it goes.
class temp_folder {
  public:
    explicit temp_folder(const char *tag);
    ~temp_folder();
    temp_folder(const temp_folder &) = delete;
    temp_folder &operator=(const temp_folder &) = delete;

    const std::string &
    path() const
    {
        return path_;
    }

    /// NAME inside it.
    std::string
    at(const std::string &name) const
    {
        return path_ + "/" + name;
    }

  private:
    std::string path_;
};

/// Both ends of a pseudo-terminal, closed on exec so that only the end
/// handed to a child as a standard stream reaches it.
struct pty_pair {
    int master = -1;
    int slave = -1;

    pty_pair() = default;
    pty_pair(const pty_pair &) = delete;
    pty_pair &operator=(const pty_pair &) = delete;
    ~pty_pair();

    /// Open both ends; false when this machine has no pseudo-terminal.
    bool open_pair();
    /// Close the master, as when the terminal's other side goes away.
    void close_master();
    /// What the terminal received, read until it has been quiet for a
    /// moment.
    std::string drain() const;
};

/// The path of the program NAME on the test's own PATH, or "" when none
/// is there.
std::string find_on_path(const std::string &name);

/// The environment's NAME where it is set, even to nothing, else BUILT, the
/// build's: an empty launcher, say, runs the binary by itself.
const char *setting(const char *name, const char *built);
/// The same for a path, which an empty value does not name: BUILT then.
const char *path_setting(const char *name, const char *built);
/// Seconds a run may take: 10, or VERIT_TEST_TIMEOUT.
double run_time_limit();
