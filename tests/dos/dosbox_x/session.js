// One DOSBox-X session of the DOS tests, headless under node: the emulator
// of the npm package "emulators" is given DIR/dosbox.conf and every other
// file under DIR, at the same place in its own file system (where the
// conf's mount and imgmount lines find them), and runs the conf's
// [autoexec]. The session ends when its last command has made DONE (a
// path under DIR); then each file the session made or changed is written
// back under DIR. While it runs, WATCH is copied back each time it grows,
// so that a watcher on this machine sees the cases end; a session in which
// WATCH has not grown for LIMIT seconds is ended as well.
//
//   node session.js DIR DONE WATCH LIMIT
//
// Exit status: 0 ended by DONE; 2 ended on the time limit (what it made
// is written back); 3 the emulator aborted (nothing is written back: the
// caller runs the session again); 4 the session could not be set up.
// SPDX-License-Identifier: ISC
"use strict";

// DOS shows local times; the tests give their files UTC times as local ones.
process.env.TZ = "UTC";

const fs = require("fs");
const path = require("path");
const Module = require("module");

const ended_by_done = 0, ended_on_limit = 2, aborted = 3, not_set_up = 4;

// The build yields to node whenever 24 ms have passed since the last
// yield, also from within a console write or a file close, where the
// resumption it cannot make aborts the session ("RuntimeError:
// unreachable", one session in five or ten). Fewer yields leave fewer
// chances: the gap is raised, in memory, as the module is loaded. A build
// without that text is not the one this was made for, and is refused.
const yield_test = "now-Module.last_wakeup<24";
const yield_gap_ms = 500;
// The session's files are put in the emulator's file system just before it
// starts, with the time of their writing; there they are given the times
// they have here, before DOS sees them.
const start_text = "Module._extractBundleToFs();Module._runRuntime();";
const start_hooked = "Module._extractBundleToFs();"
    + "globalThis.verit_files_placed(FS);Module._runRuntime();";

function fail(status, message) {
    process.stderr.write("session.js: " + message + "\n");
    process.exit(status);
}

function load_emulators() {
    const plain = Module._extensions[".js"];
    let patched = false;
    Module._extensions[".js"] = function (module, filename) {
        if (path.basename(filename) !== "wdosbox-x.js")
            return plain(module, filename);
        const text = fs.readFileSync(filename, "utf8");
        for (const wanted of [yield_test, start_text]) {
            const at = text.indexOf(wanted);
            if (at < 0 || text.indexOf(wanted, at + 1) >= 0)
                fail(not_set_up, filename + " does not hold \"" + wanted
                     + "\" once: not the build this session knows how to "
                     + "run safely");
        }
        patched = true;
        module._compile(text
            .replace(yield_test, "now-Module.last_wakeup<" + yield_gap_ms)
            .replace(start_text, start_hooked), filename);
    };
    require("emulators");
    const emulators = global.emulators;
    emulators.pathPrefix =
        path.dirname(require.resolve("emulators")) + path.sep;
    return { emulators, was_patched: () => patched };
}

// Every file under DIR but the conf, by its path relative to DIR, and
// every folder.
function session_files(dir, rel = "", files = new Map(), folders = []) {
    // In the order of their names, which DOS then lists them in: this
    // machine's own order is none in particular.
    const entries = fs.readdirSync(path.join(dir, rel), { withFileTypes: true })
        .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const e of entries) {
        const name = rel === "" ? e.name : rel + "/" + e.name;
        if (e.isDirectory()) {
            folders.push(name);
            session_files(dir, name, files, folders);
        } else if (e.isFile() && name !== "dosbox.conf") {
            // A copy of its own: the package takes a view's whole buffer,
            // and a small file's Buffer is a view of a shared one.
            files.set(name, new Uint8Array(fs.readFileSync(path.join(dir, name))));
        }
    }
    return { files, folders };
}

