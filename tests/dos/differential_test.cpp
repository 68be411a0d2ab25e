// verit.exe against the Linux build of the same sources, on thousands of
// generated vectors that touch no file: strings with blanks, quotes and
// backslashes, integers good and bad, "-l" lengths, "-n", "-z", "-t",
// "!", groups, "-a" and "-o", the standard options and the bracket form,
// whole and mutated. Statuses, stdout and stderr must be equal byte for
// byte once verit.exe's CR LF line ends are LF, which run() checks.
// SPDX-License-Identifier: ISC
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run.h"
#include "support.h"

#ifndef VERIT_LINUX_BIN
#error "VERIT_LINUX_BIN must name the Linux build of verit"
#endif

namespace {

// Where "-a" takes one of them as a file, it names none on either side:
// so no lone "\", which is DOS's root.
const std::vector<std::string> strings = {
    "x", "", "abc", "ABC", "a b", " ", "\t", "\"", "a\"b", "x\\", "x\\\\",
    "\\\"", "a\\\\b", "\"\"", "*", "?", "*.*", "@x", "-", "--", "-q", "!",
    "(", ")", "]", "=", "-a", "-o", "-l", "-n", "-z", "\xc3\xa9", "%PATH%",
    ">", "|", "a  b ", " \t ",
};
const std::vector<std::string> integers = {
    "0", "1", "-1", "7", "007", " 7", "7\t", "+3", "-0", "2147483647",
    "2147483648", "-2147483648", "4294967296", "99999999999", "1e3", "0x10",
    "1.5", "", "x", "+", "- 5", "1 2",
};
const std::vector<std::string> comparisons = {"=", "!=", "-eq", "-ne",
                                              "-lt", "-le", "-gt", "-ge"};
const std::vector<std::string> options = {
    "--help", "--hel", "--h", "--version", "--vers", "--v", "--help=x",
    "--", "-h", "--HELP", "--x", "--=",
};

// A vector of the expression language, drawn from a seeded generator so
// that every run of the suite asks the same.
class generator {
  public:
    explicit generator(unsigned seed) : random(seed) {}

    size_t
    pick(size_t n)
    {
        return (size_t)(random() % n);
    }

    const std::string &
    any(const std::vector<std::string> &pool)
    {
        return pool[pick(pool.size())];
    }

    void
    primary(std::vector<std::string> &v, int depth)
    {
        switch (pick(depth < 3 ? 11 : 9)) {
        case 0:
            v.push_back(any(strings));
            break;
        case 1:
            v.insert(v.end(), {any(strings), any(comparisons), any(strings)});
            break;
        case 2:
            v.insert(v.end(),
                     {any(integers), any(comparisons), any(integers)});
            break;
        case 3:
            v.insert(v.end(), {"-l", any(strings), any(comparisons)});
            if (pick(2))
                v.insert(v.end(), {"-l", any(strings)});
            else
                v.push_back(any(integers));
            break;
        case 4:
            v.insert(v.end(), {pick(2) ? "-n" : "-z", any(strings)});
            break;
        case 5:
            v.push_back("-t");
            if (pick(2))
                v.push_back(std::to_string(pick(3)));
            break;
        case 6:
            v.insert(v.end(), {any(integers), any(comparisons), "-l",
                               any(strings)});
            break;
        case 7:
        case 8:
            v.push_back("!");
            primary(v, depth);
            break;
        default:
            v.push_back("(");
            expression(v, depth + 1);
            v.push_back(")");
            break;
        }
    }

    void
    expression(std::vector<std::string> &v, int depth)
    {
        primary(v, depth);
        while (pick(3) == 0 && v.size() < 24) {
            v.push_back(pick(2) ? "-a" : "-o");
            primary(v, depth);
        }
    }

    // A token put in, taken out or changed: the diagnostics' cases.
    void
    mutate(std::vector<std::string> &v)
    {
        const std::vector<std::string> *pools[] = {&strings, &integers,
                                                   &comparisons, &options};
        size_t at = v.empty() ? 0 : pick(v.size());
        switch (pick(3)) {
        case 0:
            v.insert(v.begin() + (long)at, any(*pools[pick(4)]));
            break;
        case 1:
            if (!v.empty())
                v.erase(v.begin() + (long)at);
            break;
        default:
            if (!v.empty())
                v[at] = any(*pools[pick(4)]);
            break;
        }
    }

    std::vector<std::string>
    vector()
    {
        std::vector<std::string> v;
        size_t kind = pick(10);
        if (kind < 5) {
            expression(v, 0);
        } else if (kind < 7) {
            expression(v, 0);
            mutate(v);
        } else if (kind < 9) {
            const std::vector<std::string> *pools[] = {
                &strings, &integers, &comparisons, &options};
            for (size_t n = 1 + pick(8); n > 0; --n)
                v.push_back(any(*pools[pick(4)]));
        } else {
            v.push_back(any(options));
            if (pick(4) == 0)
                v.push_back(any(strings));
        }
        return v;
    }

  private:
    std::mt19937 random;
};

struct differential_case {
    std::string argv0;
    std::vector<std::string> args;
    std::vector<std::string> env;
};

std::vector<differential_case>
generated_cases(size_t n)
{
    generator g(18);
    std::vector<differential_case> cases;
    for (size_t i = 0; i < n; ++i) {
        differential_case c{"verit", g.vector(), {"LC_ALL=C"}};
        if (g.pick(6) == 0) {
            c.argv0 = "[";
            if (g.pick(5) != 0)
                c.args.push_back("]");
            if (g.pick(3) == 0)
                c.env.push_back("POSIXLY_CORRECT=1");
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

TEST(DosAndLinux, SameAnswersWithoutFiles)
{
    // The Linux runs in a folder as empty as the DOS runs' C:\EMPTY.
    temp_folder empty("differential");
    size_t differ = 0;
    const std::vector<differential_case> cases = generated_cases(3000);
    for (const differential_case &c : cases) {
        run_options linux_run;
        linux_run.on_host = true;
        linux_run.bin = VERIT_LINUX_BIN;
        linux_run.argv0 = c.argv0;
        linux_run.env = c.env;
        linux_run.cwd = empty.path();
        run_options dos_run;
        dos_run.argv0 = c.argv0;
        dos_run.env = c.env;
        run_result want = run(c.args, linux_run);
        run_result got = run(c.args, dos_run);
        if (got.status == want.status && got.signal == want.signal
            && got.out == want.out && got.err == want.err)
            continue;
        if (++differ <= 10)
            ADD_FAILURE() << show_vector(c.argv0, c.args) << " "
                          << show_args(c.env) << "\nLinux: status "
                          << want.status << ", stdout "
                          << show_args({want.out.substr(0, 80)})
                          << ", stderr " << show_args({want.err})
                          << "\nDOS:   status " << got.status
                          << ", stdout " << show_args({got.out.substr(0, 80)})
                          << ", stderr " << show_args({got.err});
    }
    EXPECT_EQ(differ, 0u) << "vectors of " << cases.size()
                          << " answered otherwise";
}

} // namespace
