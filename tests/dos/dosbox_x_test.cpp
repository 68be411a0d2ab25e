// verit.exe on a second DOS, DOSBox-X's: long names served by its own DOS
// (on a mounted folder and on a VFAT image), missing names there, the
// bracket form from a copy named [.EXE, the CPU and DOS checks on an 8086,
// a 286 and a 386, and ordinary cases with long names off, held against
// DOSBox 0.74's answers.
// SPDX-License-Identifier: ISC
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos_suite.h"
#include "long_name_rows.h"
#include "rows.h"
#include "run_dos.h"
#include "support.h"

namespace {

// The two long-name beds: A: a folder the emulator mounts, and A: the
// fixture image with its long names in VFAT entries.
const char *const long_name_beds[] = {dos_bed::x_folder, dos_bed::x_image};

dos_options
on_bed(const std::string &bed, const std::string &cwd)
{
    dos_options d = in_folder(cwd);
    d.bed = bed;
    return d;
}

// The rows the launcher's simulated long-name volume answers (Dos.LongNames,
// Dos.LongNamesOnTheCommandLine), on DOSBox-X's own long-name DOS.
TEST(DosboxX, LongNames)
{
    skip_without_dosbox_x();
    if (IsSkipped() || HasFatalFailure())
        return;
    std::vector<row> rows;
    for (const long_name_case &c : long_name_cases)
        rows.push_back({c.args, c.with_long_names});
    // A mounted folder lists its files in the order the emulator keeps
    // them, not in the order the image's directory holds them: the rows
    // whose answers are that order run on the image alone.
    std::vector<row> unordered;
    for (const row &r : long_names_typed)
        if (r.args != std::vector<std::string>{" Long*"}
            && r.args != std::vector<std::string>{" -n ..\\DOTS\\*"})
            unordered.push_back(r);
    for (const char *bed : long_name_beds) {
        SCOPED_TRACE(std::string("DOSBox-X, ") + bed + ", in A:\\LONG");
        const dos_options d = on_bed(bed, "A:\\LONG");
        check(rows, {}, under_dos(d));
        check(bed == dos_bed::x_image ? long_names_typed : unordered, typed(),
              typed_tail(d));
    }
}

// A name DOS refuses the attributes of is missing, whatever its long-name
// search answers for a folder that is not there: only a root, which has
// no attributes to ask, is there without them.
TEST(DosboxX, MissingNames)
{
    skip_without_dosbox_x();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::vector<row> rows = {
        {{"-e", "NOSUCH"}, 1},
        {{"-d", "NOSUCH"}, 1},
        {{"-f", "NOSUCH"}, 1},
        {{"-e", "NOPE\\X"}, 1},
        {{"-d", "NOPE\\X"}, 1},
        {{"-e", "No Such Long Name"}, 1},
        {{"-d", "LONG\\No Such Folder"}, 1},
        {{"-x", "NOSUCH"}, 1},
        {{"-w", "NOSUCH"}, 1},
        {{"X.TXT", "-nt", "NOSUCH"}, 1},
        {{"NOSUCH", "-ot", "X.TXT"}, 1},
        {{"NOSUCH", "-ef", "NOSUCH"}, 1},
        // What is there stays there.
        {{"-f", "X.TXT"}, 0},
        {{"-d", "LONG"}, 0},
        {{"-d", "A:\\"}, 0},
        {{"-e", "\\"}, 0},
        {{"-d", "LONG\\Long Folder"}, 0},
    };
    for (const char *bed : long_name_beds) {
        SCOPED_TRACE(std::string("DOSBox-X, ") + bed + ", in A:\\");
        check(rows, {}, under_dos(on_bed(bed, "A:\\")));
    }
}

// On a long-name volume a copy of verit.exe can be named [.EXE: started
// so, it takes the bracket form, and its diagnostics begin with that name.
TEST(DosboxX, BracketCopy)
{
    skip_without_dosbox_x();
    if (IsSkipped() || HasFatalFailure())
        return;
    dos_options d = on_bed(dos_bed::x_folder, "A:\\");
    d.program = dos_bracket_path;
    SCOPED_TRACE("typed, C:\\BIN\\[.EXE on DOSBox-X with long names");
    check({
        {{" 3 -lt 5 ]"}, 0},
        {{" -f X.TXT ]"}, 0},
        {{" 5 -lt 3 ]"}, 1},
        {{" ]"}, 1},
        {{" x y"}, 1, "missing `]'\n"},
        {{" 3 -lt 5"}, 1, "missing `]'\n"},
    }, typed({"LC_ALL=C"}, "c:/bin/[.exe"), typed_tail(d));
}

// On an 8086, 8088 or 286, verit.exe writes "verit: a 386 or later is
// needed" and exits with status 1, before its first 386 instruction; the
// DOS is asked before the CPU. DOSBox 0.74 emulates a 386 or later
// whatever its cputype, DOSBox-X the CPU asked for: its shell starts
// verit.exe on each (the launcher itself needs a 386), its stderr caught
// through CTTY.
TEST(Dos, OldCpuRefused)
{
    skip_without_dosbox_x();
    if (IsSkipped() || HasFatalFailure())
        return;
    struct cpu_case {
        const char *bed;
        std::string version;  // as VER SET takes it, "" for its own
        row answer;           // its one argument the tail
    };
    const std::string old_cpu = "a 386 or later is needed\n";
    const std::string old_dos = "DOS 3.0 or later is needed\n";
    const cpu_case cases[] = {
        {dos_bed::x_8086, "", {{" 3 -lt 5"}, 1, old_cpu}},
        {dos_bed::x_286, "", {{" 3 -lt 5"}, 1, old_cpu}},
        {dos_bed::x_386, "", {{" 3 -lt 5"}, 0}},
        {dos_bed::x_386, "", {{" 5 -lt 3"}, 1}},
        // The DOS is asked first.
        {dos_bed::x_8086, "2 11", {{" 3 -lt 5"}, 1, old_dos}},
        {dos_bed::x_386, "2 11", {{" 3 -lt 5"}, 1, old_dos}},
    };
    for (const cpu_case &c : cases) {
        SCOPED_TRACE(std::string("DOSBox-X, ") + c.bed
                     + (c.version.empty() ? "" : ", DOS " + c.version));
        dos_options d;
        d.bed = c.bed;
        d.dos_version = c.version;
        check(c.answer, named("verit"), typed_tail(d));
    }
}

// DOSBox-X with long names off answers as DOSBox 0.74: a slice of the
// ordinary cases, each run on both and compared whole.
TEST(DosboxX, AnswersAsDosbox)
{
    skip_without_dosbox_x();
    if (IsSkipped() || HasFatalFailure())
        return;
    std::vector<std::vector<std::string>> vectors;
    const char *const predicates[] = {"-e", "-f", "-d", "-s", "-r",
                                      "-w", "-x", "-c"};
    const char *const names[] = {
        "X.TXT",  "EMPTY.TXT", "RO.TXT",   "HIDDEN.TXT", "SYSTEM.TXT",
        "SUB",    "RODIR",     "PROG.EXE", "TOOL",       "TOOLBAT",
        "DCOM",   "NUL",       "NOSUCH",   "NOPE\\X",    "SUB\\PROG.EXE",
        "A:\\",   "\\",        "B:FULL.TXT", "LONG\\LONGNA~1.TEX",
        "C:\\X.TXT"};
    for (const char *p : predicates)
        for (const char *n : names)
            vectors.push_back({p, n});
    const std::vector<std::vector<std::string>> more = {
        {"NEW.TXT", "-nt", "OLD.TXT"}, {"OLD.TXT", "-nt", "NEW.TXT"},
        {"EVEN.TXT", "-nt", "ODD.TXT"}, {"F2303", "-nt", "L2302"},
        {"MORNING", "-ot", "EVENING"}, {"SEC2B", "-nt", "SEC2A"},
        {"X.TXT", "-ef", "A:\\X.TXT"}, {"X.TXT", "-ef", "C:\\X.TXT"},
        {"SUB", "-ef", "sub"},          {"3", "-lt", "5"},
        {"x", "y"},                      {"-l", "abc", "-eq", "3"},
        {"(", "x", "-a", "y"},           {"a", "-nt", "-l", "b", "-o", "x"},
        {"--help"},                      {"--version"},
        {"!", "-f", "NOSUCH", "-a", "-d", "SUB"},
        {"-t", "1"},                     {"x", "-eq", "1"},
    };
    vectors.insert(vectors.end(), more.begin(), more.end());
    const std::vector<std::string> tails = {
        " x WILD\\*.TXT z", " x WILD\\N* z", " @ARGS.RSP", " @NEST.RSP",
        " @LINES.RSP", " @CTRLZ.RSP", " @SELF.RSP", " x *.none z",
        " \"a b\" = \"a b\"", " x \\\"y z",
    };
    dos_options dosbox = in_folder("A:\\");
    dos_options dosbox_x = on_bed(dos_bed::x_plain, "A:\\");
    auto same = [](const dos_result &a, const dos_result &b,
                   const std::string &shown) {
        EXPECT_EQ(a.status, b.status) << shown;
        EXPECT_EQ(a.out, b.out) << shown;
        EXPECT_EQ(a.err, b.err) << shown;
    };
    for (const std::vector<std::string> &v : vectors)
        same(run_dos(v, {}, dosbox_x), run_dos(v, {}, dosbox),
             show_args(v));
    for (const std::string &t : tails) {
        dos_options x = dosbox_x, plain = dosbox;
        x.tail = plain.tail = t;
        same(run_dos({}, typed(), x), run_dos({}, typed(), plain),
             "the tail " + show_args({t}));
    }
}

// session.js makes the emulator's yields safe by a change to its text as
// it loads: a build without that text it refuses, rather than run the
// sessions that abort now and then.
TEST(DosboxX, UnknownBuildRefused)
{
    skip_without_dosbox_x();
    if (IsSkipped() || HasFatalFailure())
        return;
    char made[] = "/tmp/verit-dosbox-x-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string dir = made;
    const std::string from = dosbox_x_folder() + "/node_modules/emulators";
    const std::string to = dir + "/node_modules/emulators";
    for (const std::string &d : {dir + "/node_modules", to, to + "/dist",
                                 dir + "/session"})
        make_folder(d);
    copy_file(dosbox_x_folder() + "/session.js", dir + "/session.js");
    copy_file(from + "/package.json", to + "/package.json");
    copy_file(from + "/dist/emulators.js", to + "/dist/emulators.js");
    std::string build = read_file(from + "/dist/wdosbox-x.js");
    const std::string wanted = "now-Module.last_wakeup<24";
    size_t at = build.find(wanted);
    ASSERT_NE(at, std::string::npos);
    build.replace(at, wanted.size(), "now-Module.last_wakeup<16");
    write_file(to + "/dist/wdosbox-x.js", build);
    write_file(dir + "/session/dosbox.conf", "[autoexec]\n");

    const std::string log = dir + "/log";
    pid_t pid = start_program({dosbox_x_node(), dir + "/session.js",
                               dir + "/session", "DONE", "WATCH", "5"},
                              {"PATH=/usr/bin:/bin"}, log);
    ASSERT_GE(pid, 0);
    EXPECT_EQ(wait_program(pid), dosbox_x_refused);
    const std::string said = read_file(log);
    EXPECT_NE(said.find("does not hold \"" + wanted + "\""),
              std::string::npos) << said;
    remove_tree(dir);
}

} // namespace
