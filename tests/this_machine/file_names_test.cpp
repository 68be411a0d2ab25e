// File names at the limits of this machine's paths: longer than PATH_MAX or
// NAME_MAX, and at the 259 bytes the executable lookup takes.
// SPDX-License-Identifier: ISC
#include <limits.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows.h"
#include "support.h"

namespace {

constexpr const char *file_letters = "abcdefgkLhprsSuwxOG";

TEST(FileNames, LongerThanPathMaxAreNoFiles)
{
    temp_folder dir("names");
    make_file(dir.at("f"), "", 0644);
    run_options o;
    o.cwd = dir.path();
    // "././.../f" names an existing file, but the kernel refuses the name.
    std::string existing;
    while (existing.size() <= PATH_MAX)
        existing += "./";
    existing += "f";
    const std::string missing(PATH_MAX + 100, 'x');
    const std::string component(NAME_MAX + 1, 'c');
    std::vector<std::string> refused = {missing, component};
    // The same file under a name the kernel takes.
    std::vector<row> rows = {{{"-f", "./f"}, 0}};
    // Windows takes names of up to 32,767 characters: there it is f.
    if (target_is_windows())
        rows.push_back({{"-f", existing}, 0});
    else
        refused.push_back(existing);
    for (const std::string &name : refused) {
        for (const char *l = file_letters; *l; ++l)
            rows.push_back({{std::string("-") + *l, name}, 1});
        rows.push_back({{name, "-ef", name}, 1});
        rows.push_back({{name, "-nt", "f"}, 1});
        rows.push_back({{"f", "-ot", name}, 1});
    }
    check(rows, o);
}

// The executable lookup takes names of up to 259 bytes; a name as such is
// checked at any length.
TEST(FileNames, ExecutableLookupAt259And260Bytes)
{
    temp_folder dir("names");
    make_dir(dir.at("ddddddd"), 0755);
    make_dir(dir.at("dddddddd"), 0755);
    const std::string stem(251, 'n');
    const std::string name259 = "ddddddd/" + stem;
    const std::string name260 = "dddddddd/" + stem;
    ASSERT_EQ(name259.size(), 259u);
    ASSERT_EQ(name260.size(), 260u);
    make_file(dir.at(name259 + ".exe"), "", 0755);
    make_file(dir.at(name260 + ".exe"), "", 0755);
    const std::string plain260 = "dddddddd/" + std::string(251, 'm');
    make_file(dir.at(plain260), "", 0755);

    run_options o;
    o.cwd = dir.path();
    check({
        {{"-x", name259}, 0},
        {{"-x", name260}, 1},
        {{"-x", name260 + ".exe"}, 0},
        // On Windows only a program's or a batch file's name can be run.
        {{"-x", plain260}, target_is_windows() ? 1 : 0},
    }, o);
}

} // namespace
