// The environments the start-up benchmark starts its programs in: none,
// three locales, and what a login shell passes on.
// SPDX-License-Identifier: ISC
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "driver.h"

// The colours of a listing, as a login shell's start-up files usually set
// them: the longest variable of a typical environment.
static std::string
listing_colours()
{
    // The list has no colon at its end, because each entry appended below brings its own in front;
    // one here as well would leave an empty entry between the two.
    std::string s = "rs=0:di=01;34:ln=01;36:mh=00:pi=40;33:so=01;35:do=01;35:"
                    "bd=40;33;01:cd=40;33;01:or=40;31;01:mi=00:su=37;41:"
                    "sg=30;43:ca=00:tw=30;42:ow=34;42:st=37;44:ex=01;32";
    // Bare extensions: the loop adds the star, the dot and the colour, so "tar" becomes
    // ":*.tar=01;31", nine bytes more than the extension itself.
    const char *archives[] = {"tar", "tgz", "arc", "arj", "taz", "lha",
                              "lz4", "lzh", "lzma", "tlz", "txz", "tzo",
                              "t7z", "zip", "z", "dz", "gz", "lrz", "lz",
                              "lzo", "xz", "zst", "tzst", "bz2", "bz", "tbz",
                              "tbz2", "tz", "deb", "rpm", "jar", "war",
                              "ear", "sar", "rar", "alz", "ace", "zoo",
                              "cpio", "7z", "rz", "cab", "wim", "swm",
                              "dwm", "esd"};
    const char *media[] = {"avif", "jpg", "jpeg", "mjpg", "mjpeg", "gif",
                           "bmp", "pbm", "pgm", "ppm", "tga", "xbm", "xpm",
                           "tif", "tiff", "png", "svg", "svgz", "mng",
                           "pcx", "mov", "mpg", "mpeg", "m2v", "mkv",
                           "webm", "webp", "ogm", "mp4", "m4v", "mp4v",
                           "vob", "qt", "nuv", "wmv", "asf", "rm", "rmvb",
                           "flc", "avi", "fli", "flv", "gl", "dl", "xcf",
                           "xwd", "yuv", "cgm", "emf", "ogv", "ogx"};
    const char *audio[] = {"aac", "au", "flac", "m4a", "mid", "midi", "mka",
                           "mp3", "mpc", "ogg", "ra", "wav", "oga", "opus",
                           "spx", "xspf"};
    // The std::string makes this a string addition; two plain character pointers can't be added.
    for (const char *e : archives)
        s += std::string(":*.") + e + "=01;31";
    for (const char *e : media)
        s += std::string(":*.") + e + "=01;35";
    // These carry their own dot, since "~" and "#" match without one, and their loop adds only the
    // star: ":*~=00;90", ":*.bak=00;90".
    const char *leftovers[] = {"~", "#", ".bak", ".crdownload", ".dpkg-dist",
                               ".dpkg-new", ".dpkg-old", ".dpkg-tmp", ".old",
                               ".orig", ".part", ".rej", ".rpmnew",
                               ".rpmorig", ".rpmsave", ".swp", ".tmp",
                               ".ucf-dist", ".ucf-new", ".ucf-old"};
    for (const char *e : audio)
        s += std::string(":*.") + e + "=00;36";
    for (const char *e : leftovers)
        s += std::string(":*") + e + "=00;90";
    // Closes the last entry, which so far has only a colon before it.
    return s + ":";
}

