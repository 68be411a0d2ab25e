// Names past MAX_PATH and at its bound, "\\?\" and "\\.\" names as the
// system takes them, and the executable lookup's bound in bytes.
// SPDX-License-Identifier: ISC
#include <string>
#include <vector>

#include "windows_fixture.h"


namespace {

// N copies of TEXT.
std::string
repeated(const std::string &text, int n)
{
    std::string all;
    for (int i = 0; i < n; ++i)
        all += text;
    return all;
}

// FIRST, then six folders of fifty characters each: of 'a' to 'f', or of
// CHARACTER alone where it is given.
std::string
deep_path(const std::string &first, const std::string &character = "")
{
    std::string path = first;
    for (int i = 0; i < 6; ++i)
        path += "/" + (character.empty() ? std::string(50, (char)('a' + i))
                                         : repeated(character, 50));
    return path;
}

// Each folder of PATH, relative to DIR, made in turn; the deepest's path.
std::string
make_folders(const std::string &dir, const std::string &path)
{
    std::string made;
    for (size_t slash = 0; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        made = dir + "/" + path.substr(0, slash);
        make_dir(made, 0755);
    }
    return made;
}

// Paths of more than MAX_PATH characters, relative and absolute, in ASCII
// and in Japanese, for every kind of question; the long form "\\?\" is
// taken as it is.
TEST_F(Windows, LongPaths)
{
    const std::string ascii = deep_path("deep");
    const std::string japanese = deep_path("深い", "日");
    for (const std::string &path : {ascii, japanese}) {
        const std::string made = make_folders(dir(), path);
        make_file(made + "/f", "x", 0644);
        make_file(made + "/prog.exe", "x", 0644);
    }
    std::string backslashed = ascii;
    for (char &c : backslashed)
        if (c == '/')
            c = '\\';
    const std::string absolute = windows_path(at(ascii));
    ASSERT_GT(ascii.size(), 300u);
    ASSERT_GT(absolute.size(), 300u);
    check({
              {{"-f", ascii + "/f"}, 0},
              {{"-f", backslashed + "\\f"}, 0},
              {{"-d", ascii}, 0},
              {{"-s", ascii + "/f"}, 0},
              {{"-r", ascii + "/f"}, 0},
              {{"-w", ascii + "/f"}, 0},
              {{"-e", ascii + "/missing"}, 1},
              {{"-f", ascii + "/../e/f"}, 1},
              {{"-f", ascii + "/../" + std::string(50, 'f') + "/f"}, 0},
              {{"-f", absolute + "\\f"}, 0},
              {{"-f", "\\\\?\\" + absolute + "\\f"}, 0},
              {{ascii + "/f", "-ef", absolute + "\\f"}, 0},
              {{ascii + "/f", "-ef", "data"}, 1},
              {{ascii + "/f", "-nt", "y2000"}, 0},
              {{"-x", ascii + "/prog.exe"}, 0},
              // Past the lookup's 259 bytes: the name is tried as it stands.
              {{"-x", ascii + "/prog"}, 1},
              {{"-f", japanese + "/f"}, 0},
              {{"-d", windows_path(at(japanese))}, 0},
          },
          here(in_utf8()));
}

// The executable lookup takes names of up to 259 bytes of UTF-8, however
// few characters they are.
TEST_F(Windows, ExecutableLookupCountsBytes)
{
    const std::string name259 = repeated("日", 40) + "/" + repeated("日", 46);
    const std::string name260 = "x" + name259;
    ASSERT_EQ(name259.size(), 259u);
    for (const std::string &name : {name259, name260}) {
        make_dir(at(name.substr(0, name.find('/'))), 0755);
        make_file(at(name + ".exe"), "x", 0644);
    }
    check({
              {{"-x", name259}, 0},
              {{"-x", name260}, 1},
              {{"-x", name260 + ".exe"}, 0},
          },
          here(in_utf8()));
}

// A "\\?\" name, and a "\??\" one, is used as typed at any length: a final
// dot or blank is kept, "." and ".." are names of their own and "/" no
// separator, as the system takes them. Other names lose a final dot, and a "\\.\" name past
// MAX_PATH has its full path made as a drive's has.
TEST_F(Windows, VerbatimNamesAsTyped)
{
    const std::string deep = make_folders(dir(), deep_path("verbatim"));
    make_dir(at("shallow"), 0755);
    for (const std::string &folder : {deep, at("shallow")}) {
        make_file(folder + "/trail.", "x", 0644);
        make_file(folder + "/blank ", "x", 0644);
        make_file(folder + "/f", "x", 0644);

        const std::string base = windows_path(folder);
        const std::string last = folder.substr(folder.rfind('/') + 1);
        const std::string verbatim = "\\\\?\\" + base;
        const std::string device = "\\\\.\\" + base;
        SCOPED_TRACE(std::to_string(base.size()) + " characters");
        check({
                  {{"-f", verbatim + "\\f"}, 0},
                  {{"-f", verbatim + "\\trail."}, 0},
                  {{"-f", verbatim + "\\blank "}, 0},
                  {{"-f", verbatim + "\\..\\" + last + "\\f"}, 1},
                  {{"-f", verbatim + "\\.\\f"}, 1},
                  {{"-f", verbatim + "/f"}, 1},
                  {{"-f", "\\??\\" + base + "\\f"}, 0},
                  {{"-f", "\\??\\" + base + "\\trail."}, 0},
                  {{"-f", base + "\\trail."}, 1},
                  {{"-f", base + "\\.\\f"}, 0},
                  {{"-f", device + "\\f"}, 0},
                  {{"-f", device + "\\..\\" + last + "\\f"}, 0},
                  {{"-f", device + "\\trail."}, 1},
              },
              here());
    }
}

// A relative name of 259, 260 and 261 bytes, in ASCII: from 260 on its
// UTF-16 no longer fits a buffer of MAX_PATH units.
TEST_F(Windows, RelativeNamesAtMaxPath)
{
    const std::string folder = "edge" + std::string(196, 'd');
    make_dir(at(folder), 0755);
    std::vector<row> rows;
    for (size_t length : {259u, 260u, 261u}) {
        const std::string name = folder + "/"
                                 + std::string(length - folder.size() - 1, 'f');
        ASSERT_EQ(name.size(), length);
        make_file(at(name), "x", 0644);
        for (const char *op : {"-e", "-f", "-s"})
            rows.push_back({{op, name}, 0});
        rows.push_back({{"-d", name}, 1});
        rows.push_back({{"-e", name + "x"}, 1});
    }
    check(rows, here());
}

// Windows refuses a program without a long-path manifest, as verit.exe
// is, every name not in the "\\?\" form whose full path is 260 units or
// more; Wine refuses none, so the probe stands in for that limit, and for
// a share, which Wine has none of. A full path of 259 units is used as it
// is, one of 260 or more in its long form, "\\?\UNC\" for a share's.
TEST_F(Windows, TheMaxPathLimit)
{
    const std::string base = windows_path(dir());
    const std::string folder = "limit" + std::string(200 - base.size(), 'l');
    make_dir(at(folder), 0755);
    const std::string full_folder = base + "\\" + folder;
    ASSERT_EQ(full_folder.size(), 206u);
    std::vector<answer> answers;
    for (size_t length : {259u, 260u, 261u}) {
        // The folder's full path, "\" and the name make LENGTH units.
        const std::string name(length - full_folder.size() - 1, 'n');
        make_file(at(folder + "/" + name), "x", 0644);
        const std::string relative = folder + "\\" + name;
        const std::string absolute = full_folder + "\\" + name;
        const std::string form = length < 260 ? "" : ", long form";
        answers.push_back({"e:" + relative, "regular, 1 bytes, opened" + form});
        answers.push_back({"e:" + absolute, "regular, 1 bytes, opened" + form});
        answers.push_back({"l:" + absolute, "regular, 1 bytes, opened" + form});
        answers.push_back({"w:" + relative, "yes, opened" + form});
        answers.push_back({"e:" + relative + "x", "missing, opened, long form"});
        // The share holds the folder: "\\verit-host\share\" is 19 units.
        const std::string shared(length - 19, 's');
        make_file(at(folder + "/" + shared), "x", 0644);
        answers.push_back({"e:\\\\verit-host\\share\\" + shared,
                           "regular, 1 bytes, opened" + form});
        answers.push_back({"e://verit-host/share/" + shared,
                           "regular, 1 bytes, opened" + form});
    }
    answers.push_back({"e:\\\\?\\" + full_folder, "directory, opened, long form"});
    answers.push_back({"e:\\\\verit-host\\share", "directory, opened"});
    answers.push_back({"e:\\\\?\\UNC\\verit-host\\share\\" + std::string(241, 's'),
                       "regular, 1 bytes, opened, long form"});
    check(probed({"limit:on", "share:" + folder}, answers), probe_in(dir()));
}

// A full path too long for the buffer that GetFullPathNameW writes it to
// is refused, not taken for the full path of the name before it. The
// probe runs in a folder of some 200 units, so that a name the command line
// can carry has such a full path.
TEST_F(Windows, FullPathPastTheBuffer)
{
    const std::string base = windows_path(dir());
    const std::string folder = "wide" + std::string(200 - base.size(), 'w');
    make_dir(at(folder), 0755);
    const size_t cwd_units = base.size() + 1 + folder.size();
    const std::string data = "e:" + windows_path(at("data"));
    for (size_t length : {32762u, 32767u, 32773u}) {
        SCOPED_TRACE(length);
        std::string name;
        while (name.size() + 1 + cwd_units < length)
            name += name.size() % 200 == 199 ? '\\' : 'x';
        ASSERT_EQ(cwd_units + 1 + name.size(), length);
        check(probed({}, {{data, "regular, 11 bytes, opened"},
                          {"e:" + name, "missing"}}),
              probe_in(at(folder)));
    }
}

} // namespace