// The files of the emulator's folder ROOT (the session's own, DIR's
// counterpart), by their paths relative to it.
function emulated_files(FS, root, rel = "", files = new Map()) {
    for (const name of FS.readdir(root + "/" + rel)) {
        if (name === "." || name === "..")
            continue;
        const inner = rel === "" ? name : rel + "/" + name;
        const stat = FS.stat(root + "/" + inner);
        if (FS.isDir(stat.mode))
            emulated_files(FS, root, inner, files);
        else if (FS.isFile(stat.mode))
            files.set(inner, FS.readFile(root + "/" + inner));
    }
    return files;
}

function same_bytes(a, b) {
    return a !== undefined && a.length === b.length && Buffer.compare(
        Buffer.from(a.buffer, a.byteOffset, a.length),
        Buffer.from(b.buffer, b.byteOffset, b.length)) === 0;
}

function write_back(dir, FS, root, given) {
    for (const [name, bytes] of emulated_files(FS, root)) {
        if (name.startsWith(".jsdos/") || same_bytes(given.get(name), bytes))
            continue;
        fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
        fs.writeFileSync(path.join(dir, name), bytes);
    }
}

function main() {
    const [dir, done, watch, limit_text] = process.argv.slice(2);
    const limit = Number(limit_text);
    if (!dir || !done || !watch || !(limit > 0))
        fail(not_set_up, "usage: node session.js DIR DONE WATCH LIMIT");
    let conf, given, folders;
    try {
        conf = fs.readFileSync(path.join(dir, "dosbox.conf"), "utf8");
        ({ files: given, folders } = session_files(dir));
    } catch (e) {
        fail(not_set_up, "cannot read the session " + dir + ": " + e.message);
    }
    const { emulators, was_patched } = load_emulators();

    // An abort of the emulator surfaces as an exception of its own or as
    // one its promises reject with.
    let ending = false;
    const on_abort = (e) => {
        if (ending)
            return;
        ending = true;
        fail(aborted, "the emulator aborted: " + (e && e.message ? e.message : e));
    };
    process.on("uncaughtException", on_abort);
    process.on("unhandledRejection", on_abort);

    globalThis.verit_files_placed = (FS) => {
        // Folders (empty ones too), parents first, then the times.
        for (const name of folders) {
            try {
                FS.mkdir(FS.cwd() + "/" + name);
            } catch (e) {
                // there already, as the parent of a file
            }
        }
        for (const name of [...given.keys(), ...folders]) {
            const time = fs.statSync(path.join(dir, name)).mtimeMs;
            FS.utime(FS.cwd() + "/" + name, time, time);
        }
    };
    // What the emulator's shell says, for the log of a session that fails.
    const init = [{ dosboxConf: conf, jsdosConf: { version: "8" } }];
    for (const [name, contents] of given)
        init.push({ path: name, contents });
    emulators.dosboxXNode(init).then((ci) => {
        if (!was_patched())
            fail(not_set_up, "wdosbox-x.js was loaded without its yields "
                 + "made safe");
        ci.events().onStdout((text) => process.stdout.write(text));
        const M = ci.transport.module;
        const FS = M.FS;
        const root = FS.cwd();
        let watched = -1;
        let last_growth = Date.now();
        const size_of = (name) => {
            try {
                return FS.stat(root + "/" + name).size;
            } catch (e) {
                return -1;
            }
        };
        // Runs whenever the emulator yields.
        setInterval(() => {
            if (ending)
                return;
            const now = Date.now();
            const size = size_of(watch);
            if (size > watched) {
                watched = size;
                last_growth = now;
                const file = path.join(dir, watch);
                fs.writeFileSync(file + ".part", FS.readFile(root + "/" + watch));
                fs.renameSync(file + ".part", file);
            }
            const finished = size_of(done) >= 0;
            if (finished || now - last_growth > limit * 1000) {
                ending = true;
                write_back(dir, FS, root, given);
                process.exit(finished ? ended_by_done : ended_on_limit);
            }
        }, 2);
    }, on_abort);
}

main();