// What a shell started by a login on a terminal over the network passes to
// the programs it runs: about forty variables, three kilobytes.
static std::vector<std::string>
login_environment()
{
    // Fixed values, not the driver's own environment, so the size is the same whoever runs it;
    // changing a value's length changes what environment_bytes reports. The two literals of PATH
    // join into one variable, and a comma between them would split off an entry without a name.
    std::vector<std::string> v = {
        "SHELL=/bin/bash",
        "TERM=xterm-256color",
        "USER=user",
        "LOGNAME=user",
        "HOME=/home/user",
        "PATH=/home/user/.local/bin:/usr/local/bin:/usr/bin:/bin:"
        "/usr/local/games:/usr/games",
        "LANG=en_US.UTF-8",
        "LANGUAGE=en_US:en",
        "LC_ADDRESS=de_DE.UTF-8",
        "LC_IDENTIFICATION=de_DE.UTF-8",
        "LC_MEASUREMENT=de_DE.UTF-8",
        "LC_MONETARY=de_DE.UTF-8",
        "LC_NAME=de_DE.UTF-8",
        "LC_NUMERIC=de_DE.UTF-8",
        "LC_PAPER=de_DE.UTF-8",
        "LC_TELEPHONE=de_DE.UTF-8",
        "LC_TIME=de_DE.UTF-8",
        "PWD=/home/user/src/project",
        "OLDPWD=/home/user/src",
        "SHLVL=1",
        "HOSTNAME=workstation",
        "MAIL=/var/mail/user",
        "EDITOR=vim",
        "VISUAL=vim",
        "PAGER=less",
        "LESS=-R",
        "LESSOPEN=| /usr/bin/lesspipe %s",
        "LESSCLOSE=/usr/bin/lesspipe %s %s",
        "HISTCONTROL=ignoreboth",
        "MOTD_SHOWN=pam",
        "XDG_RUNTIME_DIR=/run/user/1000",
        "XDG_SESSION_ID=3",
        "XDG_SESSION_TYPE=tty",
        "XDG_SESSION_CLASS=user",
        "XDG_DATA_DIRS=/usr/local/share:/usr/share:/var/lib/flatpak/exports/share",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
        "SSH_AUTH_SOCK=/tmp/ssh-Xk3vQ9pLm2/agent.2817",
        "SSH_CLIENT=192.0.2.10 52814 22",
        "SSH_CONNECTION=192.0.2.10 52814 192.0.2.20 22",
        "SSH_TTY=/dev/pts/0",
        "LS_COLORS=" + listing_colours(),
        "_=/usr/bin/verit",
    };
    return v;
}

std::vector<environment>
environments()
{
    // LC_ALL overrides LANG and every other LC_ variable, so the fourth is German throughout. The
    // login one is mixed: LC_NUMERIC and its like are German, while the categories it doesn't set,
    // such as LC_CTYPE, fall back to LANG.
    return {
        {"empty", {}},
        {"C.UTF-8", {"LANG=C.UTF-8"}},
        {"en_US.UTF-8", {"LANG=en_US.UTF-8"}},
        {"de_DE.UTF-8", {"LC_ALL=de_DE.UTF-8"}},
        {"login", login_environment()},
    };
}

// Counts the strings alone, not the pointers to them: "LANG=C.UTF-8" is 12 characters and its NUL,
// so 13; no variables give 0.
size_t
environment_bytes(const environment &env)
{
    // The type of the start value is the type of the sum; a plain 0 would add up in int.
    return std::accumulate(env.vars.begin(), env.vars.end(), (size_t)0,
                           [](size_t n, const std::string &v) {
                               return n + v.size() + 1;
                           });
}

// A vector of C strings that ends in a null, pointing into ITEMS.
std::vector<char *>
to_vector(const std::vector<std::string> &items)
{
    // One slot more than there are items, all null: the copy below leaves the last one untouched
    // as the terminator, and an empty list gives just that null.
    std::vector<char *> v(items.size() + 1, nullptr);
    std::transform(items.begin(), items.end(), v.begin(),
                   [](const std::string &a) {
                       // The parameter must stay a reference, as a pointer into a copy would
                       // dangle at once. ITEMS must outlive the result and not change meanwhile:
                       // callgrind_run, for one, adds its PATH before it calls this. The cast only
                       // suits the type posix_spawn takes; nothing may be written through these
                       // pointers.
                       return const_cast<char *>(a.c_str());
                   });
    return v;
}
